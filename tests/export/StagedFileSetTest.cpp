// Replacing a set of files in a folder: all new or all old, never a mix.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <map>

#include "data_access/QmErrors.h"
#include "export/ExportFolderLock.h"
#include "export/FileSizeLimit.h"
#include "export/FolderFiles.h"
#include "export/StagedFileSet.h"

namespace {

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

class StagedFileSetTest : public ::testing::Test {
protected:
    QString Path(const char* name) const { return FDir.filePath(QLatin1String(name)); }
    QTemporaryDir FDir;
};

TEST_F(StagedFileSetTest, CommitReplacesTheSetAndKeepsOtherFiles) {
    WriteFile(Path("A.txt"), "old A");
    WriteFile(Path("Other.txt"), "other");
    {
        TStagedFileSet set(FDir.path());
        WriteFile(set.StagedPath(QStringLiteral("A.txt")), "new A");
        WriteFile(set.StagedPath(QStringLiteral("B.txt")), "new B");
        // Nothing visible before the commit.
        EXPECT_EQ(FileBytes(Path("A.txt")), "old A");
        EXPECT_EQ(FileBytes(Path("B.txt")), "<missing>");
        set.Commit();
    }
    EXPECT_EQ(FileBytes(Path("A.txt")), "new A");
    EXPECT_EQ(FileBytes(Path("B.txt")), "new B");
    EXPECT_EQ(FileBytes(Path("Other.txt")), "other");
    // No staging folders left behind.
    EXPECT_EQ(Entries(FDir.path()), (QStringList{"A.txt", "B.txt", "Other.txt"}));
}

TEST_F(StagedFileSetTest, FailedMovePutsTheEarlierFilesBack) {
    WriteFile(Path("A.txt"), "old A");
    WriteFile(Path("C.txt"), "old C");
    // B.txt cannot be replaced: a folder of that name holds a file.
    ASSERT_TRUE(QDir(FDir.path()).mkdir(QStringLiteral("B.txt")));
    WriteFile(Path("B.txt/inside"), "x");
    {
        TStagedFileSet set(FDir.path());
        for (const char* name : {"A.txt", "B.txt", "C.txt", "D.txt"})
            WriteFile(set.StagedPath(QLatin1String(name)), "new");
        try {
            set.Commit();
            FAIL() << "replaced a folder by a file";
        } catch (const EQmError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("The folder keeps its earlier files.")))
                << e.Message().toStdString();
        }
    }
    EXPECT_EQ(FileBytes(Path("A.txt")), "old A");
    EXPECT_EQ(FileBytes(Path("C.txt")), "old C");
    EXPECT_EQ(FileBytes(Path("B.txt/inside")), "x");
    EXPECT_EQ(Entries(FDir.path()), (QStringList{"A.txt", "B.txt", "C.txt"}));
}

TEST_F(StagedFileSetTest, UncommittedSetLeavesNothing) {
    WriteFile(Path("A.txt"), "old A");
    {
        TStagedFileSet set(FDir.path());
        WriteFile(set.StagedPath(QStringLiteral("A.txt")), "new A");
    }
    EXPECT_EQ(FileBytes(Path("A.txt")), "old A");
    EXPECT_EQ(Entries(FDir.path()), QStringList{"A.txt"});
}

TEST_F(StagedFileSetTest, MissingFolderIsNamed) {
    const QString missing = Path("not-there");
    try {
        TStagedFileSet set(missing);
        FAIL() << "staged into a missing folder";
    } catch (const EQmError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The folder %1 does not exist.").arg(missing));
    }
}

// Every entry of Folder with its bytes.
std::map<QString, QByteArray> Snapshot(const QString& folder) {
    std::map<QString, QByteArray> files;
    for (const QString& name : Entries(folder))
        files[name] = FileBytes(QDir(folder).filePath(name));
    return files;
}

// The sets before and after a replacement of A.txt and B.txt that adds
// C.txt; Other.txt is no part of it.
const std::map<QString, QByteArray> kOldSet = {
    {"A.txt", "old A"}, {"B.txt", "old B"}, {"Other.txt", "other"}};
const std::map<QString, QByteArray> kNewSet = {
    {"A.txt", "new A"}, {"B.txt", "new B"}, {"C.txt", "new C"}, {"Other.txt", "other"}};

void Lay(const QString& folder, const std::map<QString, QByteArray>& files) {
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& [name, bytes] : files) WriteFile(QDir(folder).filePath(name), bytes);
}

constexpr int kCrashed = 70;
constexpr int kFinished = 71;

// Runs Work in a child process whose StepHook ends it at step CrashAt as a
// crash would (no clean-up, the lock released by the system); true when it
// ended there, false when Work finished first.
bool CrashesAt(int crashAt, const std::function<void(TStagedFileSetOptions)>& work) {
    const pid_t child = fork();
    if (child == 0) {
        TStagedFileSetOptions options;
        options.StepHook = [crashAt](int step) {
            if (step == crashAt) _exit(kCrashed);
        };
        try {
            work(options);
        } catch (...) {
            _exit(1);
        }
        _exit(kFinished);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) &&
                (WEXITSTATUS(status) == kCrashed || WEXITSTATUS(status) == kFinished))
        << "status " << status;
    return WIFEXITED(status) && WEXITSTATUS(status) == kCrashed;
}

void ReplaceSet(const QString& folder, TStagedFileSetOptions options) {
    TStagedFileSet set(folder, std::move(options));
    for (const char* name : {"A.txt", "B.txt", "C.txt"}) {
        set.Write(QLatin1String(name), kNewSet.at(QLatin1String(name)));
    }
    set.Commit();
}

void Recover(const QString& folder, TStagedFileSetOptions options) {
    TStagedFileSet set(folder, std::move(options));
}

// A crash between any two steps of a replacement, and again between any two
// steps of the recovery after it: once an export has taken the folder, it
// holds every old file of the set or every new one, and nothing hidden.
TEST_F(StagedFileSetTest, CrashAtAnyStepLeavesTheWholeOldOrNewSet) {
    const QString folder = Path("export");
    int replacementSteps = 0;
    int newOutcomes = 0;
    for (int crashAt = 1;; ++crashAt) {
        Lay(folder, kOldSet);
        if (!CrashesAt(crashAt, [&](auto options) { ReplaceSet(folder, options); })) {
            EXPECT_EQ(Snapshot(folder), kNewSet);
            break;
        }
        replacementSteps = crashAt;
        for (int recoveryCrashAt = 1;; ++recoveryCrashAt) {
            Lay(folder, kOldSet);
            ASSERT_TRUE(CrashesAt(crashAt, [&](auto options) { ReplaceSet(folder, options); }));
            const bool recoveryCrashed =
                CrashesAt(recoveryCrashAt, [&](auto options) { Recover(folder, options); });
            Recover(folder, {});
            const std::map<QString, QByteArray> after = Snapshot(folder);
            EXPECT_TRUE(after == kOldSet || after == kNewSet)
                << "crash at step " << crashAt << ", recovery crash at step " << recoveryCrashAt
                << ": a mix or leftovers: " << Entries(folder).join(u' ').toStdString();
            if (!recoveryCrashed) {
                if (after == kNewSet) ++newOutcomes;
                break;
            }
        }
    }
    // Both sides of the journal were crossed: early crashes keep the old
    // set, late ones finish the new one.
    EXPECT_GE(replacementSteps, 8);
    EXPECT_GT(newOutcomes, 0);
    EXPECT_LT(newOutcomes, replacementSteps);
}

// While one export holds a folder, a second waits, then gives up with a
// message, touching nothing; once the first is gone it proceeds.
TEST_F(StagedFileSetTest, SecondExportIntoAHeldFolderIsKeptOut) {
    WriteFile(Path("A.txt"), "old A");
    {
        const TExportFolderLock held(FDir.path(), std::chrono::milliseconds(0));
        TStagedFileSetOptions options;
        options.LockWait = std::chrono::milliseconds(0);
        try {
            TStagedFileSet second(FDir.path(), options);
            FAIL() << "two exports held the folder at once";
        } catch (const EQmError& e) {
            EXPECT_TRUE(e.Message().startsWith(
                QStringLiteral("Another export into the folder %1 is in progress")
                    .arg(FDir.path())))
                << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("Try again")))
                << e.Message().toStdString();
        }
        EXPECT_EQ(Entries(FDir.path()), QStringList{"A.txt"});
    }
    TStagedFileSet second(FDir.path(), {std::chrono::milliseconds(0), {}, {}});
    second.Write(QStringLiteral("A.txt"), "new A");
    second.Commit();
    EXPECT_EQ(FileBytes(Path("A.txt")), "new A");
}

// A write the disk refuses, however small, fails the set with a message
// naming the folder and leaves the folder as it was.
TEST_F(StagedFileSetTest, RefusedWriteLeavesTheFolderAsItWas) {
    struct TCase {
        const char* Name;
        QByteArray Bytes;
    };
    const TCase cases[] = {{"a few bytes", QByteArray(40, 'x')},
                           {"beyond a write buffer", QByteArray(40000, 'x')}};
    for (const TCase& c : cases) {
        Lay(FDir.path(), kOldSet);
        try {
            TStagedFileSet set(FDir.path());
            set.Write(QStringLiteral("C.txt"), "new C");
            const TFileSizeLimit limit(16);
            set.Write(QStringLiteral("A.txt"), c.Bytes);
            set.Commit();
            ADD_FAILURE() << c.Name << ": written beyond the limit";
        } catch (const EQmError& e) {
            EXPECT_TRUE(e.Message().contains(FDir.path())) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("writing A.txt failed")))
                << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("The folder keeps its earlier files.")))
                << e.Message().toStdString();
        }
        EXPECT_EQ(Snapshot(FDir.path()), kOldSet) << c.Name;
    }
}

// A journal this program did not write, or one whose work folder is a link
// planted elsewhere, moves nothing: the first refuses the export and stays
// for someone to look at, the second is cleared.
TEST_F(StagedFileSetTest, UntrustworthyJournalMovesNothing) {
    struct TCase {
        const char* Name;
        QByteArray Journal;
        const char* Refusal;  // nullptr: the export proceeds
    };
    const TCase cases[] = {
        {"not a journal", "rm -rf /\n",
         "holds the record of an interrupted export (.export-journal)"},
        {"a path in a name",
         "UCR export journal 1\nforward\nstaging .export-new-x/../..\nbackup .export-old-y\n",
         "holds the record of an interrupted export (.export-journal)"},
        {"staging folder linked elsewhere",
         "UCR export journal 1\nforward\nstaging .export-new-Link12\nbackup "
         ".export-old-None34\nsaved A.txt\n",
         nullptr},
    };
    QTemporaryDir elsewhere;
    WriteFile(elsewhere.filePath(QStringLiteral("A.txt")), "not to be moved");
    const QString folder = Path("export");
    for (const TCase& c : cases) {
        Lay(folder, kOldSet);
        WriteFile(QDir(folder).filePath(QStringLiteral(".export-journal")), c.Journal);
        ASSERT_TRUE(QFile::link(elsewhere.path(),
                                QDir(folder).filePath(QStringLiteral(".export-new-Link12"))));
        std::map<QString, QByteArray> expected = kOldSet;
        try {
            Recover(folder, {});
            EXPECT_FALSE(c.Refusal) << c.Name << ": recovered";
        } catch (const EQmError& e) {
            ASSERT_TRUE(c.Refusal) << c.Name << ": " << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.Refusal)))
                << e.Message().toStdString();
            expected[".export-journal"] = c.Journal;
            expected[".export-new-Link12"] = "<missing>";
        }
        EXPECT_EQ(Snapshot(folder), expected) << c.Name;
        EXPECT_EQ(FileBytes(elsewhere.filePath(QStringLiteral("A.txt"))), "not to be moved")
            << c.Name;
    }
}

}  // namespace
