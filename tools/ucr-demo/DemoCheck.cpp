/*
 * Reports what an installation holds, reading its configuration from the given ini file. Each
 * listed table is counted with SELECT COUNT(*) through a connection opened for its program ID. A
 * last query joins charges in the offense database with the UCR choices of the configuration
 * database, to show that statements across databases resolve. The result is a list of lines, one
 * per count.
 */
#include "DemoCheck.h"

#include "data_access/QmConfigInfo.h"
#include "data_access/QmDbRoutines.h"
#include "data_access/QmSQLDatabase.h"

namespace {

// A table and the program ID whose connection reaches it.
struct CountedTable {
    const char* ProgramId;
    const char* Table;
};

}  // namespace

QStringList CheckInstallation(const QString& iniFile) {
    TQmConfigInfo config;
    config.SetOverrideIniFileName(true);
    config.SetQuelmarkIni(iniFile);
    config.Loaded();

    QStringList lines;
    lines << QStringLiteral("Configuration file: %1").arg(config.QuelmarkIni());
    // Entries are grouped by program ID, because the loop opens a new connection only when the ID
    // changes from the previous entry; an ID listed in two separate runs would be connected twice.
    static const CountedTable tables[] = {
        {"UCR", "URCfgOff"},
        {"UCR", "URCfgPrp"},
        {"UCR", "URCfgArr"},
        {"UCR", "UcrCfgArson"},
        {"UCR", "UCR"},
        {"CFG", "CFGAGNCY"},
        {"CFG", "CfgUcrNibrsChoices"},
        {"CFG", "CfgUCRPropertyTypeMap"},
        {"CAD", "CFG_PGEO"},
        {"EmpMast", "USERS"},
        {"UserAccess", "ACCESSv4"},
        {"OFFENSE", "Offense"},
        {"OFFENSE", "OFF_AFSS"},
        {"OFFENSE", "OFF_Per"},
        {"OFFENSE", "OFF_Prp"},
        {"OFFENSE", "OFF_Veh"},
        {"ARREST", "Arrest"},
        {"ARREST", "ARR_PER"},
        {"ARREST", "ARR_AFSS"},
    };
    QString currentProgram;
    std::unique_ptr<TQmSQLDatabase> db;
    for (const CountedTable& t : tables) {
        const QString programId = QString::fromLatin1(t.ProgramId);
        // Assigning a new connection releases the previous one, so at most one of these
        // connections is open at a time.
        if (programId != currentProgram) {
            db = std::make_unique<TQmSQLDatabase>();
            db->SetQmConfigInfo(&config);
            db->SetProgramName(programId);
            db->Connect();
            currentProgram = programId;
        }
        const QVariant count = LookupSingleValue(
            *db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(t.Table)));
        lines << QStringLiteral("  %1.%2: %3 rows")
                     .arg(programId, QString::fromLatin1(t.Table), count.toString());
    }

    // A statement across databases, as the offense run reads charges with
    // their UCR types.
    auto offense = std::make_unique<TQmSQLDatabase>();
    offense->SetQmConfigInfo(&config);
    offense->SetProgramName(QStringLiteral("OFFENSE"));
    // Counts charges whose UCRType matches a CodeID in CfgUcrNibrsChoices; the LEFT JOIN with IS
    // NOT NULL keeps only matched rows.
    const QVariant classified = LookupSingleValue(
        *offense,
        QStringLiteral("SELECT COUNT(*) FROM OFF_AFSS LEFT JOIN CFG.CfgUcrNibrsChoices AS Ch "
                       "ON OFF_AFSS.UCRType = Ch.CodeID WHERE Ch.CodeID IS NOT NULL"));
    lines << QStringLiteral("  Charges with a known UCR type: %1").arg(classified.toString());
    return lines;
}
