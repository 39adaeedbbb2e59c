/*
 * Tests TIniFile lookups and the integer text rule behind ReadInteger and ReadBool. Each string
 * case writes its bytes to a fresh temporary file and reads one key with "<default>" as the
 * fallback, so a key that reads as absent shows up as that sentinel. The cases pin down the
 * parsing rules: section and key names ignore case, blanks are trimmed, the value is everything
 * after the first '=', and the first matching key wins. IniStrToInt's accepted forms are then used
 * to predict what ReadInteger and ReadBool return.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "TestFiles.h"
#include "data_access/IniFile.h"

namespace {

// One file content and the key to read from it; Name becomes the gtest case name.
struct StringCase {
    const char* Name;
    QByteArray Content;
    QString Section;
    QString Key;
    QString Expected;  // "<default>" when the key reads as absent
};

// Lets gtest print a failing case by its name instead of dumping the raw bytes.
void PrintTo(const StringCase& c, std::ostream* os) { *os << c.Name; }

class IniReadString : public ::testing::TestWithParam<StringCase> {};

// Each case gets its own temporary folder, so no file is shared between cases.
TEST_P(IniReadString, ReadsValue) {
    const StringCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Quelmark.ini"));
    WriteTestFile(path, c.Content);
    const TIniFile ini(path);
    EXPECT_EQ(ini.ReadString(c.Section, c.Key, QStringLiteral("<default>")), c.Expected);
}

// RepeatedSection shows that a section opened again later still counts, and Latin1Fallback shows
// that bytes which are not valid UTF-8 are still read rather than rejected.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniReadString,
    ::testing::Values(
        StringCase{"Plain", "[Paths]\nHelpPath=C:\\Help\n", "Paths", "HelpPath", "C:\\Help"},
        StringCase{"NamesIgnoreCase", "[Paths]\nHelpPath=h\n", "PATHS", "helppath", "h"},
        StringCase{"BlanksTrimmed", "[ Paths ]\n  LogPath  =  /var/log  \n", "Paths", "LogPath",
                   "/var/log"},
        StringCase{"CrLf", "[Paths]\r\nLogPath=l\r\nLibPath=b\r\n", "Paths", "LogPath", "l"},
        StringCase{"ValueKeepsEquals", "[DataProvider]\nConnStr=Provider=SQLITE;Data Source=a\n",
                   "DataProvider", "ConnStr", "Provider=SQLITE;Data Source=a"},
        StringCase{"EmptyValue", "[Server]\nServerKey=\n", "Server", "ServerKey", ""},
        StringCase{"CommentIgnored", "[Paths]\n;HelpPath=x\n", "Paths", "HelpPath", "<default>"},
        StringCase{"LineWithoutEquals", "[Paths]\nHelpPath\n", "Paths", "HelpPath", "<default>"},
        StringCase{"KeyBeforeSection", "HelpPath=x\n[Paths]\n", "Paths", "HelpPath", "<default>"},
        StringCase{"OtherSection", "[Paging]\nHelpPath=x\n", "Paths", "HelpPath", "<default>"},
        StringCase{"FirstKeyWins", "[Paths]\nHelpPath=1\nHELPPATH=2\n", "Paths", "HelpPath", "1"},
        StringCase{"RepeatedSection", "[Paths]\nA=1\n[Other]\n[paths]\nHelpPath=2\n", "Paths",
                   "HelpPath", "2"},
        StringCase{"Utf8", "[Paths]\nHelpPath=Caf\xc3\xa9\n", "Paths", "HelpPath",
                   QStringLiteral("Caf\u00e9")},
        StringCase{"Utf8Bom", "\xef\xbb\xbf[Paths]\nHelpPath=x\n", "Paths", "HelpPath", "x"},
        StringCase{"Latin1Fallback", "[Paths]\nHelpPath=Caf\xe9\n", "Paths", "HelpPath",
                   QStringLiteral("Caf\u00e9")}),
    [](const auto& info) { return std::string(info.param.Name); });

// A missing file throws nothing and behaves like an empty one: no sections, and every read returns
// its default.
TEST(IniFile, MissingFileReadsAsEmpty) {
    QTemporaryDir dir;
    const TIniFile ini(dir.filePath(QStringLiteral("absent.ini")));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Paths")));
    EXPECT_EQ(
        ini.ReadString(QStringLiteral("Paths"), QStringLiteral("HelpPath"), QStringLiteral("d")),
        QStringLiteral("d"));
}

struct NumberCase {
    const char* Text;
    std::optional<int> Expected;
};

// IniStrToInt takes decimal with an optional sign and surrounding blanks, or 0x/0X hex. Hex is
// read as 32 bits, so 0xFFFFFFFF gives -1 while nine hex digits give no value. Empty text,
// trailing junk, words, fractions and decimals out of int range also give no value.
TEST(IniFile, IntegerText) {
    const NumberCase cases[] = {{"42", 42},
                                {" 42 ", 42},
                                {"-7", -7},
                                {"+5", 5},
                                {"0x1F", 31},
                                {"0X1f", 31},
                                {"0xFFFFFFFF", -1},
                                {"0x", std::nullopt},
                                {"0x1G", std::nullopt},
                                {"0x123456789", std::nullopt},
                                {"", std::nullopt},
                                {"abc", std::nullopt},
                                {"12abc", std::nullopt},
                                {"true", std::nullopt},
                                {"1.5", std::nullopt},
                                {"99999999999", std::nullopt}};
    for (const NumberCase& c : cases) {
        EXPECT_EQ(IniStrToInt(QString::fromLatin1(c.Text)), c.Expected) << "text: " << c.Text;
    }
}

// One Enabled value with a default and the ReadBool result that is expected.
struct BoolCase {
    const char* Value;  // nullptr: key absent
    bool Default;
    bool Expected;
};

// ReadBool gives true for any text that parses as a nonzero integer (2, -1, 0x10) and false for
// zero (0, 0x0). For "true", "yes", empty or an absent key it returns the default, so "true" with
// default false reads false.
TEST(IniFile, ReadIntegerAndBool) {
    const BoolCase cases[] = {
        {"1", false, true},     {"0", true, false},    {"2", false, true},
        {"-1", false, true},    {"0x0", true, false},  {"0x10", false, true},
        {"true", false, false}, {"true", true, true},  {"yes", false, false},
        {"", true, true},       {nullptr, true, true}, {nullptr, false, false}};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Quelmark.ini"));
    for (const BoolCase& c : cases) {
        // For the absent case only the section header and an empty line are written.
        const QByteArray line = c.Value ? QByteArray("Enabled=") + c.Value : QByteArray();
        WriteTestFile(path, "[Paging]\n" + line + "\n");
        const TIniFile ini(path);
        const QString value = c.Value ? QString::fromLatin1(c.Value) : QStringLiteral("<absent>");
        // The lowercase section and uppercase key check that ReadBool matches names ignoring case.
        EXPECT_EQ(ini.ReadBool(QStringLiteral("paging"), QStringLiteral("ENABLED"), c.Default),
                  c.Expected)
            << "value: " << value.toStdString() << " default: " << c.Default;
        // ReadInteger is expected to agree with IniStrToInt, falling back to -99 whenever the text
        // does not parse or the key is absent.
        const int expectedInt =
            c.Value ? IniStrToInt(QString::fromLatin1(c.Value)).value_or(-99) : -99;
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("Paging"), QStringLiteral("Enabled"), -99),
                  expectedInt)
            << "value: " << value.toStdString();
    }
}

}  // namespace
