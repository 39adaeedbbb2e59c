// The error-report archive: AES-encrypted entries that open with the
// password only.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "data_access/QmErrors.h"
#include "shell/QmErrorReportArchive.h"

namespace {

// Writes a password-protected archive of named byte entries and lists its names without the
// password. It reads each entry back with the password and checks that no password, or a different
// one, yields nothing. It also checks that the plain text never appears in the file's bytes. A
// second test shows the writer throws EQmError for an empty password or a folder that does not
// exist, and kPassword is the one password every successful write and read here uses.
const QString kPassword = QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");

TEST(ErrorReportArchive, OpensWithThePasswordAndNotWithout) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.zip"));
    const QByteArray text = "QMUserName=UNKNOWN\nThe report text, plain and recognisable.\n";
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(500, 'p');
    WriteErrorReportArchive(
        path, kPassword,
        {{QStringLiteral("ErrorReport.txt"), text}, {QStringLiteral("Screenshot.png"), png}});

    // Names come back in the order written, and listing them needs no password.
    EXPECT_EQ(ErrorReportArchiveNames(path),
              (std::vector<QString>{QStringLiteral("ErrorReport.txt"),
                                    QStringLiteral("Screenshot.png")}));
    EXPECT_EQ(ReadErrorReportArchiveEntry(path, kPassword, QStringLiteral("ErrorReport.txt")),
              text);
    // A binary entry of 508 bytes round-trips byte for byte, like the text.
    EXPECT_EQ(ReadErrorReportArchiveEntry(path, kPassword, QStringLiteral("Screenshot.png")), png);
    const struct {
        const char* Name;
        QString Password;
    } refused[] = {{"no password", QString()},
                   {"wrong password", QStringLiteral("{00000000-0000-0000-0000-000000000000}")}};
    for (const auto& r : refused) {
        // A refused read gives a false result instead of the entry's bytes, and it throws nothing.
        EXPECT_FALSE(
            ReadErrorReportArchiveEntry(path, r.Password, QStringLiteral("ErrorReport.txt")))
            << r.Name;
    }
    // Nothing of the text is stored in the clear.
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_FALSE(raw.readAll().contains("recognisable"));
}

TEST(ErrorReportArchive, RefusesAnEmptyPasswordAndAnUnwritablePath) {
    QTemporaryDir dir;
    EXPECT_THROW(WriteErrorReportArchive(dir.filePath(QStringLiteral("a.zip")), QString(),
                                         {{QStringLiteral("a.txt"), "a"}}),
                 EQmError);
    // A path under a folder that does not exist also throws EQmError instead of failing silently.
    EXPECT_THROW(WriteErrorReportArchive(dir.filePath(QStringLiteral("missing/folder/a.zip")),
                                         kPassword, {{QStringLiteral("a.txt"), "a"}}),
                 EQmError);
}

}  // namespace
