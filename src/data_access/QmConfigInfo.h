// Per-program lookups of the local configuration: the connection string,
// help and log folders of a logical database, from the ConnectLib table of
// the administration database the configuration file reaches.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include "QuelmarkCfg.h"

class TQmCustomConfigInfo : public TQuelmarkIni {
    Q_OBJECT
public:
    explicit TQmCustomConfigInfo(QObject* owner = nullptr);

    // Only meaningful in a form designer; lookups are never skipped at run time.
    bool SkipLookups() const { return FSkipLookups; }
    void SetSkipLookups(bool value) { FSkipLookups = value; }

    // FieldName of ProgramId's ConnectLib row, or Default when the row says
    // UseInitial; empty when there is no row.
    virtual QString LookupProgramValue(const QString& programId, const QString& fieldName,
                                       const QString& defaultValue) = 0;
    // The connection string of a logical database; empty when unknown.
    virtual QString GetConnectString(const QString& programId);
    virtual QString GetHelpPath(const QString& programId);
    virtual QString GetLogPath(const QString& programId);
    // Replaces Programs by every ProgramID of ConnectLib.
    virtual void GetProgramList(QStringList& programs) = 0;

private:
    bool FSkipLookups = false;
};

class TQmConfigInfo : public TQmCustomConfigInfo {
    Q_OBJECT
public:
    explicit TQmConfigInfo(QObject* owner = nullptr);

    // The ConnectLib rows are read once, on a private connection to
    // ConnectionString() released before returning, and kept until that
    // string changes; a program not among them makes them read again.
    // FieldName must be ConnString, HelpFile or LogFile, else EQmError;
    // database failures pass through as EQmDatabaseError.
    QString LookupProgramValue(const QString& programId, const QString& fieldName,
                               const QString& defaultValue) override;
    void GetProgramList(QStringList& programs) override;

    static QString QmVersion() { return QStringLiteral("2.1"); }

private:
    struct TConnectLibRow {
        QString ConnString;
        QString HelpFile;
        QString LogFile;
        bool UseInitial = false;
    };
    // The row of ProgramId, or nullptr.
    const TConnectLibRow* FindRow(const QString& programId) const;
    void ReadConnectLib();

    QString FRowsReadFrom;                 // the ConnectionString() the rows were read from
    QHash<QString, TConnectLibRow> FRows;  // by upper-case ProgramID
};
