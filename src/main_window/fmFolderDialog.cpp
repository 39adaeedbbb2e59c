/*
 * Shows a modal folder browser: a plain QDialog holding an optional title label above an embedded,
 * non-native QFileDialog that lists only directories. Execute resolves the owner window and start
 * folder, builds the box, places it with DialogTopLeft, and on OK writes the chosen folder back
 * into FDirectory. StartDirectory, BrowseFlags and DialogTopLeft are static and show nothing.
 */
#include "main_window/fmFolderDialog.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

#include "shell/utThemeSupport.h"

TFolderDialog::TFolderDialog(QObject* owner) : QObject(owner), FDirectory(QDir::currentPath()) {}

QString TFolderDialog::StartDirectory(const QString& directory) {
    if (!directory.isEmpty() && QFileInfo(directory).isDir()) return directory;
    return QDir::currentPath();
}

// The option values are distinct bits, so the cast gives their sum;
// fdoNewDialogStyle|fdoNoNewFolderButton gives 0x40+0x200 = 0x240.
int TFolderDialog::BrowseFlags(TOptions options) { return static_cast<int>(options); }

QPoint TFolderDialog::DialogTopLeft(TDialogPosition position, const QRect& owner,
                                    const QRect& desktop, const QSize& dialogSize, int x, int y) {
    switch (position) {
        case fdpScreenCenter:
            // Only the desktop's size is used, not its origin; a 1920x1080 desktop and a 401x300
            // box give (960-200, 540-150) = (760, 390).
            return {desktop.width() / 2 - dialogSize.width() / 2,
                    desktop.height() / 2 - dialogSize.height() / 2};
        case fdpXY:
            return {std::max(x, 0), std::max(y, 0)};
        case fdpDefault:
            break;
    }
    // With no parent window, owner is an empty QRect, so the corner is (20, 20).
    return owner.topLeft() + QPoint(20, 20);
}

bool TFolderDialog::Execute() {
    auto* ownerWidget = qobject_cast<QWidget*>(parent());
    // An owner that is not a widget falls back to the application's main form.
    FParent = ownerWidget ? ownerWidget->window() : OrvTheme::ApplicationMainForm();
    FDirectory = StartDirectory(FDirectory);

    QDialog box(FParent);
    box.setObjectName(QStringLiteral("FolderBrowser"));
    box.setWindowTitle(FCaption.isEmpty() ? QStringLiteral("Browse For Folder") : FCaption);
    auto* layout = new QVBoxLayout(&box);
    auto* title = new QLabel(FTitle, &box);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setWordWrap(true);
    title->setVisible(!FTitle.isEmpty());
    layout->addWidget(title);

    // The file dialog embedded as a widget: Qt's own, so it also works
    // where the platform has no native folder browser.
    auto* files = new QFileDialog(&box);
    files->setObjectName(QStringLiteral("FolderView"));
    files->setWindowFlags(Qt::Widget);
    files->setOption(QFileDialog::DontUseNativeDialog, true);
    files->setOption(QFileDialog::ShowDirsOnly, true);
    files->setOption(QFileDialog::ReadOnly, FOptions.testFlag(fdoNoNewFolderButton));
    files->setFileMode(QFileDialog::Directory);
    files->setDirectory(FDirectory);
    // Forwards the embedded dialog's accept or reject as the outer box's result, so box.exec()
    // reports it.
    connect(files, &QFileDialog::finished, &box, &QDialog::done);
    layout->addWidget(files);
    box.adjustSize();

    const QScreen* screen = FParent ? FParent->screen() : QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->geometry() : QRect();
    const QRect owner = FParent ? FParent->frameGeometry() : QRect();
    box.move(DialogTopLeft(FDialogPosition, owner, desktop, box.size(), FDialogX, FDialogY));

    if (box.exec() != QDialog::Accepted) return false;
    const QStringList chosen = files->selectedFiles();
    // On an empty selection, or one that is not a directory, FDirectory keeps the start folder.
    if (chosen.isEmpty() || !QFileInfo(chosen.first()).isDir()) return false;
    FDirectory = QDir::toNativeSeparators(QDir::cleanPath(chosen.first()));
    FImageIndex = 0;
    return true;
}
