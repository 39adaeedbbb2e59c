// Lays out a demo installation of the UCR module: the configuration file,
// every database of the suite with its schema and the Florida
// configuration, agencies, users and (optionally) synthetic records.
#pragma once

#include <QDate>
#include <QString>
#include <functional>

#include "data_access/QmConnectionString.h"

struct TDemoInstallOptions {
    QString Dir;              // installation folder; must be new or empty
    bool SchemaOnly = false;  // configuration, agencies and the "FA" user only
    int Offenses = 3000;
    int Arrests = 1500;
    quint32 Seed = 20251;
    TQmBackend Backend = TQmBackend::SQLite;
    QString PgConnInfo;           // libpq "host=... port=... dbname=... user=..."
    QDate PeriodFrom;             // records fall in [PeriodFrom, PeriodTo];
    QDate PeriodTo;               // default: the last full calendar year
    QString OperatingSystemUser;  // default: the account running the tool
};

// Progress and notes for the person running the tool.
using TDemoLog = std::function<void(const QString& line)>;

class TDemoInstaller {
public:
    TDemoInstaller(TDemoInstallOptions options, TDemoLog log);

    // Creates the installation. Throws EQmError with a message that says
    // what to do when the folder is not empty, the server refuses, or a
    // step fails; a folder it created itself is removed again on failure.
    void Install();

    // The path of the configuration file written.
    QString IniFile() const;

    // The account name of the process, as the silent login sees it.
    static QString CurrentOperatingSystemUser();

private:
    struct TPgFacts {
        QString Host, Port, Database, User, Password;
    };
    void CheckTargetFolder() const;
    TPgFacts ParsePgConnInfo() const;
    QString ConnectionStringFor(const TQmLogicalDatabase& database) const;
    void CreateDatabases();
    void DropPostgreSqlSchemas() noexcept;
    void WriteConnectLib();
    void WriteUsers();
    void WriteRecords();
    void WriteIniFile() const;
    // A fallback SQL login of this installation's own, random, in a file
    // open to its owner only (TdtmAccess::FallbackLoginFile).
    void WriteFallbackLogin() const;
    QString DataDir() const;

    TDemoInstallOptions FOptions;
    TDemoLog FLog;
    TPgFacts FPg;
    bool FCreatedSchemas = false;
};
