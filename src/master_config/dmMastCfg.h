// TdtmMastCfg: the agency master configuration. Facts of the user's primary
// agency, settings shared by every workstation (table SHAREDINI), next
// numbers, server keys, employee divisions and the rules for new and
// changed configuration rows.
//
// One instance, dtmMastCfg, lives from start-up to exit; it owns its
// configuration component, connections and datasets. User-interface thread
// only.
//
// Of the suite's module this program keeps only what it uses: the paging
// connection and the lookup tables it never opens (units, ranks, hair and
// eye colours, NCIC codes, vehicle styles, CADGEO, paging gateways, choices
// and the like) are left out.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "PrimaryAgencyInfoProviderInterface.h"

class TQmConfigInfo;
class TQmMSQuery;
class TQmMSStoredProc;
class TQmMSTable;
class TQmSQLDatabase;

class TdtmMastCfg : public QObject, public IPrimaryAgencyInfoProvider {
    Q_OBJECT
public:
    // Loads the configuration file (throws EQmConfigFileError when it is
    // missing or has no connection string: start-up stops), then runs
    // DataModuleCreate; an error there is reported through
    // QmReportException and the module stays usable, partly set up.
    // No connection is opened before DataModuleCreate needs one.
    explicit TdtmMastCfg(QObject* owner = nullptr);
    // As above; every connection logs in with the SQL login of the [SQL]
    // section (Username, Password) of CredentialsFile.
    TdtmMastCfg(QObject* owner, const QString& credentialsFile);
    ~TdtmMastCfg() override;

    TdtmMastCfg(const TdtmMastCfg&) = delete;
    TdtmMastCfg& operator=(const TdtmMastCfg&) = delete;

    // Creation handler: credentials overlay, juvenile ages, sort orders,
    // area code and geographic level names. Throws on database errors.
    void DataModuleCreate();

    // Components, owned by the module.
    TQmConfigInfo* QmConfigInfo() const { return FQmConfigInfo; }
    TQmSQLDatabase* dbCFG() const { return FdbCFG; }
    TQmSQLDatabase* dbCAD() const { return FdbCAD; }
    TQmSQLDatabase* dbCADMain() const { return FdbCADMain; }
    TQmSQLDatabase* dbEmpMast() const { return FdbEmpMast; }
    TQmSQLDatabase* dbOffense() const { return FdbOffense; }
    // The agency table; other modules locate rows by Org_Abbrev in it.
    TQmMSTable* tblCFGAGNCY() const { return FtblCFGAGNCY; }
    TQmMSTable* tblNextNumber() const { return FtblNextNumber; }
    TQmMSTable* tblAREACODE() const { return FtblAREACODE; }
    TQmMSTable* tblCFG_CAD() const { return FtblCFG_CAD; }
    TQmMSTable* tblEmpMast() const { return FtblEmpMast; }
    TQmMSQuery* qryEmpMast() const { return FqryEmpMast; }
    TQmMSQuery* qrySharedIni() const { return FqrySharedIni; }
    TQmMSQuery* qryUpdateSharedIni() const { return FqryUpdateSharedIni; }
    TQmMSQuery* qryInsertSharedIni() const { return FqryInsertSharedIni; }
    TQmMSStoredProc* qmsp_GetNextNum() const { return Fqmsp_GetNextNum; }
    TQmMSQuery* tblCFGLOGO() const { return FtblCFGLOGO; }
    TQmMSQuery* qryCFGLOGOList() const { return FqryCFGLOGOList; }
    TQmMSQuery* qryCfgCourt() const { return FqryCfgCourt; }
    TQmMSQuery* qryProperty() const { return FqryProperty; }
    TQmMSQuery* qryCFGUnits() const { return FqryCFGUnits; }

    // Read once at creation (18 each when the setting is absent or not a number).
    int JuvenileSuspectAge() const { return FJuvenileSuspectAge; }
    int JuvenileVictimAge() const { return FJuvenileVictimAge; }
    int JuvenileAge() const { return FJuvenileAge; }
    QString tblEMPMAST_TableName() const { return FtblEMPMAST_TableName; }
    // The default telephone area code; empty on a mobile workstation.
    QString DefaultAreaCode() const { return FDefaultAreaCode; }
    // The ten geographic level names (primary; law, fire and EMS sub-areas
    // 1 to 3); empty when they were not read.
    QStringList GeoLevelNames() const { return FGeoLevelNames; }
    // Labels of the zone, district and grid levels; "ZONE", "DIST", "GRID"
    // when the names were not read.
    QStringList GeoLabelNames() const { return FGeoLabelNames; }

    // Shared settings. Database errors pass through unless stated.
    // The stored text of the setting, or Default when there is no row.
    QString SharedIniReadString(const QString& section, const QString& ident,
                                const QString& defaultValue);
    // The setting as a whole number; Default when absent or not a number.
    int SharedIniReadInteger(const QString& section, const QString& ident, int defaultValue);
    // The setting as a flag: numbers are true when not zero, "True" and
    // "False" in any case; any other text throws EQmError "'x' is not a
    // valid boolean value".
    bool SharedIniReadBool(const QString& section, const QString& ident, bool defaultValue);
    bool SharedIniCheckIfExist(const QString& variableGroup, const QString& variableId);
    // Updates or inserts the setting. Never throws: an error is shown with
    // " / Procedure : TdtmMastCfg.SharedIniWriteString" appended.
    void SharedIniWriteString(const QString& variableGroup, const QString& variableId,
                              const QString& variableValue);

    // One fact of the user's primary agency ("NAME", "BOSS", "ORI",
    // "POPULATION", ...; compared without regard to case); "XXXX" when the
    // key is unknown, no agency qualifies or reading fails. Never throws.
    QString PrimaryAgencyInfo(const QString& what);
    // PrimaryAgencyInfo("NAME").
    QString GetAgencyName() override;
    // The primary agency's logo as JPEG bytes (stored as binary or as base64
    // text); empty when it has none, in which case the next call reads
    // again. A logo once read is kept. Throws EQmError when the stored logo
    // is not a JPEG image; database errors pass through.
    QByteArray GetLogoAsJpeg() override;
    // The next number of WhatType for Agency (empty: the primary agency)
    // and this server. On a refusal of qmsp_GetNextNumber shows an error
    // box and returns "ERRORERRORERROR"; on any other failure returns it
    // without a message. Never throws.
    QString GetNextNumber(const QString& whatType, const QString& agency);
    // The ServerKey of the agency AgencyAbbrev, or of the primary agency
    // when it is empty (then "" when none). Throws EQmError "Agency 'x'
    // does not exist in table CfgAgncy." when the agency has no key.
    QString GetServerKey(const QString& agencyAbbrev);
    // The name of the division of the employee PerNo; empty when the
    // employee has no division. Database errors pass through.
    QString GetEmployeeDivision(const QString& perNo);

    // Row rules. A row is its column values by name (names compared without
    // regard to case).
    // A newly inserted row of any configuration dataset gets a new UniqueKey.
    static void AllDataSetsAfterInsert(QVariantMap& row);
    static void qryCFGLOGOListAfterInsert(QVariantMap& row) { AllDataSetsAfterInsert(row); }
    static void qryCFGUnitsAfterInsert(QVariantMap& row) { AllDataSetsAfterInsert(row); }
    // Whether a court type may be stored: false, after an information box,
    // when its code or name is blank.
    static bool qryCfgCourtBeforePost(const QVariantMap& row);
    // Stamps a property type with the time and the logged-in user's PerNo.
    static void qryPropertyBeforePost(QVariantMap& row);
    // CALLNOTRIM := CALLNO without leading and trailing blanks.
    static void tblEmpMastCalcFields(QVariantMap& row);
    static void qryEmpMastCalcFields(QVariantMap& row) { tblEmpMastCalcFields(row); }

private:
    TdtmMastCfg(QObject* owner, const QString& credentialsFile, bool override);
    void CreateComponents();
    void ApplyCredentialsFile();
    void ReadGeoAreaNames();
    // The CFGAGNCY row condition of PrimaryAgencyInfo: the abbreviation of
    // the agency to use, or empty for the row marked primary.
    QString PrimaryAgencyAbbrev();

    QString FConfigFilename;
    bool FOverride = false;
    QByteArray FPrimaryAgencyLogo;  // cached JPEG; empty when not read yet

    int FJuvenileSuspectAge = 18;
    int FJuvenileVictimAge = 18;
    int FJuvenileAge = 18;
    QString FtblEMPMAST_TableName;
    QString FDefaultAreaCode;
    QStringList FGeoLevelNames;
    QStringList FGeoLabelNames;

    // Components: children of the module.
    TQmConfigInfo* FQmConfigInfo = nullptr;
    TQmSQLDatabase* FdbCFG = nullptr;
    TQmSQLDatabase* FdbCAD = nullptr;
    TQmSQLDatabase* FdbCADMain = nullptr;
    TQmSQLDatabase* FdbEmpMast = nullptr;
    TQmSQLDatabase* FdbOffense = nullptr;
    TQmMSTable* FtblCFGAGNCY = nullptr;
    TQmMSTable* FtblNextNumber = nullptr;
    TQmMSTable* FtblAREACODE = nullptr;
    TQmMSTable* FtblCFG_CAD = nullptr;
    TQmMSTable* FtblEmpMast = nullptr;
    TQmMSQuery* FqryEmpMast = nullptr;
    TQmMSQuery* FqrySharedIni = nullptr;
    TQmMSQuery* FqryUpdateSharedIni = nullptr;
    TQmMSQuery* FqryInsertSharedIni = nullptr;
    TQmMSStoredProc* Fqmsp_GetNextNum = nullptr;
    TQmMSQuery* FtblCFGLOGO = nullptr;
    TQmMSQuery* FqryCFGLOGOList = nullptr;
    TQmMSQuery* FqryCfgCourt = nullptr;
    TQmMSQuery* FqryProperty = nullptr;
    TQmMSQuery* FqryCFGUnits = nullptr;
};

// The program's master configuration module; set by start-up, nullptr
// before and after.
extern TdtmMastCfg* dtmMastCfg;

// dtmMastCfg->PrimaryAgencyInfo(What); "XXXX" while there is no module.
QString GetPrimaryAgencyInfo(const QString& what);
