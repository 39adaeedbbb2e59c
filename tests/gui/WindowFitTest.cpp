// Every window of the program on the platform's fonts: no label, button,
// list, grid column or caption text is cut. Each window is shown with the
// fonts and locales of the table below; the scale comes from the process
// (QT_SCALE_FACTOR; ctest runs this suite at 1 and at 1.5). With
// UCR_GUI_SHOTS set to a folder, every window is also saved there as PNG.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <memory>
#include <ostream>
#include <string>

#include "access/fmChangePasswordDlg.h"
#include "access/fmLoginDialog.h"
#include "arrest_summary/fmUcrArrestReport.h"
#include "data_access/QmDbRoutines.h"
#include "gui/WhenModal.h"
#include "main_window/fmDateRange.h"
#include "main_window/fmReportPreview.h"
#include "main_window/fmUCRMain.h"
#include "offense_summary/fmUcrOffenseReport.h"
#include "reports/ArresteeLayout.h"
#include "reports/PrintedReport.h"
#include "shell/utStartup.h"
#include "support/TestInstallation.h"
#include "ucr_data/dmUCR.h"

namespace {

// One font and locale combination. Name becomes the test instance's name and part of each
// screenshot file name.
struct TFitCase {
    const char* Name;
    QLocale::Language Language;
    QLocale::Territory Territory;
    const char* Family;
    int Points;
};

const TFitCase kFitCases[] = {
    {"en_US_LiberationSans9", QLocale::English, QLocale::UnitedStates, "Liberation Sans", 9},
    {"en_US_LiberationSans8", QLocale::English, QLocale::UnitedStates, "Liberation Sans", 8},
    {"C_LiberationSans9", QLocale::C, QLocale::AnyTerritory, "Liberation Sans", 9},
    {"en_US_DejaVuSans9", QLocale::English, QLocale::UnitedStates, "DejaVu Sans", 9},
    {"C_DejaVuSans9", QLocale::C, QLocale::AnyTerritory, "DejaVu Sans", 9},
};

// Lets googletest print a case by its name in failure messages.
void PrintTo(const TFitCase& c, std::ostream* out) { *out << c.Name; }

// Widgets without an object name are reported by class name.
std::string Name(const QWidget* w) {
    return (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                      : w->objectName())
        .toStdString();
}

// The width a combo box needs to show its current text whole: the size
// hint of a like combo box that holds only that text.
int ComboTextWidth(const QComboBox* combo) {
    // The combo's own size hint depends on its whole list and its size policy. A fresh combo with
    // the same font and editability, one item and AdjustToContents measures only the text that is
    // shown.
    QComboBox measure;
    measure.setFont(combo->font());
    measure.setEditable(combo->isEditable());
    measure.setSizeAdjustPolicy(QComboBox::AdjustToContents);
    measure.addItem(combo->currentText());
    return measure.sizeHint().width();
}

// Each text-showing control below Window at least as large as its text
// needs; each grid column as wide as its title and its values; the
// caption with room beside it.
void ExpectNothingCut(QWidget* window, const std::string& where) {
    // Every failure below carries the check's label and the window's name.
    SCOPED_TRACE(where + " " + Name(window));
    // Pending layout events are processed first so the sizes read below are the settled ones.
    QApplication::processEvents();
    const QFontMetrics captionMetrics(window->font());
    // The title's width plus 120 pixels must fit within the window's width.
    EXPECT_LE(captionMetrics.horizontalAdvance(window->windowTitle()) + 120, window->width())
        << "caption";
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Skips hidden widgets and those belonging to other top-level windows, such as dialogs
        // parented to this one.
        if (!w->isVisible() || w->window() != window) continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty()) continue;
            // A wrapped label is only cut when it is too short for its text at its current width,
            // so its height is compared with heightForWidth.
            if (label->wordWrap()) {
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << Name(w);
            } else {
                EXPECT_GE(label->width(), label->sizeHint().width())
                    << Name(w) << " " << label->text().toStdString();
                EXPECT_GE(label->height(), label->sizeHint().height()) << Name(w);
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (button->text().isEmpty()) continue;
            EXPECT_GE(button->width(), button->sizeHint().width())
                << Name(w) << " " << button->text().toStdString();
            EXPECT_GE(button->height(), button->sizeHint().height()) << Name(w);
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            EXPECT_GE(combo->width(), ComboTextWidth(combo))
                << Name(w) << " " << combo->currentText().toStdString();
            EXPECT_GE(combo->height(), combo->sizeHint().height()) << Name(w);
        } else if (auto* date = qobject_cast<QDateEdit*>(w)) {
            EXPECT_GE(date->width(), date->sizeHint().width())
                << Name(w) << " " << date->text().toStdString();
        } else if (auto* grid = qobject_cast<QTableView*>(w)) {
            QHeaderView* header = grid->horizontalHeader();
            for (int column = 0; column < grid->model()->columnCount(); ++column) {
                const int width = grid->columnWidth(column);
                EXPECT_GE(width, header->sectionSizeHint(column)) << Name(w) << " title " << column;
                // The cast reaches the public virtual sizeHintForColumn of QAbstractItemView,
                // which dispatches to the table view's own override.
                EXPECT_GE(width, static_cast<QAbstractItemView*>(grid)->sizeHintForColumn(column))
                    << Name(w) << " values " << column;
            }
            for (int row = 0; row < grid->model()->rowCount(); ++row) {
                EXPECT_GE(grid->rowHeight(row),
                          static_cast<QAbstractItemView*>(grid)->sizeHintForRow(row))
                    << Name(w) << " row " << row;
            }
            EXPECT_GE(header->height(), header->sizeHint().height()) << Name(w);
            // All sections together must fit the viewport, so no column needs scrolling to be
            // seen.
            EXPECT_LE(header->length(), grid->viewport()->width())
                << Name(w) << " every column in view";
        } else if (auto* bar = qobject_cast<QToolBar*>(w)) {
            EXPECT_GE(bar->width(), bar->sizeHint().width()) << Name(w);
        }
    }
}

class WindowFit : public ::testing::TestWithParam<TFitCase> {
protected:
    void SetUp() override {
        // Set before any window of the test is built, so widgets created afterwards take this
        // locale.
        QLocale::setDefault(QLocale(GetParam().Language, GetParam().Territory));
        FFont = QFont(QString::fromLatin1(GetParam().Family), GetParam().Points);
        FShots = qEnvironmentVariable("UCR_GUI_SHOTS");
        if (!FShots.isEmpty()) QDir().mkpath(FShots);
    }

    // Hides the main window and ends the start-up it came from. The locale goes back to the en_US
    // default that the runner sets.
    void TearDown() override {
        if (frmUcrMain) frmUcrMain->hide();
        FStartup.reset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // Shows Window in the case's font, checks it and saves its picture.
    template <typename Form>
    void Check(Form* window, const char* name) {
        // The font is applied after show and events are processed before the checks, so the layout
        // has settled in the new font.
        window->show();
        window->ApplyFont(FFont);
        QApplication::processEvents();
        ExpectNothingCut(window, name);
        if (FShots.isEmpty()) return;
        // The scale factor is part of the file name, so runs at different scales do not overwrite
        // each other's pictures.
        const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
        window->grab().save(QDir(FShots).filePath(
            QStringLiteral("%1-%2-x%3.png")
                .arg(QLatin1String(name), QLatin1String(GetParam().Name), scale)));
    }

    // Starts the program on the demo installation with two stored reports.
    void Start() {
        // Two UCR rows are added before start-up so the main grid has values to measure. Each
        // report number also gives its time: "20260102093015" read as yyyyMMddHHmmss is 2026-01-02
        // 09:30:15, the "30:15" checked later.
        for (const auto& [no, type] :
             {std::pair{"20260101090000", "Offense Submission Report   County: LEON"},
              std::pair{"20260102093015",
                        "Offense Validation - Larceny - Coin Operated Machine"}}) {
            FInstall.Exec(
                QStringLiteral("UCR"),
                QStringLiteral(
                    "INSERT INTO UCR (UNIQUEKEY, UcrReportNo, ReportType, ReportTime, Agency, "
                    "DateFrom, DateTo) VALUES (:K, :No, :Type, :Time, 'GPD', '2025-07-01', "
                    "'2025-12-31')"),
                {{QStringLiteral("K"), NewUniqueKey()},
                 {QStringLiteral("No"), QString::fromLatin1(no)},
                 {QStringLiteral("Type"), QString::fromLatin1(type)},
                 {QStringLiteral("Time"),
                  QDateTime::fromString(QString::fromLatin1(no),
                                        QStringLiteral("yyyyMMddHHmmss"))}});
        }
        // Held in a member so start-up lives until TearDown.
        FStartup = std::make_unique<TUcrStartup>();
        ASSERT_TRUE(FStartup->Run());
        frmUcrMain->show();
        ASSERT_TRUE(QTest::qWaitFor([] { return frmUcrMain->StatusPanelText(0) != u"<User Name>"; },
                                    10000));
    }

    TTestInstallation FInstall;
    TRecordingMessages FMessages;
    TScriptedLoginUi FUi;
    std::unique_ptr<TUcrStartup> FStartup;
    QFont FFont;
    QString FShots;
};

TEST_P(WindowFit, MainWindowAndItsDialogs) {
    // Start's ASSERTs return only from Start, so its fatal failures are checked here before using
    // the main window.
    ASSERT_NO_FATAL_FAILURE(Start());
    Check(frmUcrMain, "MainWindow");
    // Four-digit years and seconds whatever the locale.
    const QString time = frmUcrMain->dgrUcrMain->model()->index(1, 0).data().toString();
    const QString from = frmUcrMain->dgrUcrMain->model()->index(1, 3).data().toString();
    EXPECT_TRUE(time.contains(QStringLiteral("2026")) && time.contains(QStringLiteral("30:15")))
        << time.toStdString();
    EXPECT_TRUE(from.contains(QStringLiteral("2025"))) << from.toStdString();

    frmDateRange->show();
    // Choices are set before the check, so each combo is measured with this text.
    frmDateRange->dlcAgency->setCurrentIndex(
        frmDateRange->dlcAgency->findText(QStringLiteral("Harbor County Sheriff's Office")));
    frmDateRange->dlcPrimaryGeo->setCurrentIndex(0);
    frmDateRange->dlcSub1GEO->setCurrentIndex(0);
    frmDateRange->dlcCounty->setEditText(QStringLiteral("SANTA ROSA"));
    Check(frmDateRange, "DateRange");
    // A reversed period is refused with its reason under the fields.
    frmDateRange->edDateFrom->setText(QStringLiteral("1/1/2030"));
    frmDateRange->edDateTo->setText(QStringLiteral("6/30/2026"));
    frmDateRange->btnOK->click();
    ASSERT_TRUE(frmDateRange->lblProblem->isVisible());
    Check(frmDateRange, "DateRangeRefused");
    frmDateRange->hide();

    bool prompted = false;
    // Queued before PromptDateRangeOnly opens the dialog modally. The action checks the dialog,
    // saves its picture and rejects it, which lets the prompt return.
    WhenModal<TfrmDateRange>([&](TfrmDateRange* dialog) {
        prompted = true;
        ExpectNothingCut(dialog, "DateRangeOnly");
        if (!FShots.isEmpty()) {
            dialog->grab().save(
                QDir(FShots).filePath(QStringLiteral("DateRangeOnly-%1-x%2.png")
                                          .arg(QLatin1String(GetParam().Name),
                                               qEnvironmentVariable("QT_SCALE_FACTOR", "1"))));
        }
        dialog->reject();
    });
    frmDateRange->PromptDateRangeOnly();
    EXPECT_TRUE(prompted);

    // The progress window is checked while it shows a long step text.
    frmUcrOffenseReport->BeginPass(QStringLiteral("Offense Property Recovery Progress"), 10, true,
                                   {3, 4});
    frmUcrOffenseReport->Step(
        QStringLiteral("Pass 3 of 4 Offense Number: GPD25000001 Date: 12/31/2025      "), 4);
    Check(frmUcrOffenseReport, "OffenseProgress");
    frmUcrOffenseReport->hide();

    frmUcrArrestReport->BeginPass(QStringLiteral("Arrest Report Progress"), 10, true, {1, 2});
    frmUcrArrestReport->Step(
        QStringLiteral("Pass 1 of 2 Arrest Number: GPD25000001 Date: 12/31/2025              "), 4);
    Check(frmUcrArrestReport, "ArrestProgress");
    frmUcrArrestReport->hide();

    // A preview of the arrestee layout for 2025, read from dtmUCR.
    TfrmReportPreview preview(
        ArresteeLayout(ReadArrestees(*dtmUCR, QDate(2025, 1, 1), QDate(2025, 12, 31)),
                       QStringLiteral("1/1/2025 to 12/31/2025"), QDateTime::currentDateTime()));
    ASSERT_TRUE(preview.Prepare());
    // Given a fixed size before the check, so the result does not depend on the preview's own
    // initial size.
    preview.resize(1000, 700);
    Check(&preview, "ReportPreview");
}

TEST_P(WindowFit, LoginAndChangePasswordDialogs) {
    TfrmLoginDialog login;
    // A long title, so the caption check has real text to measure.
    login.setWindowTitle(QStringLiteral("Orvane Login: Uniform Crime Reports"));
    login.SetAllowChangePassword(true);
    Check(&login, "Login");
    login.hide();

    TfrmChangePasswordDlg change;
    change.SetPasswordMessage(QStringLiteral("Your password has expired. Please enter a new one."));
    change.SetRequireOldPassword(true);
    Check(&change, "ChangePassword");
}

// Instances are named after each case's Name, and those names use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(FontsAndLocales, WindowFit, ::testing::ValuesIn(kFitCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
