/*
 * Builds and runs the agency master configuration module. Construction creates the configuration
 * component, five connections, and the tables, queries and stored procedure on them.
 * DataModuleCreate then reads the shared juvenile ages, the default area code and the geographic
 * level names. Shared settings go through one parameterised SELECT that each read reopens and
 * closes; a write checks whether the row exists, then updates or inserts. Agency facts come from a
 * walk over CFGAGNCY, and next numbers from qmsp_GetNextNumber, whose return value selects the
 * result or an error box. Row rules are static helpers over a QVariantMap whose keys are matched
 * without regard to case.
 */
#include "dmMastCfg.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <memory>

#include "QmNextNumberProcedure.h"
#include "access/dmAccess.h"
#include "data_access/IniFile.h"
#include "data_access/QmConfigInfo.h"
#include "data_access/QmDbRoutines.h"
#include "data_access/QmErrors.h"
#include "data_access/QmMSAccess.h"
#include "data_access/QmMessages.h"
#include "data_access/QmSQLDatabase.h"

// GetPrimaryAgencyInfo at the end of this file tests this pointer for null before using it.
TdtmMastCfg* dtmMastCfg = nullptr;

namespace {

// PrimaryAgencyInfo returns this for an unknown key, for no qualifying agency and for a read
// failure alike, so a caller cannot tell these cases apart.
const QString kUnknownFact = QStringLiteral("XXXX");
// GetNextNumber returns this sentinel both after a refusal by the procedure and after an
// exception.
const QString kNextNumberError = QStringLiteral("ERRORERRORERROR");
const QString kCrLf = QStringLiteral("\r\n");

// AWhat of PrimaryAgencyInfo -> column of CFGAGNCY.
const QHash<QString, QString>& AgencyFactColumns() {
    // Keys are upper case because PrimaryAgencyInfo upper-cases its argument before the lookup.
    // Both "STATE" and "ORG_STATEA" read column ORG_STATEA. The map is a function-local static,
    // built on the first call.
    static const QHash<QString, QString> columns = {
        {QStringLiteral("NAME"), QStringLiteral("ORG")},
        {QStringLiteral("ABBREV"), QStringLiteral("ORG_ABBREV")},
        {QStringLiteral("ORGCOUNTY"), QStringLiteral("ORG_COUNTY")},
        {QStringLiteral("ORGSTATE"), QStringLiteral("ORG_STATE")},
        {QStringLiteral("ORG_STATEA"), QStringLiteral("ORG_STATEA")},
        {QStringLiteral("BOSS"), QStringLiteral("ORG_HEAD")},
        {QStringLiteral("BOSS_TITLE"), QStringLiteral("ORG_TITLE")},
        {QStringLiteral("STREET"), QStringLiteral("ORG_ADD")},
        {QStringLiteral("CITY"), QStringLiteral("ORG_CITY")},
        {QStringLiteral("STATE"), QStringLiteral("ORG_STATEA")},
        {QStringLiteral("ZIP"), QStringLiteral("ORG_ZIP")},
        {QStringLiteral("MSTREET"), QStringLiteral("ORG_MADD")},
        {QStringLiteral("MCITY"), QStringLiteral("ORG_MCITY")},
        {QStringLiteral("MSTATE"), QStringLiteral("ORG_MSTATE")},
        {QStringLiteral("MZIP"), QStringLiteral("ORG_MZIP")},
        {QStringLiteral("PHONE"), QStringLiteral("ORG_PHONE")},
        {QStringLiteral("ORI"), QStringLiteral("ORI")},
        {QStringLiteral("UNIQUEKEY"), QStringLiteral("UNIQUEKEY")},
        {QStringLiteral("POPULATION"), QStringLiteral("Pop_Served")},
    };
    return columns;
}

// The key of Row that equals Name without regard to case; Name when none does.
QString RowKey(const QVariantMap& row, const QString& name) {
    // QVariantMap orders keys case-sensitively, so a case-insensitive match needs this linear
    // scan. If two keys differ only in case, the first in map order wins. Returning Name when
    // nothing matches makes SetRowValue add a new key spelled as the caller wrote it.
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) return it.key();
    }
    return name;
}

QString RowText(const QVariantMap& row, const QString& name) {
    return row.value(RowKey(row, name)).toString();
}

void SetRowValue(QVariantMap& row, const QString& name, const QVariant& value) {
    row.insert(RowKey(row, name), value);
}

// Text as a flag: a number is true when not zero; "True"/"False" in any case.
bool TextToBool(const QString& text) {
    // Examples: " -1 " trims to "-1" and parses as -1, so true; "0.0" is false; "TRUE" is true;
    // "yes" throws. The C locale makes '.' the decimal point whatever the system locale is.
    const QString t = text.trimmed();
    if (t.compare(u"true", Qt::CaseInsensitive) == 0) return true;
    if (t.compare(u"false", Qt::CaseInsensitive) == 0) return false;
    bool ok = false;
    const double number = QLocale::c().toDouble(t, &ok);
    if (ok) return number != 0;
    throw EQmError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
}

bool IsJpeg(const QByteArray& bytes) {
    // Tests for the JPEG start-of-image marker: bytes FF D8 followed by FF.
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 &&
           static_cast<unsigned char>(bytes[2]) == 0xFF;
}

// The image bytes of a logo column: binary as it is, base64 text decoded.
QByteArray LogoBytes(const QVariant& value) {
    // Binary that already starts as a JPEG is returned unchanged. Anything else is treated as
    // base64 text.
    if (value.metaType().id() == QMetaType::QByteArray && IsJpeg(value.toByteArray())) {
        return value.toByteArray();
    }
    QByteArray text = value.metaType().id() == QMetaType::QByteArray ? value.toByteArray()
                                                                     : value.toString().toLatin1();
    // simplified() turns line breaks and runs of whitespace into single spaces, and the spaces are
    // then removed, so base64 stored across several lines still decodes.
    text = text.simplified().replace(' ', QByteArray());
    // Text that is empty after stripping means no logo.
    if (text.isEmpty()) return {};
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    // Text that is not valid base64 is returned as it is. GetLogoAsJpeg then rejects it unless it
    // starts with the JPEG marker.
    return decoded ? decoded.decoded : text;
}

}  // namespace

// --- creation ------------------------------------------------------------------

TdtmMastCfg::TdtmMastCfg(QObject* owner) : TdtmMastCfg(owner, QString(), false) {}

TdtmMastCfg::TdtmMastCfg(QObject* owner, const QString& credentialsFile)
    : TdtmMastCfg(owner, credentialsFile, true) {}

// The public constructors pass override false or true. The order matters: the config component
// exists only after CreateComponents. Loaded runs outside the try, so its exception leaves the
// constructor. Only a std::exception from DataModuleCreate is reported and swallowed.
TdtmMastCfg::TdtmMastCfg(QObject* owner, const QString& credentialsFile, bool override)
    : QObject(owner),
      FConfigFilename(credentialsFile),
      FOverride(override),
      FGeoLabelNames{QStringLiteral("ZONE"), QStringLiteral("DIST"), QStringLiteral("GRID")} {
    setObjectName(QStringLiteral("dtmMastCfg"));
    CreateComponents();
    // The stored components' load step: a missing configuration stops start-up.
    FQmConfigInfo->Loaded();
    try {
        DataModuleCreate();
    } catch (const std::exception& e) {
        QmReportException(e);
    }
}

TdtmMastCfg::~TdtmMastCfg() = default;

void TdtmMastCfg::CreateComponents() {
    // Registration comes before any connection exists, so the procedure is in place before a call
    // can reach it.
    RegisterNextNumberProcedure();
    FQmConfigInfo = new TQmConfigInfo(this);
    FQmConfigInfo->setObjectName(QStringLiteral("QmConfigInfo"));

    // All connections share FQmConfigInfo. dbCAD and dbCADMain both use program name "CAD".
    const auto connection = [this](const char* name, const char* programName) {
        return CreateModuleConnection(this, FQmConfigInfo, QLatin1String(name),
                                      QLatin1String(programName));
    };
    FdbCFG = connection("dbCFG", "CFG");
    FdbCAD = connection("dbCAD", "CAD");
    FdbCADMain = connection("dbCADMain", "CAD");
    FdbEmpMast = connection("dbEmpMast", "EMPMAST");
    FdbOffense = connection("dbOffense", "OFFENSE");

    const auto table = [this](const char* name, TQmSQLDatabase* db, const char* tableName) {
        // Every component is created with this module as its Qt parent, so it is deleted with the
        // module; that is why the destructor can be defaulted.
        auto* t = new TQmMSTable(this);
        t->setObjectName(QLatin1String(name));
        t->SetConnection(db);
        t->SetTableName(QLatin1String(tableName));
        return t;
    };
    const auto query = [this](const char* name, TQmSQLDatabase* db, const QString& sql) {
        auto* q = new TQmMSQuery(this);
        q->setObjectName(QLatin1String(name));
        q->SetConnection(db);
        q->SetSQL(sql);
        return q;
    };

    FtblCFGAGNCY = table("tblCFGAGNCY", FdbCFG, "CFGAGNCY");
    FtblNextNumber = table("tblNextNumber", FdbCFG, "CfgNextNumber");
    FtblAREACODE = table("tblAREACODE", FdbCFG, "AREACODE");
    FtblCFG_CAD = table("tblCFG_CAD", FdbCAD, "vwqm_CfgGeoAreaNames");
    FtblEmpMast = table("tblEmpMast", FdbEmpMast, "EMPMAST");
    FqryEmpMast = query("qryEmpMast", FdbEmpMast,
                        QStringLiteral("SELECT UNIQUEKEY, NAME, CALLNO, UNIT, PERNO, HIDE, LNAME, "
                                       "FNAME, MNAME, AGENCY, TITLE, ISAPPARATUS FROM EMPMAST"));

    // SharedIniReadString and SharedIniCheckIfExist both reuse this one query. Each call closes
    // it, sets the parameters, opens it and closes it again, so two calls must not overlap.
    FqrySharedIni = query(
        "qrySharedIni", FdbCFG,
        QStringLiteral(
            "/* 000046-000000 */\n"
            "/* TdtmMastCfg.qrySharedIni to be used only by TdtmMastCfg.SharedIni functions */\n"
            "SELECT VariableValue FROM SHAREDINI WHERE VariableGroup = :VariableGroup "
            "AND VariableId = :VariableId"));
    // The SET writes back the same group and id that the WHERE filters on, so in effect only
    // VariableValue changes.
    FqryUpdateSharedIni =
        query("qryUpdateSharedIni", FdbCFG,
              QStringLiteral(
                  "UPDATE SharedIni SET VariableGroup = :VariableGroup, VariableId = :VariableId, "
                  "VariableValue = :VariableValue WHERE VariableGroup = :VariableGroup AND "
                  "VariableId = :VariableId"));
    // The row key is made here, not by the database (NewUniqueKey).
    FqryInsertSharedIni = query(
        "qryInsertSharedIni", FdbCFG,
        QStringLiteral("INSERT INTO SharedIni (VariableGroup, VariableId, VariableValue,UniqueKey) "
                       "VALUES (:VariableGroup, :VariableId, :VariableValue, :UniqueKey)"));

    // GetNextNumber refers to these parameters by name. NextNumber is input-output because the
    // procedure writes either the number or a reason into it.
    Fqmsp_GetNextNum = new TQmMSStoredProc(this);
    Fqmsp_GetNextNum->setObjectName(QStringLiteral("qmsp_GetNextNum"));
    Fqmsp_GetNextNum->SetConnection(FdbCFG);
    Fqmsp_GetNextNum->SetStoredProcName(QStringLiteral("qmsp_GetNextNumber;1"));
    TQmParams& params = Fqmsp_GetNextNum->Params();
    params.Add(QStringLiteral("RETURN_VALUE"), TQmParamDirection::Result);
    params.Add(QStringLiteral("NumberType"), TQmParamDirection::Input);
    params.Add(QStringLiteral("Agency"), TQmParamDirection::Input);
    params.Add(QStringLiteral("ServerKey"), TQmParamDirection::Input);
    params.Add(QStringLiteral("NextNumber"), TQmParamDirection::InputOutput);

    // The WHERE on A keeps only logos whose AGENCY is the UNIQUEKEY of an agency row flagged
    // primary; a logo with no matching agency has a null A."primary" and is dropped.
    FtblCFGLOGO =
        query("tblCFGLOGO", FdbCFG,
              QStringLiteral("SELECT L.* FROM CFGLOGO L LEFT JOIN CFGAGNCY A ON L.AGENCY = "
                             "A.UNIQUEKEY WHERE A.\"primary\" = 1"));
    FqryCFGLOGOList = query("qryCFGLOGOList", FdbCFG,
                            QStringLiteral("SELECT * FROM CFGLOGO WHERE AGENCY = :CurrentAgency"));
    FqryCfgCourt =
        query("qryCfgCourt", FdbCFG,
              QStringLiteral("SELECT UniqueKey, CourtDesc, CourtCode, Include FROM CfgCourtTypes"));
    FqryProperty =
        query("qryProperty", FdbCFG,
              QStringLiteral(
                  "SELECT UniqueKey, Description, Include, Vehicle, IncludePawnPurge, Firearm, "
                  "LastModified, ModifiedBy FROM CfgPropertyType Property WHERE UniqueKey = "
                  ":UniqueKey"));
    // InUseByEmployee is 'In Use' when a visible (HIDE = 0) employee has the unit's agency
    // abbreviation and unit; otherwise it is empty. The subquery names the EMPMAST schema through
    // the CFG connection.
    FqryCFGUnits =
        query("qryCFGUnits", FdbCFG,
              QStringLiteral(
                  "SELECT U.ORG_UNIT, U.GEO_PRIMARY_AREA, U.ORG_ABBREV, U.ARCHIVE, U.UNIQUEKEY, "
                  "CASE WHEN EXISTS (SELECT 1 FROM EMPMAST.EMPMAST E "
                  "WHERE E.AGENCY = U.ORG_ABBREV AND E.UNIT = U.ORG_UNIT AND E.HIDE = 0) "
                  "THEN 'In Use' ELSE '' END AS InUseByEmployee FROM CFGUNIT U"));
}

// Absent keys read as empty strings. Example: Username "u" and Password "p" give the overlay
// "Integrated Security=;User ID=u;Password=p".
void TdtmMastCfg::ApplyCredentialsFile() {
    const TIniFile credentials(FConfigFilename);
    const QString user =
        credentials.ReadString(QStringLiteral("SQL"), QStringLiteral("Username"), {});
    const QString password =
        credentials.ReadString(QStringLiteral("SQL"), QStringLiteral("Password"), {});
    FQmConfigInfo->SetConnectionStringOverlay(QStringLiteral("Integrated Security=;User ID=") +
                                              user + QStringLiteral(";Password=") + password);
}

void TdtmMastCfg::DataModuleCreate() {
    // The overlay must be set before the SharedIni reads below, because those reads are the first
    // to open a connection.
    if (FOverride) ApplyCredentialsFile();

    FJuvenileSuspectAge =
        SharedIniReadInteger(QStringLiteral("JuvenileAges"), QStringLiteral("S"), 18);
    FJuvenileVictimAge =
        SharedIniReadInteger(QStringLiteral("JuvenileAges"), QStringLiteral("V"), 18);
    FJuvenileAge =
        SharedIniReadInteger(QStringLiteral("JuvenileAges"), QStringLiteral("General"), 18);

    // This is the name set in CreateComponents ("EMPMAST").
    FtblEMPMAST_TableName = FtblEmpMast->TableName();

    SetOrderFields(*FtblCFGAGNCY, QStringLiteral("\"primary\", ORG_ABBREV"));
    SetOrderFields(*FtblNextNumber, QStringLiteral("TYPE"));

    // On a mobile workstation the area code stays empty and the CAD view stays closed, so
    // ReadGeoAreaNames falls back to the default labels.
    const bool mobile = FQmConfigInfo->IsMobile();
    if (!mobile) {
        // Only the first row's AREACODE is used; an empty table gives an empty code.
        FtblAREACODE->Open();
        FDefaultAreaCode = FtblAREACODE->IsEmpty()
                               ? QString()
                               : FtblAREACODE->FieldByName(QStringLiteral("AREACODE")).AsString();
        FtblAREACODE->Close();
        FtblCFG_CAD->Open();
    }
    ReadGeoAreaNames();

    SetOrderByIfChanged({FqryEmpMast}, QStringLiteral("CALLNO"));
    SetOrderFields(*FtblEmpMast, QStringLiteral("CALLNO"));
}

// When the view is not open, FGeoLevelNames keeps its current contents and only the labels are
// reset. The view is closed after reading, so names are read only right after DataModuleCreate's
// Open.
void TdtmMastCfg::ReadGeoAreaNames() {
    if (!FtblCFG_CAD->Active()) {
        FGeoLabelNames = {QStringLiteral("ZONE"), QStringLiteral("DIST"), QStringLiteral("GRID")};
        return;
    }
    // Every name comes from the first row of the view; an empty view gives ten empty level names
    // and three empty labels.
    const auto name = [this](const char* column) {
        return FtblCFG_CAD->IsEmpty() ? QString()
                                      : FtblCFG_CAD->FieldByName(QLatin1String(column)).AsString();
    };
    FGeoLevelNames.clear();
    for (const char* column :
         {"GEO_PRIMARY_NAME", "GEO_LAW_SUB1_NAME", "GEO_LAW_SUB2_NAME", "GEO_LAW_SUB3_NAME",
          "GEO_FIRE_SUB1_NAME", "GEO_FIRE_SUB2_NAME", "GEO_FIRE_SUB3_NAME", "GEO_EMS_SUB1_NAME",
          "GEO_EMS_SUB2_NAME", "GEO_EMS_SUB3_NAME"}) {
        FGeoLevelNames << name(column);
    }
    // The labels are the first three level names: primary, law sub-area 1 and law sub-area 2.
    FGeoLabelNames = {name("GEO_PRIMARY_NAME"), name("GEO_LAW_SUB1_NAME"),
                      name("GEO_LAW_SUB2_NAME")};
    FtblCFG_CAD->Close();
}

// --- shared settings ----------------------------------------------------------

QString TdtmMastCfg::SharedIniReadString(const QString& section, const QString& ident,
                                         const QString& defaultValue) {
    // Closing first makes the new parameter values take effect on Open. Closing afterwards leaves
    // the shared query closed for the next caller.
    FqrySharedIni->Close();
    FqrySharedIni->ParamByName(QStringLiteral("VariableGroup")).Value = section;
    FqrySharedIni->ParamByName(QStringLiteral("VariableId")).Value = ident;
    FqrySharedIni->Open();
    const QString result =
        FqrySharedIni->IsEmpty()
            ? defaultValue
            : FqrySharedIni->FieldByName(QStringLiteral("VariableValue")).AsString();
    FqrySharedIni->Close();
    return result;
}

int TdtmMastCfg::SharedIniReadInteger(const QString& section, const QString& ident,
                                      int defaultValue) {
    // The default goes in as text, so a missing row parses back to it. value_or covers stored text
    // that does not convert.
    const QString text = SharedIniReadString(section, ident, QString::number(defaultValue));
    return IniStrToInt(text).value_or(defaultValue);
}

bool TdtmMastCfg::SharedIniReadBool(const QString& section, const QString& ident,
                                    bool defaultValue) {
    // The default becomes "-1" or "0" and is parsed like stored text. Stored text that is not a
    // valid flag still throws, even though a default was given.
    return TextToBool(SharedIniReadString(
        section, ident, defaultValue ? QStringLiteral("-1") : QStringLiteral("0")));
}

bool TdtmMastCfg::SharedIniCheckIfExist(const QString& variableGroup, const QString& variableId) {
    FqrySharedIni->Close();
    FqrySharedIni->ParamByName(QStringLiteral("VariableGroup")).Value = variableGroup;
    FqrySharedIni->ParamByName(QStringLiteral("VariableId")).Value = variableId;
    FqrySharedIni->Open();
    const bool exists = !FqrySharedIni->IsEmpty();
    FqrySharedIni->Close();
    return exists;
}

// Insert is the default statement. UniqueKey is set only on the insert path, because the update
// statement has no such parameter.
void TdtmMastCfg::SharedIniWriteString(const QString& variableGroup, const QString& variableId,
                                       const QString& variableValue) {
    try {
        TQmMSQuery* statement = FqryInsertSharedIni;
        if (SharedIniCheckIfExist(variableGroup, variableId)) {
            statement = FqryUpdateSharedIni;
        } else {
            statement->ParamByName(QStringLiteral("UniqueKey")).Value = NewUniqueKey();
        }
        statement->ParamByName(QStringLiteral("VariableGroup")).Value = variableGroup;
        statement->ParamByName(QStringLiteral("VariableId")).Value = variableId;
        statement->ParamByName(QStringLiteral("VariableValue")).Value = variableValue;
        statement->ExecSQL();
    } catch (const EQmError& e) {
        ShowError(e.Message() + QStringLiteral(" / Procedure : TdtmMastCfg.SharedIniWriteString"));
    } catch (const std::exception& e) {
        ShowError(QString::fromLocal8Bit(e.what()) +
                  QStringLiteral(" / Procedure : TdtmMastCfg.SharedIniWriteString"));
    }
}

// --- primary agency -------------------------------------------------------------

QString TdtmMastCfg::PrimaryAgencyAbbrev() {
    // Mobile reads Agency from [USER_DATA] of the local ini file. Otherwise the logged-in user's
    // primary agency is used. Empty means PrimaryAgencyInfo picks the row flagged PRIMARY.
    if (FQmConfigInfo->IsMobile()) {
        return TIniFile(FQmConfigInfo->QuelmarkIni())
            .ReadString(QStringLiteral("USER_DATA"), QStringLiteral("Agency"), {})
            .trimmed();
    }
    if (dtmAccess && !dtmAccess->UserName().isEmpty()) {
        return dtmAccess->GetUserPrimaryAgency(dtmAccess->UserName()).trimmed();
    }
    return {};
}

QString TdtmMastCfg::PrimaryAgencyInfo(const QString& what) {
    try {
        // Closing and reopening refreshes the rows, so changes made by others since the last call
        // are seen.
        FtblCFGAGNCY->Close();
        FtblCFGAGNCY->Open();
        const QString abbrev = PrimaryAgencyAbbrev();
        const auto qualifies = [this, &abbrev] {
            if (abbrev.isEmpty())
                return FtblCFGAGNCY->FieldByName(QStringLiteral("PRIMARY")).AsBoolean();
            return FtblCFGAGNCY->FieldByName(QStringLiteral("ORG_ABBREV"))
                       .AsString()
                       .trimmed()
                       .compare(abbrev, Qt::CaseInsensitive) == 0;
        };
        // The first qualifying row in the table's sort order.
        FtblCFGAGNCY->First();
        while (!FtblCFGAGNCY->Eof() && !qualifies()) FtblCFGAGNCY->Next();
        // If a non-empty abbreviation matches no row, the result is "XXXX"; there is no fallback
        // to the primary row.
        if (FtblCFGAGNCY->Eof()) return kUnknownFact;
        // Example: "boss" becomes "BOSS" and reads column ORG_HEAD as text; "population" reads
        // Pop_Served through AsInteger and formats it as a whole number.
        const QString key = what.toUpper();
        const auto column = AgencyFactColumns().constFind(key);
        if (column == AgencyFactColumns().constEnd()) return kUnknownFact;
        const TQmField field = FtblCFGAGNCY->FieldByName(column.value());
        if (key == u"POPULATION") return QString::number(field.AsInteger());
        return field.AsString();
    } catch (const std::exception&) {
        return kUnknownFact;
    }
}

QString TdtmMastCfg::GetAgencyName() { return PrimaryAgencyInfo(QStringLiteral("NAME")); }

QByteArray TdtmMastCfg::GetLogoAsJpeg() {
    // Only a non-empty logo is cached. A missing logo is looked up again on every call, and a
    // cached logo is never re-read.
    if (!FPrimaryAgencyLogo.isEmpty()) return FPrimaryAgencyLogo;
    // wasOpen keeps a dataset that a caller opened open; the catch below closes only what this
    // method opened, then rethrows.
    const bool wasOpen = FtblCFGLOGO->Active();
    if (!wasOpen) FtblCFGLOGO->Open();
    QByteArray logo;
    try {
        FtblCFGLOGO->First();
        if (!FtblCFGLOGO->Eof()) {
            const TQmField field = FtblCFGLOGO->FieldByName(QStringLiteral("AgencyLogo"));
            if (!field.IsNull()) logo = LogoBytes(field.Value());
        }
    } catch (...) {
        if (!wasOpen) FtblCFGLOGO->Close();
        throw;
    }
    if (!wasOpen) FtblCFGLOGO->Close();
    // Bytes that are not a JPEG throw here and are not cached.
    if (!logo.isEmpty() && !IsJpeg(logo)) {
        throw EQmError(QStringLiteral("The logo of the primary agency is not a JPEG image."));
    }
    FPrimaryAgencyLogo = logo;
    return FPrimaryAgencyLogo;
}

// --- numbers and keys -----------------------------------------------------------

QString TdtmMastCfg::GetNextNumber(const QString& whatType, const QString& agency) {
    // When Agency is empty and no primary agency qualifies, "XXXX" is passed to the procedure as
    // the agency.
    const QString numberAgency =
        agency.isEmpty() ? PrimaryAgencyInfo(QStringLiteral("ABBREV")) : agency;
    const QString serverKey = FQmConfigInfo->ServerKey();
    int code = 0;
    QString nextNumber;
    try {
        TQmParams& params = Fqmsp_GetNextNum->Params();
        // Clearing the result and output parameters stops values from a previous call being read
        // as this call's answer.
        params.ParamByName(QStringLiteral("RETURN_VALUE")).Clear();
        params.ParamByName(QStringLiteral("NumberType")).Value = whatType;
        params.ParamByName(QStringLiteral("Agency")).Value = numberAgency;
        params.ParamByName(QStringLiteral("ServerKey")).Value = serverKey;
        params.ParamByName(QStringLiteral("NextNumber")).Clear();
        Fqmsp_GetNextNum->ExecProc();
        // Code 0 means NextNumber holds the number. Any other code means NextNumber holds the
        // reason, shown below as the Description.
        code = params.ParamByName(QStringLiteral("RETURN_VALUE")).Value.toInt();
        nextNumber = params.ParamByName(QStringLiteral("NextNumber")).Value.toString();
    } catch (const std::exception&) {
        return kNextNumberError;
    }
    // The stored number may carry blanks, so it is trimmed before it is returned.
    if (code == 0) return nextNumber.trimmed();
    ShowError(
        QStringLiteral("Could not obtain next number for ") + QCoreApplication::applicationName() +
        QStringLiteral(".  ") + kCrLf +
        QStringLiteral("Please contact your administrator with the following information:  ") +
        kCrLf + QStringLiteral("Error returned by qmsp_GetNextNumber.  ") + kCrLf +
        QStringLiteral("Code: ") + QString::number(code) + kCrLf + QStringLiteral("Description: ") +
        nextNumber + kCrLf + QStringLiteral("Number Type: ") + whatType + kCrLf +
        QStringLiteral("Agency: ") + numberAgency + kCrLf + QStringLiteral("Server Key: ") +
        serverKey);
    return kNextNumberError;
}

QString TdtmMastCfg::GetServerKey(const QString& agencyAbbrev) {
    // With no primary row, the null lookup result converts to "".
    if (agencyAbbrev.isEmpty()) {
        return LookupSingleValue(
                   *FdbCFG,
                   QStringLiteral("SELECT ServerKey FROM CfgAgncy WHERE \"primary\" = 1 LIMIT 1"))
            .toString();
    }
    const QVariant key = LookupSingleValue(
        *FdbCFG,
        QStringLiteral("SELECT ServerKey FROM CfgAgncy WHERE Org_Abbrev = :AgencyAbbrev LIMIT 1"),
        {agencyAbbrev});
    // A null result throws both when the agency has no row and when its ServerKey is null.
    if (key.isNull()) {
        throw EQmError(
            QStringLiteral("Agency '%1' does not exist in table CfgAgncy.").arg(agencyAbbrev));
    }
    return key.toString();
}

QString TdtmMastCfg::GetEmployeeDivision(const QString& perNo) {
    // EMPMAST.DIVISION holds a key into CFGDivisions, so two lookups on two connections are
    // needed. An unknown employee or an empty division returns empty before the second query.
    const QString division =
        LookupSingleValue(*FdbEmpMast,
                          QStringLiteral("SELECT DIVISION FROM EMPMAST WHERE PERNO = :PERNO"),
                          {perNo})
            .toString()
            .trimmed();
    if (division.isEmpty()) return {};
    return LookupSingleValue(*FdbCFG,
                             QStringLiteral("SELECT DIVISION FROM CFGDivisions WHERE "
                                            "UNIQUEKEY = :DIVISIONFOREIGNKEY"),
                             {division})
        .toString();
}

// --- row rules ------------------------------------------------------------------

void TdtmMastCfg::AllDataSetsAfterInsert(QVariantMap& row) {
    SetRowValue(row, QStringLiteral("UniqueKey"), NewUniqueKey());
}

// Example: code "  " and name "Burglary" give noCode true and noName false, so "Court Code cannot
// be blank" is shown and false is returned.
bool TdtmMastCfg::qryCfgCourtBeforePost(const QVariantMap& row) {
    const bool noCode = RowText(row, QStringLiteral("CourtCode")).trimmed().isEmpty();
    const bool noName = RowText(row, QStringLiteral("CourtDesc")).trimmed().isEmpty();
    if (noCode && noName) {
        ShowMessage(QStringLiteral("Court Code and Court Name cannot be blank"));
    } else if (noCode) {
        ShowMessage(QStringLiteral("Court Code cannot be blank"));
    } else if (noName) {
        ShowMessage(QStringLiteral("Court Name cannot be blank"));
    } else {
        return true;
    }
    return false;
}

void TdtmMastCfg::qryPropertyBeforePost(QVariantMap& row) {
    // The local current time is stored. With no dtmAccess module, ModifiedBy becomes an empty
    // string.
    SetRowValue(row, QStringLiteral("LastModified"), QDateTime::currentDateTime());
    const QString perNo = dtmAccess ? dtmAccess->GetLoginPERNO(dtmAccess->UserName()) : QString();
    SetRowValue(row, QStringLiteral("ModifiedBy"), perNo);
}

void TdtmMastCfg::tblEmpMastCalcFields(QVariantMap& row) {
    // This calculated field is recomputed from CALLNO each time the rule runs.
    SetRowValue(row, QStringLiteral("CALLNOTRIM"),
                RowText(row, QStringLiteral("CALLNO")).trimmed());
}

// --- unit level -------------------------------------------------------------------

QString GetPrimaryAgencyInfo(const QString& what) {
    // Lets code that has no module pointer ask for a fact safely before start-up sets dtmMastCfg
    // and after it is cleared.
    return dtmMastCfg ? dtmMastCfg->PrimaryAgencyInfo(what) : kUnknownFact;
}
