// One export at a time per folder, by the lock on the folder itself and by
// the lock file that folders without flock get.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>

#include "data_access/QmErrors.h"
#include "export/ExportFolderLock.h"
#include "export/FolderFiles.h"

namespace {

using EMethod = TExportFolderLock::EMethod;
constexpr std::chrono::milliseconds kNoWait(0);

// Whether a second lock of Folder by Method is refused with the message
// that another export is in progress.
bool SecondIsRefused(const QString& folder, EMethod method) {
    try {
        const TExportFolderLock second(folder, kNoWait, {}, method);
        return false;
    } catch (const EQmError& e) {
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral("Another export into the folder %1 is in progress").arg(folder)))
            << e.Message().toStdString();
        return true;
    }
}

TEST(ExportFolderLock, KeepsOthersOutWhileHeldAndLeavesNothing) {
    struct TCase {
        const char* Name;
        EMethod Method;
        QStringList WhileHeld;  // the folder's entries while the lock is held
    };
    const TCase cases[] = {{"lock on the folder", EMethod::Folder, {}},
                           {"lock file", EMethod::LockFile, {".export-lock"}}};
    for (const TCase& c : cases) {
        QTemporaryDir dir;
        {
            const TExportFolderLock held(dir.path(), kNoWait, {}, c.Method);
            EXPECT_TRUE(SecondIsRefused(dir.path(), c.Method)) << c.Name;
            EXPECT_EQ(Entries(dir.path()), c.WhileHeld) << c.Name;
        }
        EXPECT_TRUE(Entries(dir.path()).isEmpty()) << c.Name;
        // A holder that crashed leaves its lock free (and the lock file,
        // which the next holder removes).
        const pid_t child = fork();
        if (child == 0) {
            const TExportFolderLock crashing(dir.path(), kNoWait, {}, c.Method);
            _exit(SecondIsRefused(dir.path(), c.Method) ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.Name;
        EXPECT_EQ(Entries(dir.path()), c.WhileHeld) << c.Name;
        { const TExportFolderLock next(dir.path(), kNoWait, {}, c.Method); }
        EXPECT_TRUE(Entries(dir.path()).isEmpty()) << c.Name;
    }
}

}  // namespace
