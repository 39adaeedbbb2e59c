#include "main_window/fmUCRMain.h"

#include "access/dmAccess.h"
#include "data_access/QmMessages.h"
#include "data_access/QmVersionInfo.h"
#include "master_config/dmMastCfg.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

TfrmUcrMain* frmUcrMain = nullptr;

namespace {

const QString kSuite = QStringLiteral("RMS");
const QString kModule = QStringLiteral("UCR");

}  // namespace

TfrmUcrMain::TfrmUcrMain(QWidget* parent) : TOrvThemeForm<QMainWindow>(parent) {
    setObjectName(QStringLiteral("frmUcrMain"));
    setWindowTitle(QStringLiteral("Uniform Crime Reporting Module"));
    resize(592, 365);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    auto* buttons = new QWidget(central);
    buttons->setFixedHeight(58);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->addStretch(1);
    btnExit = new QPushButton(QStringLiteral("E&xit"), buttons);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    btnExit->setFixedSize(80, 41);
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    buttonRow->addWidget(btnExit);
    layout->addWidget(buttons);
    setCentralWidget(central);

    const int widths[4] = {75, 50, 400, 50};
    const QString initial[4] = {QStringLiteral("<User Name>"), QStringLiteral("<XX>"),
                                QStringLiteral("Primary Agency"), QStringLiteral("<Version>")};
    for (int i = 0; i < 4; ++i) {
        FStatusPanels[i] = new QLabel(initial[i], this);
        FStatusPanels[i]->setAlignment(Qt::AlignCenter);
        FStatusPanels[i]->setMinimumWidth(widths[i]);
        statusBar()->addWidget(FStatusPanels[i], i == 2 ? 1 : 0);
    }
    statusBar()->setFixedHeight(19);
}

QString TfrmUcrMain::StatusPanelText(int panel) const {
    return panel >= 0 && panel < 4 ? FStatusPanels[panel]->text() : QString();
}

void TfrmUcrMain::showEvent(QShowEvent* event) {
    TOrvThemeForm<QMainWindow>::showEvent(event);
    if (FShown) return;
    FShown = true;
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    // Log in once the window is on screen.
    QTimer::singleShot(0, this, [this] {
        if (!FormShow()) emit terminateRequested();
    });
}

bool TfrmUcrMain::FormShow() {
    xsUserName = dtmAccess ? dtmAccess->Login(QStringLiteral("Uniform Crime Reports"), true) : QString();
    if (xsUserName.isEmpty()) return false;
    xsAccessLevel = dtmAccess->GetAccessLevel(xsUserName, kSuite, kModule, QStringLiteral("UCR_AARUN"));
    if (xsAccessLevel == u"XX") return false;
    xsAgency = GetPrimaryAgencyInfo(QStringLiteral("NAME")).trimmed();
    xsAgencyHead = GetPrimaryAgencyInfo(QStringLiteral("BOSS")).trimmed();
    FStatusPanels[0]->setText(xsUserName);
    FStatusPanels[1]->setText(xsAccessLevel);
    FStatusPanels[2]->setText(xsAgency);
    FStatusPanels[3]->setText(TQmVersionInfo().FileVersion());
    return true;
}

void TfrmUcrMain::closeEvent(QCloseEvent* event) {
    if (ConfirmYesNo(QStringLiteral("Are you sure you want to exit?"))) {
        event->accept();
    } else {
        event->ignore();
    }
}
