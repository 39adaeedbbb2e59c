// TQuelmarkIni: finds the workstation's local configuration file and reads
// its settings (connection string of the administration database, paths,
// switches).
//
// Lifecycle: construct, optionally set the override flags and QuelmarkIni,
// then call Loaded() (the component's load step) before reading settings.
// Until then the flag and file setters only store their values; afterwards
// they re-read as documented with each setter. Not thread-safe.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class TQuelmarkIni : public QObject {
    Q_OBJECT
public:
    explicit TQuelmarkIni(QObject* owner = nullptr);

    // Load step: detect the mobile mode, search the file unless
    // OverrideIniFileName, read the settings. Throws EQmConfigFileError.
    void Loaded();

    // A tool or test that names the configuration file for the whole
    // process: when set, the file search of every component yields Path.
    // Empty restores the search.
    static void SetProcessIniFileName(const QString& path);
    static QString ProcessIniFileName();

    bool OverrideIniFileName() const { return FOverrideIniFileName; }
    // Stores the flag and re-detects the mobile mode; false also searches
    // the file again and re-reads the settings.
    void SetOverrideIniFileName(bool value);
    bool OverrideSettings() const { return FOverrideSettings; }
    // False re-reads the settings from the file; true only stores the flag.
    void SetOverrideSettings(bool value);

    QString QuelmarkIni() const { return FQuelmarkIni; }
    // Only while OverrideIniFileName (else EQmError); FileName must exist
    // (else EQmConfigFileError). Re-reads the settings from it.
    void SetQuelmarkIni(const QString& fileName);

    // The setters of the settings below throw EQmError unless
    // OverrideSettings is true.
    bool IsMobile() const { return FIsMobile; }
    void SetIsMobile(bool value);
    bool PagingEnabled() const { return FPagingEnabled; }
    void SetPagingEnabled(bool value);
    QString HelpFilePath() const { return FHelpFilePath; }
    void SetHelpFilePath(const QString& value);
    QString LogFilePath() const { return FLogFilePath; }
    void SetLogFilePath(const QString& value);
    QString LibPathUnexpanded() const { return FLibPathUnexpanded; }
    void SetLibPathUnexpanded(const QString& value);
    // The library folder: LibPathUnexpanded with every "\" turned into "/",
    // kept as written when it is absolute ("/...", "//server/...") or has a
    // drive ("X:..."), else resolved against the folder of QuelmarkIni.
    QString LibPath() const;
    QString ServerKey() const { return FServerKey; }
    void SetServerKey(const QString& value);
    // How long a statement waits for a database that another program holds
    // ([DataProvider] LockWait, seconds); 0 when not set (the connection's
    // own default applies).
    int LockWaitSeconds() const { return FLockWaitSeconds; }

    // The base connection string with ConnectionStringOverlay applied.
    QString ConnectionString() const;
    void SetConnectionString(const QString& value);
    QString ConnectionStringOverlay() const { return FConnectionStringOverlay; }
    void SetConnectionStringOverlay(const QString& value) { FConnectionStringOverlay = value; }

    // Lays the Name=Value pairs of Overlay over Original: a non-empty value
    // replaces the entry of that name (names compared without regard to
    // case) in place or is appended; an empty value deletes the entry.
    // Entries without "=" in Overlay are ignored; an empty Overlay returns
    // Original unchanged.
    static QString ApplyConnectionStringOverlay(const QString& original, const QString& overlay);

    // The running program's full path; tests may set another one.
    QString ExecutablePath() const;
    void SetExecutablePath(const QString& path) { FExecutablePath = path; }

private:
    QString SearchConfigFile() const;
    void DetectMobile();
    void ReadSettings();

    bool FLoaded = false;  // Loaded() has run; before it the setters only store
    bool FOverrideIniFileName = false;
    bool FOverrideSettings = false;
    QString FQuelmarkIni;
    bool FIsMobile = false;
    bool FPagingEnabled = false;
    QString FHelpFilePath;
    QString FLogFilePath;
    QString FLibPathUnexpanded;
    QString FServerKey;
    int FLockWaitSeconds = 0;
    QString FBaseConnectionString;
    QString FConnectionStringOverlay;
    QString FExecutablePath;
};

// "/Quelmark.Cfg/Quelmark.ini" then "/etc/Quelmark.Cfg/Quelmark.ini".
QStringList DefaultFixedConfigCandidates();

// The configuration file for a program at ExePath: "Pelmorax.ini" beside the
// program, else Quelmark.Cfg/Quelmark.ini in the folder that replaces the
// path's "Quelmark.App" (or under CurrentDir when the path has none), else
// the first existing file among FixedCandidates. Throws EQmConfigFileError
// "Quelmark.ini not found." when none exists.
QString LocateConfigFile(const QString& exePath, const QString& currentDir,
                         const QStringList& fixedCandidates = DefaultFixedConfigCandidates());

// The configuration file the components' search finds for a program at
// ExePath: the process's file when one is named (SetProcessIniFileName),
// else LocateConfigFile from the current folder. Throws EQmConfigFileError.
QString SearchedConfigFile(const QString& exePath);
