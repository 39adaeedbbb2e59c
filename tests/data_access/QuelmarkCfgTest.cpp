/*
 * Tests three things: the search for the Quelmark.ini configuration file, the merge of a
 * connection-string overlay into a stored connection string, and the TQuelmarkIni component that
 * reads that file. The search cases build a file tree in a temporary folder and compare
 * LocateConfigFile's answer with an expected path or with its not-found error. The overlay cases
 * call the static ApplyConnectionStringOverlay, and most of them also check that a second pass
 * changes nothing. The TQuelmarkIni tests follow the caller's order: set an executable path or an
 * explicit file, call Loaded, then read getters. They also check when the file is re-read and
 * which setters each override flag guards.
 */
#include "data_access/QmErrors.h"
#include "data_access/QuelmarkCfg.h"

#include "TestFiles.h"

#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

// A complete settings file for the tests that load one. Each key TQuelmarkIni reads appears once
// with a distinct value, so every getter can be matched. LibPath is relative and uses a backslash,
// so loading also exercises expansion against the file's folder. ConnStr is present, so Loaded
// raises no missing-connection error.
const QByteArray kSettings =
    "[Paths]\n"
    "HelpPath=/srv/help\n"
    "LogPath=/srv/log\n"
    "LibPath=..\\Lib\n"
    "[Paging]\n"
    "Enabled=1\n"
    "[Server]\n"
    "ServerKey=0ID5PuchpUy18qLdYQlDxm\n"
    "[DataProvider]\n"
    "ConnStr=Provider=SQLITE;Data Source=/data/qmadmin.db\n";

// --- File search ------------------------------------------------------------

struct SearchCase {
    // Shown by PrintTo and used by the instantiation lambda as the generated test name, so each
    // case needs a distinct name made of letters and digits.
    const char* Name;
    // Each file is written empty, because the search only asks whether a path exists as a file.
    QStringList Files;  // relative to the test folder
    // The program path that drives the search. The folder holding it is checked for Pelmorax.ini.
    // Its first Quelmark.App folder, matched ignoring case, selects the sibling Quelmark.Cfg
    // folder.
    QString Exe;
    // Used only when Exe lies under no Quelmark.App folder. ApplicationFolderWithoutFileFallsBack
    // shows that a file here is skipped once an application folder is found.
    QString CurrentDir;
    // Fixed candidate files, tried in list order after the other places. The test turns them into
    // absolute paths inside the temporary folder.
    QStringList Fixed;
    QString Expected;  // empty: no file is found
};

// Makes GoogleTest print just the case name in failure output instead of a byte dump of the
// struct.
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.Name; }

class LocateConfigFileTest : public ::testing::TestWithParam<SearchCase> {};

// Builds the case's files in a fresh temporary folder. It then either expects the not-found error
// or compares the located path with Expected.
TEST_P(LocateConfigFileTest, FindsFile) {
    const SearchCase& c = GetParam();
    QTemporaryDir dir;
    // Maps every relative path of the case into the temporary folder. That folder is deleted when
    // dir goes out of scope at the end of the test.
    const auto at = [&dir](const QString& relative) { return dir.filePath(relative); };
    for (const QString& file : c.Files) WriteTestFile(at(file));
    QStringList fixed;
    for (const QString& file : c.Fixed) fixed << at(file);

    // An empty Expected selects this branch. FAIL runs only if LocateConfigFile returns instead of
    // throwing EQmConfigFileError.
    if (c.Expected.isEmpty()) {
        try {
            LocateConfigFile(at(c.Exe), at(c.CurrentDir), fixed);
            FAIL() << "no error";
        } catch (const EQmConfigFileError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Quelmark.ini not found."));
        }
    } else {
        // The answer is normalised with cleanPath before the comparison, so a result spelled with
        // . or .. segments still matches the expected file.
        EXPECT_EQ(QDir::cleanPath(LocateConfigFile(at(c.Exe), at(c.CurrentDir), fixed)),
                  at(c.Expected));
    }
}

// The fixed places come after the program's own, /etc/quelmark last.
TEST(LocateConfigFile, FixedPlacesEndWithTheAdministratorsFolder) {
    // The defaults are exactly these three paths in this order. FixedCandidatesInOrder shows that
    // the list is tried front to back and a missing entry is skipped.
    EXPECT_EQ(DefaultFixedConfigCandidates(),
              (QStringList{QStringLiteral("/Quelmark.Cfg/Quelmark.ini"), QStringLiteral("/etc/Quelmark.Cfg/Quelmark.ini"),
                           QStringLiteral("/etc/quelmark/Quelmark.ini")}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocateConfigFileTest,
    ::testing::Values(
        SearchCase{"MobileFileBesideProgramWins",
                   {"apps/Quelmark.App/UCR/Pelmorax.ini", "apps/Quelmark.Cfg/Quelmark.ini",
                    "cwd/Quelmark.Cfg/Quelmark.ini", "fixed/Quelmark.ini"},
                   "apps/Quelmark.App/UCR/UCR", "cwd", {"fixed/Quelmark.ini"},
                   "apps/Quelmark.App/UCR/Pelmorax.ini"},
        SearchCase{"ApplicationFolderRule",
                   {"apps/Quelmark.Cfg/Quelmark.ini", "cwd/Quelmark.Cfg/Quelmark.ini"},
                   "apps/Quelmark.App/UCR/UCR", "cwd", {}, "apps/Quelmark.Cfg/Quelmark.ini"},
        SearchCase{"ApplicationFolderIgnoresCase",
                   {"apps/Quelmark.Cfg/Quelmark.ini", "cwd/Quelmark.Cfg/Quelmark.ini"},
                   "apps/QUELMARK.app/bin/UCR", "cwd", {}, "apps/Quelmark.Cfg/Quelmark.ini"},
        SearchCase{"FirstApplicationFolderCounts",
                   {"a/Quelmark.Cfg/Quelmark.ini", "a/Quelmark.App/b/Quelmark.Cfg/Quelmark.ini"},
                   "a/Quelmark.App/b/Quelmark.App/UCR", "cwd", {}, "a/Quelmark.Cfg/Quelmark.ini"},
        SearchCase{"NoApplicationFolderUsesCurrentDir",
                   {"cwd/Quelmark.Cfg/Quelmark.ini", "fixed1/Quelmark.ini"}, "tools/UCR", "cwd",
                   {"fixed1/Quelmark.ini"}, "cwd/Quelmark.Cfg/Quelmark.ini"},
        SearchCase{"FixedCandidatesInOrder",
                   {"fixed2/Quelmark.ini", "fixed3/Quelmark.ini"}, "tools/UCR", "cwd",
                   {"fixed1/Quelmark.ini", "fixed2/Quelmark.ini", "fixed3/Quelmark.ini"},
                   "fixed2/Quelmark.ini"},
        SearchCase{"ApplicationFolderWithoutFileFallsBack",
                   {"cwd/Quelmark.Cfg/Quelmark.ini", "fixed1/Quelmark.ini"},
                   "apps/Quelmark.App/UCR/UCR", "cwd", {"fixed1/Quelmark.ini"},
                   "fixed1/Quelmark.ini"},
        SearchCase{"FolderIsNoFile", {"cwd/Quelmark.Cfg/Quelmark.ini/x"}, "tools/UCR", "cwd", {},
                   ""},
        SearchCase{"NoneFound", {"tools/Quelmark.ini"}, "tools/UCR", "cwd",
                   {"fixed1/Quelmark.ini"}, ""}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- Connection-string overlay ---------------------------------------------

struct OverlayCase {
    // Shown by PrintTo and used as the generated test name.
    const char* Name;
    // Entries are separated by ';' and split into name and value at the first '='. That is why a
    // value such as a=b survives intact.
    QString Original;
    // A name already present, compared ignoring case, has its first entry replaced in place and is
    // spelled as in the overlay. A new name is appended. An empty value deletes the first entry of
    // that name.
    QString Overlay;
    QString Expected;
    // Only the delete case clears this flag, because a second pass of "a=" would remove the next
    // entry named a as well.
    bool SameTwice = true;  // laying the overlay again changes nothing
};

void PrintTo(const OverlayCase& c, std::ostream* os) { *os << c.Name; }

class OverlayTest : public ::testing::TestWithParam<OverlayCase> {};

// Applies the overlay once and compares the result. It then applies the overlay to that result, so
// a repeated load must leave the string as it is.
TEST_P(OverlayTest, Applies) {
    const OverlayCase& c = GetParam();
    const QString once = TQuelmarkIni::ApplyConnectionStringOverlay(c.Original, c.Overlay);
    EXPECT_EQ(once, c.Expected);
    if (c.SameTwice) {
        EXPECT_EQ(TQuelmarkIni::ApplyConnectionStringOverlay(once, c.Overlay), once) << "twice";
    }
}

// Traces: "A=1;b=2;C=3" with "B=9" puts B=9 at b's place. An empty original is one empty entry, so
// appending gives ";User ID=ucr". An empty overlay keeps a trailing ';', but any merge drops the
// empty last entry while inner empty entries stay. Entries without '=' are kept in the original
// but never match. In the overlay, such entries are dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, OverlayTest,
    ::testing::Values(
        OverlayCase{"SqlLoginReplacesWindowsLogin",
                    "Provider=SQLOLEDB.1;Integrated Security=SSPI;Initial Catalog=QMADMIN;"
                    "Data Source=srv",
                    "Integrated Security=;User ID=ucr;Password=pw",
                    "Provider=SQLOLEDB.1;Initial Catalog=QMADMIN;Data Source=srv;User ID=ucr;"
                    "Password=pw"},
        OverlayCase{"EmptyOriginalKeepsEmptyFirstEntry", "", "User ID=ucr", ";User ID=ucr"},
        OverlayCase{"ReplacesInPlaceIgnoringCase", "A=1;b=2;C=3", "B=9", "A=1;B=9;C=3"},
        OverlayCase{"EmptyValueForAbsentNameAddsNothing", "A=1", "X=", "A=1"},
        OverlayCase{"EmptyValueDeletesFirstOfName", "A=1;B=2;a=3", "a=", "B=2;a=3", false},
        OverlayCase{"EmptyOverlayLeavesOriginal", "A=1;", "", "A=1;"},
        OverlayCase{"TrailingSeparatorDropped", "A=1;", "B=2", "A=1;B=2"},
        OverlayCase{"ValueMayHoldEquals", "A=1", "Password=a=b;", "A=1;Password=a=b"},
        OverlayCase{"EntriesWithoutEqualsNeverMatch", "A=1;junk", "junk=2;other",
                    "A=1;junk;junk=2"},
        OverlayCase{"InnerEmptyEntriesKept", "A=1;;B=2", "B=3", "A=1;;B=3"}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- TQuelmarkIni -----------------------------------------------------------

class QuelmarkIniTest : public ::testing::Test {
protected:
    // Path inside this fixture's own temporary folder.
    QString At(const QString& relative) const { return FDir.filePath(relative); }

    // A loaded component reading File through OverrideIniFileName.
    void LoadFrom(TQuelmarkIni& ini, const QString& file) {
        // The program sits in bin, so a Pelmorax.ini in bin counts as the mobile file beside it;
        // VanishedMobileFile relies on this.
        ini.SetExecutablePath(At(QStringLiteral("bin/UCR")));
        // Must come before SetQuelmarkIni, which throws while OverrideIniFileName is false.
        ini.SetOverrideIniFileName(true);
        ini.SetQuelmarkIni(file);
        // The file's settings are read here, not when its name is set (see SettingsReRead).
        ini.Loaded();
    }

    // Each test gets its own temporary folder, deleted with the fixture.
    QTemporaryDir FDir;
};

// No file name is given, so Loaded searches from the executable path and finds Quelmark.Cfg beside
// the Quelmark.App folder.
TEST_F(QuelmarkIniTest, LoadsFromApplicationFolder) {
    WriteTestFile(At(QStringLiteral("Quelmark.Cfg/Quelmark.ini")), kSettings);
    TQuelmarkIni ini;
    ini.SetExecutablePath(At(QStringLiteral("Quelmark.App/UCR/UCR")));
    ini.Loaded();
    // cleanPath strips the .. that the search may leave when it climbs out of Quelmark.App.
    EXPECT_EQ(QDir::cleanPath(ini.QuelmarkIni()), At(QStringLiteral("Quelmark.Cfg/Quelmark.ini")));
    EXPECT_FALSE(ini.IsMobile());
    EXPECT_EQ(ini.HelpFilePath(), QStringLiteral("/srv/help"));
    EXPECT_EQ(ini.LogFilePath(), QStringLiteral("/srv/log"));
    EXPECT_EQ(ini.LibPathUnexpanded(), QStringLiteral("..\\Lib"));
    // ..\Lib is resolved against the file's folder, Quelmark.Cfg, which gives the Lib folder
    // beside it, written with '/' separators.
    EXPECT_EQ(ini.LibPath(), At(QStringLiteral("Lib")));
    EXPECT_TRUE(ini.PagingEnabled());
    EXPECT_EQ(ini.ServerKey(), QStringLiteral("0ID5PuchpUy18qLdYQlDxm"));
    EXPECT_EQ(ini.ConnectionString(),
              QStringLiteral("Provider=SQLITE;Data Source=/data/qmadmin.db"));
}

// Both files exist, but the settings come from Pelmorax.ini and not from the Quelmark.Cfg file
// whose HelpPath is desk.
TEST_F(QuelmarkIniTest, MobileFileBesideProgram) {
    WriteTestFile(At(QStringLiteral("Quelmark.Cfg/Quelmark.ini")), "[Paths]\nHelpPath=desk\n");
    WriteTestFile(At(QStringLiteral("Quelmark.App/UCR/Pelmorax.ini")), kSettings);
    TQuelmarkIni ini;
    ini.SetExecutablePath(At(QStringLiteral("Quelmark.App/UCR/UCR")));
    ini.Loaded();
    EXPECT_TRUE(ini.IsMobile());
    EXPECT_EQ(ini.QuelmarkIni(), At(QStringLiteral("Quelmark.App/UCR/Pelmorax.ini")));
    EXPECT_EQ(ini.HelpFilePath(), QStringLiteral("/srv/help"));
}

// Enabled is taken as a number. Text such as true, an empty value or a missing line gives false.
// Any non-zero number, including hexadecimal 0x2, gives true.
TEST_F(QuelmarkIniTest, PagingSwitch) {
    const struct {
        const char* Line;
        bool Expected;
    } cases[] = {{"Enabled=true", false}, {"Enabled=1", true},   {"Enabled=0", false},
                 {"Enabled=0x2", true},   {"Enabled=", false},   {"", false}};
    for (const auto& c : cases) {
        // The same file is rewritten for every case; WriteTestFile truncates it each time.
        const QString file = At(QStringLiteral("Quelmark.ini"));
        // ConnStr is present so Loaded completes without the missing-connection error.
        WriteTestFile(file, QByteArray("[DataProvider]\nConnStr=x\n[Paging]\n") + c.Line + "\n");
        TQuelmarkIni ini;
        LoadFrom(ini, file);
        EXPECT_EQ(ini.PagingEnabled(), c.Expected) << c.Line;
    }
}

// Loaded throws when DataProvider.ConnStr is absent. The settings read from the file before that
// point stay set, as the checks after the catch show.
TEST_F(QuelmarkIniTest, MissingConnectionStringKeepsValuesRead) {
    const QString file = At(QStringLiteral("Quelmark.ini"));
    WriteTestFile(file, "[Paths]\nHelpPath=/h\nLibPath=lib\n[Server]\nServerKey=k\n");
    TQuelmarkIni ini;
    try {
        LoadFrom(ini, file);
        FAIL() << "no error";
    } catch (const EQmConfigFileError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Database connection information not found in ") +
                                   file + QStringLiteral(" (DataProvider.ConnStr)"));
    }
    EXPECT_EQ(ini.HelpFilePath(), QStringLiteral("/h"));
    EXPECT_EQ(ini.ServerKey(), QStringLiteral("k"));
    EXPECT_EQ(ini.LibPathUnexpanded(), QStringLiteral("lib"));
}

// While OverrideSettings is false, each file-backed setter throws a plain EQmError that names its
// property. Once the flag is true the setter succeeds, even on a component that was never loaded.
TEST_F(QuelmarkIniTest, SettersRefusedWithoutOverride) {
    const struct {
        const char* Property;
        std::function<void(TQuelmarkIni&)> Set;
    } cases[] = {
        {"ConnectionString", [](TQuelmarkIni& i) { i.SetConnectionString(QStringLiteral("x")); }},
        {"HelpFilePath", [](TQuelmarkIni& i) { i.SetHelpFilePath(QStringLiteral("x")); }},
        {"LogFilePath", [](TQuelmarkIni& i) { i.SetLogFilePath(QStringLiteral("x")); }},
        {"LibPathUnexpanded", [](TQuelmarkIni& i) { i.SetLibPathUnexpanded(QStringLiteral("x")); }},
        {"ServerKey", [](TQuelmarkIni& i) { i.SetServerKey(QStringLiteral("x")); }},
        {"PagingEnabled", [](TQuelmarkIni& i) { i.SetPagingEnabled(true); }},
        {"IsMobile", [](TQuelmarkIni& i) { i.SetIsMobile(true); }},
    };
    for (const auto& c : cases) {
        TQuelmarkIni ini;
        try {
            c.Set(ini);
            ADD_FAILURE() << "no error for " << c.Property;
        } catch (const EQmConfigFileError&) {
            ADD_FAILURE() << "configuration-file error for " << c.Property;
        } catch (const EQmError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Cannot set %1 when OverrideSettings is False")
                                       .arg(QLatin1String(c.Property)));
        }
        ini.SetOverrideSettings(true);
        EXPECT_NO_THROW(c.Set(ini)) << c.Property;
    }
}

// With OverrideSettings on, values set by hand stay. ConnectionString returns the stored string
// with the overlay merged: the empty value deletes Integrated Security=SSPI and User ID=u is
// appended.
TEST_F(QuelmarkIniTest, OverriddenSettingsStay) {
    TQuelmarkIni ini;
    ini.SetOverrideSettings(true);
    ini.SetConnectionString(QStringLiteral("Provider=SQLITE;Integrated Security=SSPI"));
    ini.SetConnectionStringOverlay(QStringLiteral("Integrated Security=;User ID=u"));
    ini.SetIsMobile(true);
    ini.SetHelpFilePath(QStringLiteral("/h"));
    EXPECT_EQ(ini.ConnectionString(), QStringLiteral("Provider=SQLITE;User ID=u"));
    EXPECT_TRUE(ini.IsMobile());
    EXPECT_EQ(ini.HelpFilePath(), QStringLiteral("/h"));
}

// SetQuelmarkIni checks in two steps. While OverrideIniFileName is false it throws a plain
// EQmError. Once allowed, it throws EQmConfigFileError if the named file does not exist.
TEST_F(QuelmarkIniTest, QuelmarkIniSetterErrors) {
    TQuelmarkIni ini;
    try {
        ini.SetQuelmarkIni(At(QStringLiteral("Quelmark.ini")));
        FAIL() << "no error";
    } catch (const EQmConfigFileError&) {
        FAIL() << "configuration-file error";
    } catch (const EQmError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Cannot set QuelmarkIni when OverrideIniFileName is False"));
    }
    ini.SetOverrideIniFileName(true);
    const QString missing = At(QStringLiteral("missing.ini"));
    try {
        ini.SetQuelmarkIni(missing);
        FAIL() << "no error";
    } catch (const EQmConfigFileError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("File not found: '") + missing + u'\'');
    }
}

// The loaded file is named Pelmorax.ini and lies beside the program in bin. After it is deleted,
// switching OverrideSettings off makes the component read its settings again. That read fails with
// the mobile file's own message.
TEST_F(QuelmarkIniTest, VanishedMobileFile) {
    const QString file = At(QStringLiteral("bin/Pelmorax.ini"));
    WriteTestFile(file, kSettings);
    TQuelmarkIni ini;
    LoadFrom(ini, file);
    ASSERT_TRUE(QFile::remove(file));
    try {
        ini.SetOverrideSettings(false);
        FAIL() << "no error";
    } catch (const EQmConfigFileError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Pelmorax.ini not found"));
    }
}

TEST_F(QuelmarkIniTest, SettingsReRead) {
    const QString first = At(QStringLiteral("first/Quelmark.ini"));
    const QString second = At(QStringLiteral("second/Quelmark.ini"));
    WriteTestFile(first, "[DataProvider]\nConnStr=first\n[Paths]\nHelpPath=/first\n");
    WriteTestFile(second, "[DataProvider]\nConnStr=second\n[Paths]\nHelpPath=/second\n");
    WriteTestFile(At(QStringLiteral("Quelmark.Cfg/Quelmark.ini")),
                  "[DataProvider]\nConnStr=searched\n");

    TQuelmarkIni ini;
    ini.SetExecutablePath(At(QStringLiteral("Quelmark.App/UCR/UCR")));
    ini.SetOverrideIniFileName(true);
    ini.SetQuelmarkIni(first);
    EXPECT_EQ(ini.ConnectionString(), QString()) << "not read before the load step";
    ini.Loaded();
    EXPECT_EQ(ini.ConnectionString(), QStringLiteral("first"));

    ini.SetQuelmarkIni(second);
    EXPECT_EQ(ini.ConnectionString(), QStringLiteral("second"));

    ini.SetOverrideSettings(true);
    ini.SetHelpFilePath(QStringLiteral("/mine"));
    ini.SetQuelmarkIni(first);
    EXPECT_EQ(ini.HelpFilePath(), QStringLiteral("/mine")) << "overridden settings are not read";
    ini.SetOverrideSettings(false);
    EXPECT_EQ(ini.HelpFilePath(), QStringLiteral("/first"));

    // An empty Pelmorax.ini beside the program is enough to switch on mobile mode.
    WriteTestFile(At(QStringLiteral("Quelmark.App/UCR/Pelmorax.ini")));
    // The flag is already true; setting it again still re-detects mobile mode.
    ini.SetOverrideIniFileName(true);
    EXPECT_TRUE(ini.IsMobile()) << "mobile mode re-detected";
    EXPECT_EQ(ini.QuelmarkIni(), first);
    ASSERT_TRUE(QFile::remove(At(QStringLiteral("Quelmark.App/UCR/Pelmorax.ini"))));

    // The search runs again now. The mobile file is gone, so the Quelmark.Cfg file beside
    // Quelmark.App is used. It has no Paths section, so HelpFilePath becomes empty.
    ini.SetOverrideIniFileName(false);
    EXPECT_FALSE(ini.IsMobile());
    EXPECT_EQ(QDir::cleanPath(ini.QuelmarkIni()), At(QStringLiteral("Quelmark.Cfg/Quelmark.ini")));
    EXPECT_EQ(ini.ConnectionString(), QStringLiteral("searched"));
    EXPECT_EQ(ini.HelpFilePath(), QString());
}

TEST_F(QuelmarkIniTest, LibPath) {
    const QString file = At(QStringLiteral("Quelmark.Cfg/Quelmark.ini"));
    // Written empty: SetQuelmarkIni only needs the file to exist, and Loaded is never called here.
    WriteTestFile(file);
    const struct {
        QString Unexpanded;
        QString Expected;
    } cases[] = {
        {QStringLiteral("..\\Lib"), At(QStringLiteral("Lib"))},
        {QStringLiteral("Lib"), At(QStringLiteral("Quelmark.Cfg/Lib"))},
        {QStringLiteral(".\\a\\..\\b\\"), At(QStringLiteral("Quelmark.Cfg/b"))},
        {QString(), At(QStringLiteral("Quelmark.Cfg"))},
        {QStringLiteral("\\Lib"), QStringLiteral("/Lib")},
        {QStringLiteral("/opt/lib"), QStringLiteral("/opt/lib")},
        {QStringLiteral("\\\\srv\\lib"), QStringLiteral("//srv/lib")},
        {QStringLiteral("X:\\Lib"), QStringLiteral("X:/Lib")},
    };
    TQuelmarkIni ini;
    ini.SetOverrideIniFileName(true);
    ini.SetQuelmarkIni(file);
    // Without this, SetLibPathUnexpanded would throw.
    ini.SetOverrideSettings(true);
    for (const auto& c : cases) {
        ini.SetLibPathUnexpanded(c.Unexpanded);
        EXPECT_EQ(ini.LibPath(), c.Expected) << c.Unexpanded.toStdString();
    }
}

}  // namespace
