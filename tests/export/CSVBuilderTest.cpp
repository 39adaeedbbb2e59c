// The delimited-text builders: line rendering, document rendering, the
// US-ASCII file and its replacement.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <limits>

#include "data_access/QmErrors.h"
#include "export/CSVBuilder.h"
#include "export/FileSizeLimit.h"
#include "export/FolderFiles.h"

namespace {

TEST(CSVRecordBuilder, LinesFromValues) {
    struct TCase {
        const char* Name;
        std::function<void(ICSVRecordBuilder&)> Build;
        const char* Line;
    };
    const TCase cases[] = {
        {"strings quoted, integers bare, comma and space between",
         [](ICSVRecordBuilder& r) {
             r.Add(QStringLiteral("Pine County"));
             r.Add(QStringLiteral("FL1234567"));
             r.Add(QStringLiteral("S"));
             r.Add(2019);
         },
         "\"Pine County\", \"FL1234567\", \"S\", 2019"},
        {"empty string first keeps its quotes and the next delimiter",
         [](ICSVRecordBuilder& r) {
             // An empty string with quoting on still renders as two quote characters. That keeps
             // the delimiter before the next value: "", 1.
             r.Add(QString());
             r.Add(1);
         },
         "\"\", 1"},
        {"empty string unquoted on an empty line disappears",
         [](ICSVRecordBuilder& r) {
             // With quoting off, an empty string adds no text. The expected "1" shows that no
             // delimiter is written before the next value while the line is still empty.
             r.SetQuoteStrings(false);
             r.Add(QString());
             r.Add(1);
         },
         "1"},
        {"nothing inside a string is escaped",
         [](ICSVRecordBuilder& r) { r.Add(QStringLiteral("a\"b")); }, "\"a\"b\""},
        {"negative and zero integers",
         [](ICSVRecordBuilder& r) {
             r.Add(-5);
             r.Add(0);
         },
         "-5, 0"},
        {"32-bit bounds",
         [](ICSVRecordBuilder& r) {
             // Both ends of the 32-bit range render in full, the minimum with its minus sign.
             r.Add(std::numeric_limits<qint32>::min());
             r.Add(std::numeric_limits<qint32>::max());
         },
         "-2147483648, 2147483647"},
        {"integers never quoted",
         [](ICSVRecordBuilder& r) {
             // Quoting is decided at each Add, from the setting at that moment. "x" was added
             // while quoting was off and stays bare; "y" was added after it was turned back on and
             // is quoted; 7 is bare either way.
             r.SetQuoteStrings(false);
             r.Add(QStringLiteral("x"));
             r.SetQuoteStrings(true);
             r.Add(7);
             r.Add(QStringLiteral("y"));
         },
         "x, 7, \"y\""},
        {"a new delimiter separates only later values",
         [](ICSVRecordBuilder& r) {
             r.Add(1);
             r.Add(2);
             // The delimiter is placed when a value is added. So 1 and 2 keep ", ", while 3
             // follows the new "," with no space.
             r.SetDelimiter(QStringLiteral(","));
             r.Add(3);
         },
         "1, 2,3"},
        {"clear empties the line and keeps the settings",
         [](ICSVRecordBuilder& r) {
             // Clear drops the text added so far but keeps the delimiter and quoting set before
             // it. The later values are therefore joined by ";" and left bare.
             r.SetDelimiter(QStringLiteral(";"));
             r.SetQuoteStrings(false);
             r.Add(QStringLiteral("gone"));
             r.Clear();
             r.Add(QStringLiteral("a"));
             r.Add(QStringLiteral("b"));
         },
         "a;b"},
    };
    for (const TCase& c : cases) {
        // A fresh record for each case, used through the interface, so no case sees another's
        // settings.
        std::shared_ptr<ICSVRecordBuilder> record = std::make_shared<TCSVRecordBuilder>();
        c.Build(*record);
        EXPECT_EQ(record->ToString(), QString::fromUtf8(c.Line)) << c.Name;
    }
}

// A new record joins values with a comma and a space and quotes strings. Every case above relies
// on this unless it changes a setting.
TEST(CSVRecordBuilder, DefaultSettings) {
    TCSVRecordBuilder record;
    EXPECT_EQ(record.GetDelimiter(), QStringLiteral(", "));
    EXPECT_TRUE(record.GetQuoteStrings());
}

// The document holds its records by shared pointer and renders them only in ToString, each
// followed by CRLF. An empty document renders as an empty string.
TEST(CSVBuilder, DocumentRendersRecordsWhenRendered) {
    TCSVBuilder document;
    EXPECT_EQ(document.ToString(), QString());
    auto first = std::make_shared<TCSVRecordBuilder>();
    auto second = std::make_shared<TCSVRecordBuilder>();
    first->Add(1);
    document.AddRecord(first);
    document.AddRecord(second);
    // Changed after it was added: rendered with its later content.
    first->Add(QStringLiteral("late"));
    second->Add(2);
    EXPECT_EQ(document.ToString(), QStringLiteral("1, \"late\"\r\n2\r\n"));
}

TEST(CSVBuilder, RecordLivesWhileTheDocumentHoldsIt) {
    // The weak pointer watches the record without owning it, so its expiry follows only the
    // document's ownership.
    std::weak_ptr<ICSVRecordBuilder> watched;
    {
        TCSVBuilder document;
        {
            auto record = std::make_shared<TCSVRecordBuilder>();
            watched = record;
            document.AddRecord(record);
        }
        // The local shared pointer has gone out of scope, so only the document's copy keeps the
        // record alive here.
        EXPECT_FALSE(watched.expired());
    }
    // Destroying the document releases the record's last owner.
    EXPECT_TRUE(watched.expired());
}

TEST(CSVBuilder, SavedFileBytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Admin.txt"));

    TCSVBuilder example;
    auto record = std::make_shared<TCSVRecordBuilder>();
    record->Add(QStringLiteral("Pine County"));
    record->Add(QStringLiteral("FL1234567"));
    record->Add(QStringLiteral("S"));
    record->Add(2019);
    example.AddRecord(record);
    // 37 characters of line plus CRLF give the 39 bytes checked below, one byte per character in
    // the file.
    ASSERT_EQ(record->ToString().size(), 37);
    example.SaveToFile(path);
    EXPECT_EQ(FileBytes(path), QByteArray("\"Pine County\", \"FL1234567\", \"S\", 2019\r\n"));
    EXPECT_EQ(FileBytes(path).size(), 39);

    // A second, shorter save replaces the first file completely.
    TCSVBuilder shorter;
    auto one = std::make_shared<TCSVRecordBuilder>();
    one->Add(1);
    shorter.AddRecord(one);
    shorter.SaveToFile(path);
    EXPECT_EQ(FileBytes(path), QByteArray("1\r\n"));

    // No records: an empty file, no byte-order mark.
    TCSVBuilder().SaveToFile(path);
    EXPECT_EQ(FileBytes(path), QByteArray());
}

TEST(CSVBuilder, NonAsciiBecomesALetterOrQuestionMark) {
    struct TCase {
        QString Text;
        QByteArray Bytes;
    };
    // Each text is converted a character at a time. An accented letter becomes its base letter, a
    // character with no letter to fall back to becomes "?", and ASCII passes through unchanged.
    const TCase cases[] = {
        {QStringLiteral("Ni\u00f1o"), "Nino"},
        {QStringLiteral("\u00c9cole"), "Ecole"},
        {QStringLiteral("\u1e69"), "s"},  // two marks stacked on one letter
        {QStringLiteral("\u00df"), "?"},  // no letter to fall back to
        {QStringLiteral("\u20ac5"), "?5"},
        {QString::fromUtf16(u"\U0001F600x"), "?x"},  // one character, one "?"
        {QStringLiteral("plain ~ text"), "plain ~ text"},
    };
    // The case text is printed as UTF-8 beside any mismatch.
    for (const TCase& c : cases) EXPECT_EQ(ToUsAscii(c.Text), c.Bytes) << c.Text.toStdString();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.txt"));
    TCSVBuilder document;
    auto record = std::make_shared<TCSVRecordBuilder>();
    record->Add(QStringLiteral("Pe\u00f1a"));
    document.AddRecord(record);
    document.SaveToFile(path);
    // Saving applies the same conversion, so the quoted value reaches the file as plain ASCII.
    EXPECT_EQ(FileBytes(path), QByteArray("\"Pena\"\r\n"));
}

TEST(CSVBuilder, SaveIntoAMissingFolderNamesTheFile) {
    QTemporaryDir dir;
    // The subfolder is never created, so the file cannot be opened for writing.
    const QString path = dir.filePath(QStringLiteral("gone/Admin.txt"));
    try {
        TCSVBuilder().SaveToFile(path);
        // FAIL returns from the test, so reaching it means SaveToFile threw nothing.
        FAIL() << "saved into a missing folder";
    } catch (const EQmError& e) {
        // The message must contain the full path that was passed in.
        EXPECT_TRUE(e.Message().contains(path)) << e.Message().toStdString();
    }
}

// A save the disk refuses, also one small enough to sit in a write buffer
// until the file is closed, throws and leaves the earlier file whole.
TEST(CSVBuilder, RefusedWriteKeepsTheEarlierFile) {
    struct TCase {
        const char* Name;
        int Lines;
    };
    // Each line here is 16 bytes ("FL1234567" quoted, ", ", one digit, CRLF), so three lines
    // already pass the 16-byte limit set below. 2000 lines exceed a write buffer.
    const TCase cases[] = {{"a few lines", 3}, {"more than a write buffer", 2000}};
    for (const TCase& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Offense.txt"));
        TCSVBuilder earlier;
        auto line = std::make_shared<TCSVRecordBuilder>();
        line->Add(QStringLiteral("earlier"));
        earlier.AddRecord(line);
        // The earlier file, 11 bytes, is written before the limit is in force.
        earlier.SaveToFile(path);
        TCSVBuilder document;
        for (int i = 0; i < c.Lines; ++i) {
            auto record = std::make_shared<TCSVRecordBuilder>();
            record->Add(QStringLiteral("FL1234567"));
            record->Add(i);
            document.AddRecord(record);
        }
        try {
            // The limit is held only for the try block, before the file is read back below.
            const TFileSizeLimit limit(16);
            document.SaveToFile(path);
            // ADD_FAILURE, unlike FAIL, lets the checks below and the next case still run.
            ADD_FAILURE() << c.Name << ": saved beyond the limit";
        } catch (const EQmError& e) {
            EXPECT_TRUE(e.Message().contains(path)) << c.Name << ": " << e.Message().toStdString();
        }
        // The earlier 11 bytes survive whole, not cut or replaced by a partial write.
        EXPECT_EQ(FileBytes(path), QByteArray("\"earlier\"\r\n")) << c.Name;
        // Only the target name is in the folder, so nothing else written during the refused save
        // remains.
        EXPECT_EQ(Entries(dir.path()), QStringList{"Offense.txt"}) << c.Name;
    }
}

}  // namespace
