/*
 * Locates the workstation configuration file and loads its settings into TQuelmarkIni. The search
 * yields the process-wide file name when one is set. Otherwise LocateConfigFile tries Pelmorax.ini
 * beside the program, then a Quelmark.Cfg folder taken from the program path or the current
 * folder, then fixed paths. Loaded must run first; after it the override setters re-detect,
 * re-search or re-read, and the setting setters require OverrideSettings. ConnectionString lays
 * the overlay's Name=Value entries over the base string read from [DataProvider] ConnStr.
 */
#include "QuelmarkCfg.h"

#include "IniFile.h"
#include "QmConnectionString.h"
#include "QmErrors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace {

// Marker file. Its presence beside the program switches on mobile mode, and it is then the
// configuration file itself.
const QString kMobileIni = QStringLiteral("Pelmorax.ini");

// The folder of Path as written, with a trailing "/"; empty when Path has
// no folder part.
QString FolderOf(const QString& path) {
    // Only "/" counts as a separator. Example: "/opt/app/bin/run" has its last "/" at 12, so the
    // left 13 characters "/opt/app/bin/" are returned. With no "/", -1 + 1 gives 0 and the result
    // is empty.
    return path.left(path.lastIndexOf(u'/') + 1);
}

bool FileExists(const QString& path) {
    // An empty path is rejected before QFileInfo, and a folder of that name does not count.
    return !path.isEmpty() && QFileInfo(path).isFile();
}

[[noreturn]] void CannotSet(const char* property) {
    throw EQmError(QStringLiteral("Cannot set %1 when OverrideSettings is False")
                       .arg(QLatin1String(property)));
}

// One ";"-separated entry of a connection string. An entry without "="
// has no name and never matches.
struct Setting {
    QString Text;

    bool HasName() const { return Text.contains(u'='); }
    QString Name() const { return Text.left(Text.indexOf(u'=')); }
    QString Value() const { return Text.mid(Text.indexOf(u'=') + 1); }
};

// The entries of Text: the text before each ";" (outside quoted values),
// then the rest after the last ";" unless it is empty. An empty text gives
// one empty entry.
std::vector<Setting> SplitSettings(const QString& text) {
    QStringList parts = TQmConnectionString::SplitEntries(text);
    // A trailing ";" leaves an empty last part, which is dropped so JoinSettings adds no stray
    // ";". A single empty part is kept because of the size check.
    if (parts.size() > 1 && parts.back().isEmpty()) parts.removeLast();
    std::vector<Setting> settings;
    for (QString& part : parts) settings.push_back({std::move(part)});
    return settings;
}

QString JoinSettings(const std::vector<Setting>& settings) {
    QStringList parts;
    for (const Setting& s : settings) parts << s.Text;
    return parts.join(u';');
}

}  // namespace

TQuelmarkIni::TQuelmarkIni(QObject* owner) : QObject(owner) {}

namespace {
QString& ProcessIniFile() {
    // Function-local static holding the process-wide name, shared by every TQuelmarkIni and by
    // SearchedConfigFile.
    static QString path;
    return path;
}
}  // namespace

void TQuelmarkIni::SetProcessIniFileName(const QString& path) { ProcessIniFile() = path; }

QString TQuelmarkIni::ProcessIniFileName() { return ProcessIniFile(); }

QString TQuelmarkIni::SearchConfigFile() const { return SearchedConfigFile(ExecutablePath()); }

QString SearchedConfigFile(const QString& exePath) {
    // A process-wide name is returned without checking that the file exists.
    if (!ProcessIniFile().isEmpty()) return ProcessIniFile();
    return LocateConfigFile(exePath, QDir::currentPath());
}

void TQuelmarkIni::Loaded() {
    // Mobile mode is detected before the file is searched and read. Under OverrideSettings,
    // DetectMobile leaves the caller's IsMobile value alone.
    DetectMobile();
    if (!FOverrideIniFileName) {
        FQuelmarkIni = SearchConfigFile();
    }
    // FLoaded is set before ReadSettings, so if reading throws, later setters still treat the
    // object as loaded and read again.
    FLoaded = true;
    ReadSettings();
}

void TQuelmarkIni::DetectMobile() {
    if (FOverrideSettings) return;
    FIsMobile = FileExists(FolderOf(ExecutablePath()) + kMobileIni);
}

void TQuelmarkIni::ReadSettings() {
    if (FOverrideSettings) return;
    // Only a missing file named Pelmorax.ini is reported here; a missing file of any other name
    // goes on to TIniFile.
    if (!FileExists(FQuelmarkIni) &&
        QFileInfo(FQuelmarkIni).fileName().compare(kMobileIni, Qt::CaseInsensitive) == 0) {
        throw EQmConfigFileError(QStringLiteral("Pelmorax.ini not found"));
    }
    const TIniFile ini(FQuelmarkIni);
    FHelpFilePath = ini.ReadString(QStringLiteral("Paths"), QStringLiteral("HelpPath"), {});
    FLogFilePath = ini.ReadString(QStringLiteral("Paths"), QStringLiteral("LogPath"), {});
    FPagingEnabled = ini.ReadBool(QStringLiteral("Paging"), QStringLiteral("Enabled"), false);
    FServerKey = ini.ReadString(QStringLiteral("Server"), QStringLiteral("ServerKey"), {});
    // A negative LockWait is clamped to 0, the value for "not set".
    FLockWaitSeconds =
        std::max(0, ini.ReadInteger(QStringLiteral("DataProvider"), QStringLiteral("LockWait"), 0));
    FLibPathUnexpanded = ini.ReadString(QStringLiteral("Paths"), QStringLiteral("LibPath"), {});
    FBaseConnectionString =
        ini.ReadString(QStringLiteral("DataProvider"), QStringLiteral("ConnStr"), {});
    // ConnStr is the one setting that must be present. This check runs after the other fields have
    // already been overwritten from the file.
    if (FBaseConnectionString.isEmpty()) {
        throw EQmConfigFileError(QStringLiteral("Database connection information not found in ") +
                                 FQuelmarkIni + QStringLiteral(" (DataProvider.ConnStr)"));
    }
}

void TQuelmarkIni::SetOverrideIniFileName(bool value) {
    FOverrideIniFileName = value;
    // Before Loaded, only the flag is stored.
    if (!FLoaded) return;
    DetectMobile();
    // Turning the override on keeps the current file and settings. Turning it off searches for the
    // file again and re-reads.
    if (!value) {
        FQuelmarkIni = SearchConfigFile();
        ReadSettings();
    }
}

void TQuelmarkIni::SetOverrideSettings(bool value) {
    FOverrideSettings = value;
    if (FLoaded && !value) ReadSettings();
}

void TQuelmarkIni::SetQuelmarkIni(const QString& fileName) {
    if (!FOverrideIniFileName) {
        throw EQmError(QStringLiteral("Cannot set QuelmarkIni when OverrideIniFileName is False"));
    }
    if (!FileExists(fileName)) {
        throw EQmConfigFileError(QStringLiteral("File not found: '%1'").arg(fileName));
    }
    FQuelmarkIni = fileName;
    // Before Loaded, the name is only stored, and Loaded keeps it because OverrideIniFileName is
    // true.
    if (FLoaded) ReadSettings();
}

void TQuelmarkIni::SetIsMobile(bool value) {
    if (!FOverrideSettings) CannotSet("IsMobile");
    FIsMobile = value;
}

void TQuelmarkIni::SetPagingEnabled(bool value) {
    if (!FOverrideSettings) CannotSet("PagingEnabled");
    FPagingEnabled = value;
}

void TQuelmarkIni::SetHelpFilePath(const QString& value) {
    if (!FOverrideSettings) CannotSet("HelpFilePath");
    FHelpFilePath = value;
}

void TQuelmarkIni::SetLogFilePath(const QString& value) {
    if (!FOverrideSettings) CannotSet("LogFilePath");
    FLogFilePath = value;
}

void TQuelmarkIni::SetLibPathUnexpanded(const QString& value) {
    if (!FOverrideSettings) CannotSet("LibPathUnexpanded");
    FLibPathUnexpanded = value;
}

void TQuelmarkIni::SetServerKey(const QString& value) {
    if (!FOverrideSettings) CannotSet("ServerKey");
    FServerKey = value;
}

void TQuelmarkIni::SetConnectionString(const QString& value) {
    if (!FOverrideSettings) CannotSet("ConnectionString");
    FBaseConnectionString = value;
}

QString TQuelmarkIni::ConnectionString() const {
    return ApplyConnectionStringOverlay(FBaseConnectionString, FConnectionStringOverlay);
}

QString TQuelmarkIni::LibPath() const {
    QString lib = FLibPathUnexpanded;
    lib.replace(u'\\', u'/');
    // Example: "..\lib" becomes "../lib", which is relative, so with QuelmarkIni
    // "/etc/Quelmark.Cfg/Quelmark.ini" it resolves to "/etc/lib". "C:\lib" has a drive and returns
    // "C:/lib".
    if (lib.startsWith(u'/') || (lib.size() >= 2 && lib.at(1) == u':')) return lib;
    return QDir::cleanPath(QFileInfo(FQuelmarkIni).absolutePath() + u'/' + lib);
}

QString TQuelmarkIni::ApplyConnectionStringOverlay(const QString& original,
                                                   const QString& overlay) {
    if (overlay.isEmpty()) return original;
    std::vector<Setting> base = SplitSettings(original);
    const auto find = [&base](const QString& name) {
        return std::find_if(base.begin(), base.end(), [&name](const Setting& s) {
            return s.HasName() && s.Name().compare(name, Qt::CaseInsensitive) == 0;
        });
    };
    // Example: original "A=1;B=2" with overlay "b=3;A=;C=4" gives "b=3;C=4". B is replaced in
    // place using the overlay's spelling, A is removed and C is appended. Only the first entry of
    // a duplicated name is affected.
    for (const Setting& entry : SplitSettings(overlay)) {
        if (!entry.HasName()) continue;
        const QString name = entry.Name();
        const QString value = entry.Value();
        const auto it = find(name);
        if (!value.isEmpty()) {
            const Setting replacement{name + u'=' + value};
            if (it == base.end()) {
                base.push_back(replacement);
            } else {
                *it = replacement;
            }
        } else if (it != base.end()) {
            base.erase(it);
        }
    }
    return JoinSettings(base);
}

QString TQuelmarkIni::ExecutablePath() const {
    // A path set by a test is trimmed. Without a QCoreApplication, the link /proc/self/exe
    // supplies the path.
    if (!FExecutablePath.isEmpty()) return FExecutablePath.trimmed();
    if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QStringList DefaultFixedConfigCandidates() {
    // Last, where an administrator of an installed package keeps it.
    return {QStringLiteral("/Quelmark.Cfg/Quelmark.ini"), QStringLiteral("/etc/Quelmark.Cfg/Quelmark.ini"),
            QStringLiteral("/etc/quelmark/Quelmark.ini")};
}

QString LocateConfigFile(const QString& exePath, const QString& currentDir,
                         const QStringList& fixedCandidates) {
    const QString exeFolder = FolderOf(exePath.trimmed());
    // Pelmorax.ini beside the program wins over every other place.
    if (FileExists(exeFolder + kMobileIni)) return exeFolder + kMobileIni;

    QString folder = exeFolder;
    folder.replace(u'\\', u'/');
    // Example: program "/srv/Quelmark.App/bin/run" gives "Quelmark.App" at index 5, so cfgFolder
    // becomes "/srv/" and the candidate is "/srv/Quelmark.Cfg/Quelmark.ini". With neither that
    // part nor a current folder, the candidate is the relative "Quelmark.Cfg/Quelmark.ini".
    const qsizetype app = folder.indexOf(u"Quelmark.App", 0, Qt::CaseInsensitive);
    QString cfgFolder;
    if (app >= 0) {
        cfgFolder = folder.left(app);
    } else if (!currentDir.isEmpty()) {
        cfgFolder = currentDir.endsWith(u'/') ? currentDir : currentDir + u'/';
    }
    cfgFolder += QStringLiteral("Quelmark.Cfg/");

    QStringList candidates{cfgFolder + QStringLiteral("Quelmark.ini")};
    candidates << fixedCandidates;
    for (const QString& candidate : candidates) {
        if (FileExists(candidate)) return candidate;
    }
    // The error carries every path that was tried.
    throw EQmConfigFileError(QStringLiteral("Quelmark.ini not found."), candidates);
}
