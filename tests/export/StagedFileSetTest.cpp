// Replacing a set of files in a folder: all new or all old, never a mix.
#include <gtest/gtest.h>

#include "export/FolderFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "data_access/QmErrors.h"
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

}  // namespace
