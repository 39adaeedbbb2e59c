// The folder dialog: start folder, position and flag rules, and Execute
// answered on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMetaObject>
#include <QTemporaryDir>
#include <functional>

#include "main_window/fmFolderDialog.h"

namespace {

// Runs Action on the modal browser once its event loop runs.
void WhenModal(std::function<void(QDialog*, QFileDialog*)> action) {
    // The queued call runs only once an event loop handles posted events, so calling WhenModal
    // before Execute makes the action run inside the browser's own modal loop.
    QMetaObject::invokeMethod(
        qApp,
        [action] {
            // The active modal widget is a QDialog that holds a QFileDialog as a child, so the
            // lambda casts the box and then searches inside it for the file view.
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // An ASSERT in this void lambda only returns from the lambda, so a failed lookup skips
            // the action.
            ASSERT_NE(box, nullptr);
            auto* files = box->findChild<QFileDialog*>();
            ASSERT_NE(files, nullptr);
            action(box, files);
        },
        Qt::QueuedConnection);
}

TEST(FolderDialog, Defaults) {
    TFolderDialog dialog;
    EXPECT_EQ(dialog.Directory(), QDir::currentPath());
    EXPECT_EQ(dialog.Options(), TFolderDialog::TOptions(TFolderDialog::fdoNewDialogStyle));
    EXPECT_EQ(dialog.DialogPosition(), TFolderDialog::fdpDefault);
    EXPECT_EQ(dialog.Caption(), u"");
    EXPECT_EQ(dialog.DialogX(), 0);
    EXPECT_EQ(dialog.ImageIndex(), 0);
    dialog.SetVersion(QStringLiteral("9.9"));
    EXPECT_EQ(dialog.Version(), u"1.1.1.0");
    EXPECT_EQ(dialog.property("Version").toString(), u"1.1.1.0");
}

// Only an existing folder is kept as the start folder; a missing path, an empty string or the path
// of a file all fall back to QDir::currentPath().
TEST(FolderDialog, StartDirectory) {
    QTemporaryDir temp;
    const QString file = temp.filePath(QStringLiteral("file.txt"));
    // The empty file gives the "a file" case a path that exists but is not a directory.
    QFile(file).open(QIODevice::WriteOnly);
    struct TCase {
        const char* Name;
        QString Directory;
        QString Start;
    };
    const TCase cases[] = {
        {"existing folder", temp.path(), temp.path()},
        {"missing folder", temp.filePath(QStringLiteral("gone")), QDir::currentPath()},
        {"empty", QString(), QDir::currentPath()},
        {"a file", file, QDir::currentPath()},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TFolderDialog::StartDirectory(c.Directory), c.Start) << c.Name;
}

TEST(FolderDialog, BrowseFlags) {
    using F = TFolderDialog;
    // Each expectation is the combined flag value of the options passed, so three options give
    // 0x211 and an empty set gives 0.
    EXPECT_EQ(F::BrowseFlags(F::fdoNewDialogStyle), 0x40);
    EXPECT_EQ(F::BrowseFlags(F::fdoReturnOnlyFSDirs | F::fdoEditBox | F::fdoNoNewFolderButton),
              0x211);
    EXPECT_EQ(F::BrowseFlags(F::fdoBrowseForComputer | F::fdoBrowseForPrinter), 0x3000);
    EXPECT_EQ(F::BrowseFlags({}), 0);
}

// Worked cases: the default position ignores X and Y and sits 20 pixels inside the owner, so
// (100+20, 50+20) gives (120, 70). Screen centre halves with integer division, so 1025/2-401/2 =
// 512-200 = 312 and 769/2-301/2 = 384-150 = 234. fdpXY uses X and Y as given, but a negative value
// in either axis becomes 0.
TEST(FolderDialog, DialogTopLeft) {
    using F = TFolderDialog;
    const QRect owner(100, 50, 800, 600);
    const QRect desktop(0, 0, 1025, 769);
    const QSize size(401, 301);
    struct TCase {
        const char* Name;
        F::TDialogPosition Position;
        int X, Y;
        QPoint TopLeft;
    };
    const TCase cases[] = {
        {"default", F::fdpDefault, 7, 7, QPoint(120, 70)},
        {"screen centre", F::fdpScreenCenter, 7, 7, QPoint(512 - 200, 384 - 150)},
        {"x y", F::fdpXY, 30, 40, QPoint(30, 40)},
        {"negative x", F::fdpXY, -50, 10, QPoint(0, 10)},
        {"negative y", F::fdpXY, 5, -1, QPoint(5, 0)},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(F::DialogTopLeft(c.Position, owner, desktop, size, c.X, c.Y), c.TopLeft)
            << c.Name;
}

// Even when the browser is cancelled, Directory is replaced by the current path it opened at, and
// Execute returns false.
TEST(FolderDialog, MissingDirectoryOpensAtTheCurrentDirectory) {
    QTemporaryDir temp;
    TFolderDialog dialog;
    dialog.SetDirectory(temp.filePath(QStringLiteral("gone")));
    QString opened;
    WhenModal([&](QDialog* box, QFileDialog* files) {
        opened = files->directory().absolutePath();
        // With no caption set, the browser uses this default window title.
        EXPECT_EQ(box->windowTitle(), u"Browse For Folder");
        box->reject();
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(opened, QDir::currentPath());
    EXPECT_EQ(dialog.Directory(), QDir::currentPath());
}

// The caption becomes the window title, and the title text goes to the label named lblTitle.
// Accepting after moving to a subfolder makes that subfolder the new Directory and makes Execute
// return true.
TEST(FolderDialog, ChosenFolderBecomesTheDirectory) {
    QTemporaryDir temp;
    ASSERT_TRUE(QDir(temp.path()).mkdir(QStringLiteral("export")));
    const QString target = QDir(temp.path()).filePath(QStringLiteral("export"));
    TFolderDialog dialog;
    dialog.SetDirectory(temp.path());
    dialog.SetCaption(QStringLiteral("Export Folder"));
    dialog.SetTitle(QStringLiteral("Select the folder for the FDLE files"));
    QString opened;
    WhenModal([&](QDialog* box, QFileDialog* files) {
        opened = files->directory().absolutePath();
        EXPECT_EQ(box->windowTitle(), u"Export Folder");
        auto* title = box->findChild<QLabel*>(QStringLiteral("lblTitle"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), u"Select the folder for the FDLE files");
        files->setDirectory(target);
        static_cast<QDialog*>(files)->accept();
    });
    EXPECT_TRUE(dialog.Execute());
    // An existing start folder is opened exactly as given.
    EXPECT_EQ(opened, temp.path());
    EXPECT_EQ(dialog.Directory(), target);
}

}  // namespace
