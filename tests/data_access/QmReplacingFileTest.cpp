// The files a writer leaves beside its target when it dies, and who removes
// them.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>

#include "TestFiles.h"
#include "data_access/QmDurableFile.h"

namespace {

// Checks how a replacing writer clears away the temporaries that earlier writers left beside the
// same target. A forked child that exits before committing leaves one behind, and the test adds
// look-alike names, a symbolic link and a file held under an exclusive flock. A new writer must
// remove dead writers' files of this target only, keep a locked one until its lock is released,
// and leave other targets' files, links and another account's file alone. ReadAll gives an empty
// string for a file it cannot open.
QString ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The hidden files of Folder that look like a writer's, sorted.
QStringList Temporaries(const QString& folder) {
    // The pattern starts with a dot, so Hidden is needed for any match; names come back sorted so
    // whole lists can be compared.
    return QDir(folder).entryList({QStringLiteral(".*.new-*")},
                                  QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name);
}

void Replace(const QString& target, const QByteArray& content) {
    TReplacingFile file(target, QStringLiteral("the PDF file"));
    file.Device().write(content);
    file.Commit();
}

}  // namespace

TEST(QmReplacingFile, RemovesWhatDeadWritersLeftOfTheSameTargetOnly) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("report.pdf"));
    WriteTestFile(target, "old");

    // A writer killed before its commit.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TReplacingFile file(target, QStringLiteral("the PDF file"));
        file.Device().write("partial");
        // WriteBuffer pushes the buffered bytes into the temporary so it holds "partial"; _exit
        // skips destructors, so the object neither commits nor cleans up, as if the process had
        // been killed.
        static_cast<TCheckedFileDevice&>(file.Device()).WriteBuffer();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child left exactly one temporary, which a later writer must remove.
    ASSERT_EQ(Temporaries(dir.path()).size(), 1);
    const QString crashed = dir.filePath(Temporaries(dir.path()).first());
    EXPECT_EQ(ReadAll(crashed), QStringLiteral("partial"));

    // One left unlocked, one a live writer holds, those of other targets, a link.
    const QString unlocked = dir.filePath(QStringLiteral(".report.pdf.new-0abc"));
    const QString live = dir.filePath(QStringLiteral(".report.pdf.new-live"));
    // Each differs from this target's naming: another target, a nested suffix, an empty suffix, no
    // leading dot, and a link pointing at the target.
    const QStringList others = {
        QStringLiteral(".other.pdf.new-0abc"), QStringLiteral(".report.pdf.new-x.new-0abc"),
        QStringLiteral(".report.pdf.new-"), QStringLiteral("report.pdf.new-0abc"),
        QStringLiteral(".report.pdf.new-link")};
    WriteTestFile(unlocked, "unlocked");
    WriteTestFile(live, "live");
    for (const QString& other : others.mid(0, 4)) WriteTestFile(dir.filePath(other), "other");
    ASSERT_TRUE(QFile::link(target, dir.filePath(others.last())));
    QFile held(live);
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    // The exclusive non-blocking lock stands for a writer still running; it lasts only while this
    // handle stays open.
    ASSERT_EQ(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);

    // A writer of this process that has not yet committed.
    auto writing = std::make_unique<TReplacingFile>(target, QStringLiteral("the PDF file"));
    writing->Device().write("first");
    // Creating and writing this writer has already removed the dead child's file and the unlocked
    // one.
    EXPECT_FALSE(QFile::exists(crashed));
    EXPECT_FALSE(QFile::exists(unlocked));
    // Holds the live file, the look-alikes and this writer's own temporary; the next Replace must
    // leave exactly this set.
    const QStringList whileWriting = Temporaries(dir.path());

    Replace(target, "second");
    EXPECT_EQ(ReadAll(target), QStringLiteral("second"));
    // The second writer's temporary is gone after its commit, and the uncommitted one of this
    // process was not touched.
    EXPECT_EQ(Temporaries(dir.path()), whileWriting);
    EXPECT_EQ(ReadAll(live), QStringLiteral("live"));
    for (const QString& other : others)
        EXPECT_TRUE(QFileInfo(dir.filePath(other)).isSymLink() ||
                    ReadAll(dir.filePath(other)) == QStringLiteral("other"))
            << other.toStdString();

    writing->Commit();
    writing.reset();
    // The later commit wins, so "first" replaces "second".
    EXPECT_EQ(ReadAll(target), QStringLiteral("first"));

    // The live writer's file once it has died.
    held.close();
    // With the lock released, this writer treats the live file as dead and removes it.
    Replace(target, "third");
    EXPECT_FALSE(QFile::exists(live));
    EXPECT_EQ(ReadAll(target), QStringLiteral("third"));
    QStringList left = others;
    left.removeAll(QStringLiteral("report.pdf.new-0abc"));  // not hidden
    // Sorted to match the name order Temporaries returns; the link is still listed.
    left.sort();
    EXPECT_EQ(Temporaries(dir.path()), left);
}

// Another account's file is never removed, dead writer or not.
TEST(QmReplacingFile, LeavesOtherAccountsFiles) {
    // chown to another owner needs root; the ids given belong to some other account.
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another account needs root";
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("report.pdf"));
    const QString foreign = dir.filePath(QStringLiteral(".report.pdf.new-0abc"));
    WriteTestFile(foreign, "foreign");
    ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
    Replace(target, "new");
    EXPECT_EQ(ReadAll(target), QStringLiteral("new"));
    EXPECT_EQ(ReadAll(foreign), QStringLiteral("foreign"));
}
