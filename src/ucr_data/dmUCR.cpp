/*
 * Owns the UCR module's database connections and every dataset over the report store, the state
 * configuration, the arrest database and the CAD database. It keeps a current report selected in
 * the header list and scopes the detail datasets to it. It also creates, completes, reads and
 * deletes report headers and their rows. Construction runs in a fixed order: the configuration is
 * loaded, the connections are made and opened, the datasets are created, then opened, and the
 * first report is selected. Report numbers are timestamps chosen under a lock held until the
 * transaction ends, which serialises concurrent writers. Header writes and deletions join the
 * caller's open transaction; otherwise they run in their own and then refresh the list.
 */
#include "ucr_data/dmUCR.h"

#include <QSet>
#include <QThread>
#include <algorithm>
#include <utility>

#include "data_access/QmConfigInfo.h"
#include "data_access/QmDbRoutines.h"
#include "data_access/QmMSAccess.h"
#include "data_access/QmSQLDatabase.h"

// The process-wide instance: null until it is created, and cleared again by DestroyDataModules.
TdtmUCR* dtmUCR = nullptr;

namespace {

const QString kReportNo = QStringLiteral("UcrReportNo");
// Serialises the choice of report numbers among concurrent writers.
constexpr qint64 kReportNumberLockKey = 0x5543524e6f;
const QString kReportNoCondition = QStringLiteral("UcrReportNo = :UcrReportNo");
const QString kClearedCondition =
    QStringLiteral("UcrReportNo = :UcrReportNo AND ClearDate is not null");
// A report number is the report time to the second in 14 digits, so text order matches time order
// and FreeReportNo can query by string bounds.
const QString kReportNoFormat = QStringLiteral("yyyyMMddHHmmss");
// The Florida UCR system and its property types.
#define FL_UCR_SYSTEM "2JUhstyRL0GgSu0pb1mXeC"
#define FL_AUTO_PARTS_KEY "3GyWeOJDv83ADhG8GKJjTd"
#define FL_BICYCLE_KEY "11DiwWc6b4FOncejYsZSch"

}  // namespace

QString TdtmUCR::FloridaUcrSystem() { return QStringLiteral(FL_UCR_SYSTEM); }

QString TdtmUCR::AutoPartsPropertyType() { return QStringLiteral(FL_AUTO_PARTS_KEY); }

QString TdtmUCR::BicyclePropertyType() { return QStringLiteral(FL_BICYCLE_KEY); }

// Each empty fact adds its own message, in a fixed order; a complete header gives an empty list.
QStringList TUcrHeader::MissingFactErrors() const {
    QStringList errors;
    if (AgencyORI.isEmpty()) errors << QStringLiteral("Agency ORI missing.");
    if (AgencyFull.isEmpty()) errors << QStringLiteral("Agency name missing.");
    if (PreparedBy.isEmpty()) errors << QStringLiteral("Preparer's full name missing.");
    if (Telephone.isEmpty()) errors << QStringLiteral("Preparer's phone number missing.");
    return errors;
}

// ScopeDetails decides whether moving through the report list scopes the detail datasets again;
// when it is false, scrolling leaves them as they are.
TdtmUCR::TdtmUCR(QObject* owner, bool scopeDetails) : QObject(owner), FScopesEnabled(scopeDetails) {
    setObjectName(QStringLiteral("dtmUCR"));
    FQmConfigInfo = new TQmConfigInfo(this);
    FQmConfigInfo->setObjectName(QStringLiteral("QmConfigInfo"));
    // The configuration is loaded before any connection is made from it.
    FQmConfigInfo->Loaded();
    const auto makeConnection = [this](const char* name, const char* programName) {
        return CreateModuleConnection(this, FQmConfigInfo, QLatin1String(name),
                                      QLatin1String(programName));
    };
    FdbUCR = makeConnection("dbUCR", "UCR");
    FdbOffense = makeConnection("dbOffense", "OFFENSE");
    FdbArrest = makeConnection("dbArrest", "ARREST");
    FdbCFG = makeConnection("dbCFG", "CFG");
    // The CAD connection is left out of the loop below, so it is not connected here.
    FdbCAD = makeConnection("dbCAD", "CAD");
    // Stored as connected: a connection that cannot open ends start-up.
    for (TQmSQLDatabase* db : {FdbUCR, FdbOffense, FdbArrest, FdbCFG}) db->Connect();
    // The datasets need the connections, and DataModuleCreate needs the datasets, so these steps
    // must stay in this order.
    CreateDataSets();
    DataModuleCreate();
}

TdtmUCR::~TdtmUCR() = default;

// Queries are not opened here; DataModuleCreate and the callers open them.
TQmMSQuery* TdtmUCR::NewQuery(TQmSQLDatabase* db, const char* name, const QString& sql) {
    auto* query = new TQmMSQuery(this);  // owned by the module
    query->setObjectName(QLatin1String(name));
    query->SetConnection(db);
    query->SetSQL(sql);
    return query;
}

// Configuration tables read only the Florida rows, ordered by their code column, and cannot be
// edited through the dataset.
TQmMSTable* TdtmUCR::NewConfigTable(const char* name, const char* table, const char* codeColumn) {
    auto* dataSet = new TQmMSTable(this);  // owned by the module
    dataSet->setObjectName(QLatin1String(name));
    dataSet->SetConnection(FdbUCR);
    dataSet->SetTableName(QLatin1String(table));
    dataSet->SetFilter(QStringLiteral("State = 'FL'"));
    dataSet->SetFiltered(true);
    dataSet->SetOrderFields(QLatin1String(codeColumn));
    dataSet->SetReadOnly(true);
    return dataSet;
}

void TdtmUCR::CreateDataSets() {
    // UCR store.
    FtblUCR = NewQuery(
        FdbUCR, "tblUCR",
        QStringLiteral("SELECT UNIQUEKEY, UcrReportNo, ReportType, ReportTime, Agency, AgencyORI, "
                       "DateFrom, DateTo, UserName, PreparedBy, Telephone, ReportCompleted, "
                       "AgencyFull FROM UCR ORDER BY ReportTime"));
    // The detail queries all take :UcrReportNo; ScopeDetailsToReport later replaces their
    // condition and binds the number.
    FtblUcrOffense = NewQuery(
        FdbUCR, "tblUcrOffense",
        QStringLiteral(
            "SELECT * FROM UCROff WHERE UcrReportNo = :UcrReportNo ORDER BY OFFENSE_TYPE"));
    FtblUcrProperty = NewQuery(
        FdbUCR, "tblUcrProperty",
        QStringLiteral(
            "SELECT * FROM UCRPrp WHERE UcrReportNo = :UcrReportNo ORDER BY PROPERTY_TYPE"));
    FtblUcrVehicle =
        NewQuery(FdbUCR, "tblUcrVehicle",
                 QStringLiteral("SELECT * FROM UCRVeh WHERE UcrReportNo = :UcrReportNo"));
    FtblUcrArson = NewQuery(
        FdbUCR, "tblUcrArson",
        QStringLiteral(
            "SELECT * FROM UCRArson WHERE UcrReportNo = :UcrReportNo ORDER BY LOCATION_TYPE"));
    FtblUcrArrest = NewQuery(
        FdbUCR, "tblUcrArrest",
        QStringLiteral(
            "SELECT UCRArr.* FROM UCRArr WHERE UcrReportNo = :UcrReportNo ORDER BY ARREST_TYPE"));
    FtblUcrError = NewQuery(
        FdbUCR, "tblUcrError",
        QStringLiteral("SELECT * FROM UCRError WHERE UcrReportNo = :UcrReportNo ORDER BY ERROR"));
    FqryDupError = NewQuery(
        FdbUCR, "qryDupError",
        QStringLiteral(
            "SELECT * FROM UCRError WHERE UcrReportNo = :UcrReportNo AND Error = :TextMsg"));
    FtblUcrVal = NewQuery(
        FdbUCR, "tblUcrVal",
        QStringLiteral("SELECT * FROM UCRVal WHERE UcrReportNo = :UcrReportNo ORDER BY DateRep"));
    // This dataset narrows the validation rows to the cleared ones and is scoped with
    // kClearedCondition, not the plain report-number condition.
    FtblUCRValClear =
        NewQuery(FdbUCR, "tblUCRValClear",
                 QStringLiteral("SELECT * FROM UCRVal WHERE UcrReportNo = :UcrReportNo "
                                "AND ClearDate is not null ORDER BY DateRep"));

    // State configuration.
    FtblUcrCfgOff = NewConfigTable("tblUcrCfgOff", "URCfgOff", "Offense_Type");
    FtblUcrCfgProp = NewConfigTable("tblUcrCfgProp", "URCfgPrp", "Property_Type");
    FtblUcrCfgArr = NewConfigTable("tblUcrCfgArr", "URCfgArr", "Arrest_Type");
    FtblUcrCfgArson = NewConfigTable("tblUcrCfgArson", "UcrCfgArson", "Location_Type");
    // These queries read the same Florida rows as plain statements, next to the filtered table
    // datasets above.
    FqryUCRCfgOff =
        NewQuery(FdbUCR, "qryUCRCfgOff",
                 QStringLiteral("SELECT * FROM URCfgOff WHERE STATE = 'FL' ORDER BY Offense_Type"));
    FqryUCRCfgProp = NewQuery(
        FdbUCR, "qryUCRCfgProp",
        QStringLiteral("SELECT * FROM URCfgPrp WHERE STATE = 'FL' ORDER BY Property_Type"));
    FqryUCRCfgArson = NewQuery(
        FdbUCR, "qryUCRCfgArson",
        QStringLiteral("SELECT * FROM UcrCfgArson WHERE STATE = 'FL' ORDER BY Location_Type"));

    // Arrest database.
    // The base paper type comes from CfgArrestType; an arrest type missing
    // there has none and is listed. A missing name part leaves the others.
    FqryArrValidationRpt = NewQuery(
        FdbArrest, "qryArrValidationRpt",
        QStringLiteral(
            "SELECT AP.kvroid, rtrim(rtrim(COALESCE(AP.lname, '')) || ', ' || "
            "rtrim(COALESCE(AP.fname, '')) || ' ' || "
            "rtrim(COALESCE(AP.mname, ''))) AS FullName, "
            "AP.dob, AP.race, AP.sex, A.arresttype, A.ARRESTNO, A.JAILBOOKNO, A.ARR_DATE, CH.Code "
            "AS UCR "
            "FROM Arrest AS A INNER JOIN ARR_PER AS AP ON A.ArrestReportPersonFKey = AP.UniqueKey "
            "INNER JOIN ARR_AFSS AS AF ON A.ArrestNo = AF.ArrestNo "
            "LEFT OUTER JOIN CFG.CfgUcrNibrsChoices AS CH ON AF.UCRType = "
            "CH.CodeID "
            "LEFT OUTER JOIN CfgArrestType AS CAT ON A.ArrestType = CAT.ArrestType "
            "WHERE COALESCE(CAT.BasePaperType, '') NOT IN ('D', 'T', 'C') "
            "AND A.arr_date >= :StartDate AND A.arr_date <= :EndDate AND A.ARR_DATE IS NOT NULL "
            "ORDER BY AP.KVROID"));

    // CAD database.
    FqryCADCfg = NewQuery(
        FdbCAD, "qryCADCfg",
        QStringLiteral("SELECT GEO_PRIMARY_NAME, GEO_LAW_SUB1_NAME FROM vwqm_CfgGeoAreaNames"));
    // These two sources from other databases cannot be edited through the dataset.
    for (TQmMSQuery* source : {FqryArrValidationRpt, FqryCADCfg}) source->SetReadOnly(true);

    // Delete statements.
    const auto deleteFrom = [this](const char* name, const char* table) {
        // Each delete statement binds only the report number, so all rows of one report in that
        // table go at once.
        return NewQuery(FdbUCR, name,
                        QStringLiteral("DELETE FROM %1 WHERE UcrReportNo = :UcrReportNo")
                            .arg(QLatin1String(table)));
    };
    FqryDeleteUCROffense = deleteFrom("qryDeleteUCROffense", "UCROff");
    FqryDeleteUCRProperty = deleteFrom("qryDeleteUCRProperty", "UCRPrp");
    FqryDeleteUCRVehicle = deleteFrom("qryDeleteUCRVehicle", "UCRVeh");
    FqryDeleteUCRArson = deleteFrom("qryDeleteUCRArson", "UCRArson");
    FqryDeleteUCRError = deleteFrom("qryDeleteUCRError", "UCRError");
    FqryDeleteUCRVal = deleteFrom("qryDeleteUCRVal", "UCRVal");
    FqryDeleteUCRArrest = deleteFrom("qryDeleteUCRArrest", "UCRArr");
    // The header row of one report: deleting it or storing its facts goes
    // through the dataset, which locks the row against other workstations.
    FqryUCRReport = NewQuery(FdbUCR, "qryUCRReport",
                             QStringLiteral("SELECT * FROM UCR WHERE UcrReportNo = :UcrReportNo"));
}

// The query is closed first so the new parameter takes effect; the returned dataset stays open,
// and the caller closes it.
TQmMSQuery& TdtmUCR::OpenReportRow(const QString& reportNo) {
    FqryUCRReport->Close();
    FqryUCRReport->ParamByName(kReportNo).Value = reportNo;
    FqryUCRReport->Open();
    return *FqryUCRReport;
}

void TdtmUCR::DataModuleCreate() {
    // FtblUCRValClear is not in this list, so it stays closed until a selection scopes it.
    for (TQmCustomDataSet* dataSet : std::initializer_list<TQmCustomDataSet*>{
             FtblUcrCfgOff, FtblUcrCfgProp, FtblUcrCfgArr, FtblUcrCfgArson, FtblUCR, FtblUcrOffense,
             FtblUcrProperty, FtblUcrVehicle, FtblUcrArson, FtblUcrVal, FtblUcrError, FtblUcrArrest,
             FqryCADCfg, FqryArrValidationRpt}) {
        dataSet->Open();
    }
    // Controls start enabled: a true call lowers every suspension counter, and no counter goes
    // below zero.
    SetUcrDataSource(true);
    // With at least one report, the first row is selected, which scopes the details to it.
    if (!FtblUCR->IsEmpty()) SelectReport(0);
}

// Selection -----------------------------------------------------------------

void TdtmUCR::ScopeDetailsToReport(const QString& reportNo) {
    // Each detail dataset is closed, given its condition and the report number, and left to open
    // on first read; an empty number, meaning no current report, is bound too.
    const std::pair<TQmMSQuery*, const QString*> details[] = {
        {FtblUcrOffense, &kReportNoCondition},  {FtblUcrVehicle, &kReportNoCondition},
        {FtblUcrProperty, &kReportNoCondition}, {FtblUcrArson, &kReportNoCondition},
        {FtblUcrError, &kReportNoCondition},    {FtblUcrVal, &kReportNoCondition},
        {FtblUCRValClear, &kClearedCondition},  {FtblUcrArrest, &kReportNoCondition}};
    for (const auto& [dataSet, condition] : details) {
        dataSet->Close();
        dataSet->SetWhere(*condition);
        dataSet->ParamByName(kReportNo).Value = reportNo;
        // Read only when someone reads them: moving through the list of
        // reports must not load every row of each report passed.
        dataSet->OpenWhenRead();
    }
}

QString TdtmUCR::CurrentReportNo() const {
    // An empty number stands for no current report: the list is closed or positioned past its last
    // row.
    if (!FtblUCR->Active() || FtblUCR->Eof()) return {};
    return FtblUCR->FieldByName(kReportNo).AsString();
}

bool TdtmUCR::SelectReport(int row) {
    if (!FtblUCR->Active() || FtblUCR->IsEmpty()) return false;
    // Row counts from the first row. A negative row stays on the first row. A row past the end
    // gives the last row: row 5 of 3 reports reaches the end on the third step, then walks back to
    // row 2.
    FtblUCR->First();
    for (int i = 0; i < row; ++i) {
        FtblUCR->Next();
        if (FtblUCR->Eof()) {
            // Back to the last row.
            FtblUCR->First();
            for (int j = 0; j < i; ++j) FtblUCR->Next();
            break;
        }
    }
    // The after-scroll step runs once, after the walk, not once for each row passed.
    tblUCRAfterScroll();
    return true;
}

// Gives the zero-based position of the report in the list's query order, or -1 when the list is
// closed or the number is absent.
int TdtmUCR::ReportRow(const QString& reportNo) const {
    if (!FtblUCR->Active()) return -1;
    // A scan of the buffered rows by a separate read keeps the position.
    TQmMSQuery scan;
    scan.SetConnection(FdbUCR);
    // Running the list's SQL again reads the store as it is now, not the rows the open list holds.
    scan.SetSQL(FtblUCR->SQL());
    scan.Open();
    for (int row = 0; !scan.Eof(); ++row, scan.Next()) {
        if (scan.FieldByName(kReportNo).AsString() == reportNo) return row;
    }
    return -1;
}

void TdtmUCR::tblUCRAfterScroll() {
    // With scoping disabled, scrolling leaves the detail datasets untouched.
    if (!FScopesEnabled) return;
    ScopeDetailsToReport(CurrentReportNo());
}

// Derived fields --------------------------------------------------------------

QVariantMap TdtmUCR::tblUCRCalcFields() const {
    // All three derived header fields come from the current row; an invalid DateTo gives an empty
    // period and year 0.
    const QDate dateTo = FtblUCR->FieldByName(QStringLiteral("DateTo")).AsDate();
    return {{QStringLiteral("ReportingPeriod"), ReportingPeriod(dateTo)},
            {QStringLiteral("ReportingYear"), ReportingYear(dateTo)},
            {QStringLiteral("Agency"), tblUCRAgencyGetText()}};
}

namespace {
// An absent line becomes a null variant, so the calculated field shows empty rather than 0.
QVariant LineValue(const std::optional<int>& line) { return line ? QVariant(*line) : QVariant(); }
}  // namespace

QVariantMap TdtmUCR::tblUcrOffenseCalcFields() const {
    const int code = FtblUcrOffense->FieldByName(QStringLiteral("Offense_Type")).AsInteger();
    // The offense line falls back to 0, while the domestic-violence line may be null.
    return {{QStringLiteral("UCROffenseType"), UCROffenseType(code)},
            {QStringLiteral("DV_OffenseType"), LineValue(DV_OffenseType(code))}};
}

QVariantMap TdtmUCR::tblUcrArsonCalcFields() const {
    const int code = FtblUcrArson->FieldByName(QStringLiteral("Location_Type")).AsInteger();
    return {{QStringLiteral("UCRLocationType"), LineValue(UCRLocationType(code))}};
}

QVariantMap TdtmUCR::tblUcrArrestCalcFields() const {
    const auto count = [this](const char* name) {
        return FtblUcrArrest->FieldByName(QLatin1String(name)).AsInteger();
    };
    // A sum that leaves the 32-bit range throws EUcrIntegerOverflow out of this calculation.
    const TUcrArrestTotals totals = ArrestTotals(count("Juvenile_Male"), count("Juvenile_Female"),
                                                 count("Adult_Male"), count("Adult_Female"));
    return {{QStringLiteral("TotalJuv"), totals.TotalJuv},
            {QStringLiteral("TotalAdult"), totals.TotalAdult},
            {QStringLiteral("TotalArr"), totals.TotalArr},
            {QStringLiteral("UCRArrestType"), LineValue(UCRArrestType(count("Arrest_Type")))}};
}

QString TdtmUCR::tblUCRAgencyGetText() const {
    return AgencyDisplayText(FtblUCR->FieldByName(QStringLiteral("Agency")).AsString());
}

// Control notification ---------------------------------------------------------

void TdtmUCR::SetUcrDataSource(bool active) {
    for (const TQmCustomDataSet* dataSet :
         {static_cast<TQmCustomDataSet*>(FtblUCR), static_cast<TQmCustomDataSet*>(FtblUcrArrest),
          static_cast<TQmCustomDataSet*>(FtblUcrOffense),
          static_cast<TQmCustomDataSet*>(FtblUcrProperty),
          static_cast<TQmCustomDataSet*>(FtblUcrVehicle),
          static_cast<TQmCustomDataSet*>(FtblUcrError),
          static_cast<TQmCustomDataSet*>(FtblUcrVal)}) {
        // Each dataset has its own counter: every false call adds one, and every true call removes
        // one down to zero, so controls come back only after every suspension is matched.
        int& count = FSuspensions[dataSet];
        if (active) {
            if (count > 0) --count;
        } else {
            ++count;
        }
    }
    // Listeners are notified on every call, even when no counter changed.
    emit ControlsStateChanged();
}

bool TdtmUCR::ControlsEnabled(const TQmCustomDataSet* dataSet) const {
    // A dataset that was never suspended counts as enabled.
    return FSuspensions.value(dataSet, 0) == 0;
}

// Report header -----------------------------------------------------------------

int TdtmUCR::ColumnSize(const QString& table, const QString& column) {
    // The text columns of schema/ucr.sql, as "TABLE.COLUMN" in capitals.
    static const QHash<QString, int> sizes{{QStringLiteral("UCR.UCRREPORTNO"), 14},
                                           {QStringLiteral("UCR.REPORTTYPE"), 75},
                                           {QStringLiteral("UCR.AGENCY"), 4},
                                           {QStringLiteral("UCR.AGENCYORI"), 9},
                                           {QStringLiteral("UCR.USERNAME"), 10},
                                           {QStringLiteral("UCR.PREPAREDBY"), 25},
                                           {QStringLiteral("UCR.TELEPHONE"), 10},
                                           {QStringLiteral("UCR.AGENCYFULL"), 50},
                                           {QStringLiteral("UCRPRP.DESCRIPTION"), 100},
                                           {QStringLiteral("UCRARR.DESCRIPTION"), 100},
                                           {QStringLiteral("UCRERROR.ERROR"), 255},
                                           {QStringLiteral("UCRVAL.OFFNO"), 15},
                                           {QStringLiteral("UCRVAL.DESCRIPTION"), 255},
                                           {QStringLiteral("UCRVAL.WEAPON"), 15},
                                           {QStringLiteral("UCRVAL.AJ"), 1},
                                           {QStringLiteral("UCRVAL.CLEARANCE"), 15}};
    // Two key columns have a fixed size in every table, UNIQUEKEY 22 and UcrReportNo 14. Otherwise
    // ("UCR", "Agency") looks up UCR.AGENCY and gives 4, and an unlisted column gives -1.
    const QString upperColumn = column.toUpper();
    if (upperColumn == u"UNIQUEKEY") return 22;
    if (upperColumn == u"UCRREPORTNO") return 14;
    return sizes.value(table.toUpper() + u'.' + upperColumn, -1);
}

// The column name is placed into the SQL text, while the agency is bound as a parameter, so Column
// must name a CFGAGNCY column.
QString TdtmUCR::AgencyFact(const QString& agency, const QString& column) const {
    const QVariant value = LookupSingleValue(
        *FdbCFG, QStringLiteral("SELECT %1 FROM CFGAGNCY WHERE ORG_ABBREV = :Agency").arg(column),
        {agency});
    return value.toString().trimmed();
}

QString TdtmUCR::FreeReportNo(QDateTime& instant) const {
    // Milliseconds are dropped first, so Instant names a whole second, the resolution of a report
    // number.
    instant = instant.addMSecs(-instant.time().msec());
    for (;;) {
        // The free seconds from Instant up to the clock; a number never lies
        // ahead of the clock, so when all of them are taken the choice waits
        // for the next second.
        const QDateTime clock = QDateTime::currentDateTime();
        const QDateTime last = clock.addMSecs(-clock.time().msec());
        // A clock set back since Instant: the number is the clock's.
        if (instant > last) instant = last;
        {
            // The numbers taken in the window are read in one query, then the seconds are tried in
            // order. With 12:00:00 and 12:00:01 taken and the clock at 12:00:03, the choice is
            // 12:00:02.
            QSet<QString> taken;
            TQmMSQuery query;
            query.SetConnection(FdbUCR);
            query.SetSQL(
                QStringLiteral("SELECT UcrReportNo FROM UCR "
                               "WHERE UcrReportNo >= :First AND UcrReportNo <= :Last"));
            query.ParamByName(QStringLiteral("First")).Value = instant.toString(kReportNoFormat);
            query.ParamByName(QStringLiteral("Last")).Value = last.toString(kReportNoFormat);
            for (query.Open(); !query.Eof(); query.Next()) taken.insert(query.Fields(0).AsString());
            // Instant is advanced in place, so the caller's time ends at the chosen second.
            for (; instant <= last; instant = instant.addSecs(1)) {
                const QString reportNo = instant.toString(kReportNoFormat);
                if (!taken.contains(reportNo)) return reportNo;
            }
        }
        // Sleeps until the next second starts, at least 1 ms, then searches again from the second
        // after the last one tried.
        QThread::msleep(static_cast<unsigned long>(
            std::max<qint64>(1, QDateTime::currentDateTime().msecsTo(last.addSecs(1)))));
    }
}

TUcrHeader TdtmUCR::NewReportHeader(const TUcrHeaderChoices& choices, const QDateTime& now) {
    TUcrHeader header;
    header.ReportTime = now;
    // ReportTime is moved to the chosen second, so the header's time and number agree.
    header.UcrReportNo = FreeReportNo(header.ReportTime);

    QString primaryName;
    QString subName;
    // The CAD area names are read only when an area was chosen; the first row of the view supplies
    // both names, and an empty view leaves them blank.
    if (!choices.PrimaryArea.isEmpty() || !choices.SubArea.isEmpty()) {
        if (!FqryCADCfg->Active()) FqryCADCfg->Open();
        FqryCADCfg->First();
        if (!FqryCADCfg->Eof()) {
            primaryName = FqryCADCfg->FieldByName(QStringLiteral("GEO_PRIMARY_NAME")).AsString();
            subName = FqryCADCfg->FieldByName(QStringLiteral("GEO_LAW_SUB1_NAME")).AsString();
        }
    }
    // Each text is cut to the size HeaderColumnSize gives for its UCR column.
    const auto cut = [](const QString& text, const char* column) {
        return CutToSize(text, HeaderColumnSize(QLatin1String(column)));
    };
    header.ReportType =
        cut(choices.KindText + ReportTypeSuffix(choices.County, primaryName, choices.PrimaryArea,
                                                subName, choices.SubArea),
            "ReportType");
    header.Agency = cut(choices.Agency, "Agency");
    // With no agency chosen, the ORI comes from the signed-in facts and the name from the choices;
    // with an agency chosen, both come from CFGAGNCY.
    if (choices.Agency.isEmpty()) {
        QString ori = choices.Facts.PrimaryAgencyORI;
        // An ORI of "XXXX" is replaced by the ORI of the first agency flagged primary, in
        // abbreviation order.
        if (ori == u"XXXX") {
            ori = LookupSingleValue(*FdbCFG,
                                    QStringLiteral("SELECT ORI FROM CFGAGNCY "
                                                   "WHERE \"primary\" = 1 ORDER BY ORG_ABBREV"))
                      .toString()
                      .trimmed();
        }
        header.AgencyORI = cut(ori, "AgencyORI");
        header.AgencyFull = cut(choices.AgencyName, "AgencyFull");
    } else {
        header.AgencyORI = cut(AgencyFact(choices.Agency, QStringLiteral("ORI")), "AgencyORI");
        header.AgencyFull = cut(AgencyFact(choices.Agency, QStringLiteral("ORG")), "AgencyFull");
    }
    header.DateFrom = choices.DateFrom;
    header.DateTo = choices.DateTo;
    const TUcrPreparer& preparer = choices.Facts.Preparer;
    header.UserName = cut(preparer.UserName, "UserName");
    header.PreparedBy = cut(preparer.PreparedBy, "PreparedBy");
    // The phone number is stripped of dashes and brackets before it is cut, so the cut counts only
    // the characters kept.
    header.Telephone = cut(StripPhoneNumber(preparer.Telephone), "Telephone");
    header.UNIQUEKEY = NewUniqueKey();
    return header;
}

// The number from NewReportHeader may have been taken since, so it is chosen again here from
// ReportTime, under the lock when a transaction is open.
void TdtmUCR::InsertReportHeader(TUcrHeader& header) {
    // Writers choosing a number wait for each other until the chosen one is
    // committed, so that no two choose the same free number.
    if (FdbUCR->InTransaction())
        FdbUCR->LockUntilTransactionEnds(QStringLiteral("UCR"), kReportNumberLockKey);
    header.UcrReportNo = FreeReportNo(header.ReportTime);
    // A report is not completed before the instant its number names.
    if (header.ReportCompleted.isValid() && header.ReportCompleted < header.ReportTime) {
        header.ReportCompleted = QDateTime::currentDateTime();
    }
    // Invalid dates and times are stored as NULL, and a date is stored as the start of its day.
    const auto dateValue = [](const QDate& date) {
        return date.isValid() ? QVariant(date.startOfDay()) : QVariant();
    };
    const auto timeValue = [](const QDateTime& time) {
        return time.isValid() ? QVariant(time) : QVariant();
    };
    FdbUCR->ExecSQL(
        QStringLiteral(
            "INSERT INTO UCR (UNIQUEKEY, UcrReportNo, ReportType, ReportTime, Agency, "
            "AgencyORI, DateFrom, DateTo, UserName, PreparedBy, Telephone, ReportCompleted, "
            "AgencyFull) VALUES (:UNIQUEKEY, :UcrReportNo, :ReportType, :ReportTime, :Agency, "
            ":AgencyORI, :DateFrom, :DateTo, :UserName, :PreparedBy, :Telephone, "
            ":ReportCompleted, :AgencyFull)"),
        {{QStringLiteral("UNIQUEKEY"), header.UNIQUEKEY},
         {QStringLiteral("UcrReportNo"), header.UcrReportNo},
         {QStringLiteral("ReportType"), header.ReportType},
         {QStringLiteral("ReportTime"), timeValue(header.ReportTime)},
         {QStringLiteral("Agency"), header.Agency},
         {QStringLiteral("AgencyORI"), header.AgencyORI},
         {QStringLiteral("DateFrom"), dateValue(header.DateFrom)},
         {QStringLiteral("DateTo"), dateValue(header.DateTo)},
         {QStringLiteral("UserName"), header.UserName},
         {QStringLiteral("PreparedBy"), header.PreparedBy},
         {QStringLiteral("Telephone"), header.Telephone},
         {QStringLiteral("ReportCompleted"), timeValue(header.ReportCompleted)},
         {QStringLiteral("AgencyFull"), header.AgencyFull}});
}

// Only ReportCompleted changes, and the row is found by the header's UNIQUEKEY rather than its
// number.
void TdtmUCR::CompleteReportHeader(TUcrHeader& header, const QDateTime& completed) {
    header.ReportCompleted = completed;
    FdbUCR->ExecSQL(
        QStringLiteral(
            "UPDATE UCR SET ReportCompleted = :ReportCompleted WHERE UNIQUEKEY = :Old_UNIQUEKEY"),
        {{QStringLiteral("ReportCompleted"), completed},
         {QStringLiteral("Old_UNIQUEKEY"), header.UNIQUEKEY}});
}

std::optional<TUcrHeader> TdtmUCR::ReadReportHeader(const QString& reportNo) const {
    TQmMSQuery query;
    query.SetConnection(FdbUCR);
    query.SetSQL(
        QStringLiteral("SELECT UNIQUEKEY, UcrReportNo, ReportType, ReportTime, Agency, AgencyORI, "
                       "DateFrom, DateTo, "
                       "UserName, PreparedBy, Telephone, ReportCompleted, AgencyFull FROM UCR "
                       "WHERE UcrReportNo = :UcrReportNo"));
    query.ParamByName(kReportNo).Value = reportNo;
    query.Open();
    // An unknown number gives an empty optional instead of a default header.
    if (query.Eof()) return std::nullopt;
    const auto text = [&query](const char* column) {
        return query.FieldByName(QLatin1String(column)).AsString();
    };
    const auto time = [&query](const char* column) {
        return query.FieldByName(QLatin1String(column)).AsDateTime();
    };
    TUcrHeader header;
    header.UNIQUEKEY = text("UNIQUEKEY");
    header.UcrReportNo = text("UcrReportNo");
    header.ReportType = text("ReportType");
    header.ReportTime = time("ReportTime");
    header.Agency = text("Agency");
    header.AgencyORI = text("AgencyORI");
    // The stored date columns come back as date-times; only their date part is kept.
    header.DateFrom = time("DateFrom").date();
    header.DateTo = time("DateTo").date();
    header.UserName = text("UserName");
    header.PreparedBy = text("PreparedBy");
    header.Telephone = text("Telephone");
    header.ReportCompleted = time("ReportCompleted");
    header.AgencyFull = text("AgencyFull");
    return header;
}

void TdtmUCR::SaveReportFacts(const TUcrHeader& header) {
    // Only the four facts are written. A failing set or post cancels the edit before the error
    // goes on, so the dataset is not left in edit state.
    TQmMSQuery& row = OpenReportRow(header.UcrReportNo);
    if (row.Eof())
        throw EQmError(QStringLiteral("Report %1 does not exist.").arg(header.UcrReportNo));
    row.Edit();
    try {
        row.SetFieldValue(QStringLiteral("AgencyORI"), header.AgencyORI);
        row.SetFieldValue(QStringLiteral("AgencyFull"), header.AgencyFull);
        row.SetFieldValue(QStringLiteral("PreparedBy"), header.PreparedBy);
        row.SetFieldValue(QStringLiteral("Telephone"), header.Telephone);
        row.Post();
    } catch (...) {
        row.Cancel();
        throw;
    }
    row.Close();
}

QString TdtmUCR::CreateReportHeader(const TUcrHeaderChoices& choices, TUcrHeader* created,
                                    const QDateTime& now) {
    // When the caller already has a transaction open, it is joined: no commit, refresh or
    // selection happens here, and InsertReportHeader takes the lock.
    const bool ownTransaction = !FdbUCR->InTransaction();
    std::optional<TQmTransaction> transaction;
    if (ownTransaction) {
        transaction.emplace(*FdbUCR);
        // Before anything of the store is read (see InsertReportHeader).
        FdbUCR->LockUntilTransactionEnds(QStringLiteral("UCR"), kReportNumberLockKey);
    }
    TUcrHeader header = NewReportHeader(choices, now);
    InsertReportHeader(header);
    if (transaction) {
        // The list is refreshed only after the commit, so the reread includes the new row, which
        // is then selected by its number.
        transaction->Commit();
        RefreshReports();
        SelectReport(ReportRow(header.UcrReportNo));
    }
    // Created receives the header as inserted, with its final number and time.
    if (created) *created = header;
    return header.UcrReportNo;
}

// Deletion --------------------------------------------------------------------------

int TdtmUCR::DeleteReportRows(const QString& reportNo,
                              const std::function<void(const QString&)>& onStep) {
    // Detail rows are deleted first and the header row last; each step's text is passed to OnStep
    // before the step runs.
    const std::pair<TQmMSQuery*, const char*> steps[] = {
        {FqryDeleteUCROffense, "Deleting UCR Offense Count Info"},
        {FqryDeleteUCRProperty, "Deleting UCR Property Total Info"},
        {FqryDeleteUCRVehicle, "Deleting UCR Vehicle Count Info"},
        {FqryDeleteUCRError, "Deleting UCR Error Info"},
        {FqryDeleteUCRVal, "Deleting UCR Validation Info"},
        {FqryDeleteUCRArson, "Deleting UCR Arson Info"},
        {FqryDeleteUCRArrest, "Deleting UCR Report Record"}};
    for (const auto& [statement, stepText] : steps) {
        if (onStep) onStep(QLatin1String(stepText));
        statement->ParamByName(kReportNo).Value = reportNo;
        statement->ExecSQL();
    }
    TQmMSQuery& header = OpenReportRow(reportNo);
    // A report without a header row counts as not deleted, even when detail rows were removed
    // above.
    if (header.Eof()) return 0;
    header.Delete();
    // The number of header rows removed decides whether the caller reports true or false.
    const int headers = header.RowsAffected();
    header.Close();
    return headers;
}

bool TdtmUCR::DeleteReport(const QString& reportNo,
                           const std::function<void(const QString& stepText)>& onStep) {
    // An empty number deletes nothing and returns false.
    if (reportNo.isEmpty()) return false;
    // Inside the caller's transaction the rows are deleted without a commit or a refresh; the
    // caller does both.
    if (FdbUCR->InTransaction()) return DeleteReportRows(reportNo, onStep) > 0;
    bool deleted = false;
    {
        // The transaction's scope ends before the list is refreshed, so the reread sees the
        // committed deletion.
        TQmTransaction transaction(*FdbUCR);
        deleted = DeleteReportRows(reportNo, onStep) > 0;
        transaction.Commit();
    }
    RefreshReports();
    return deleted;
}

void TdtmUCR::RefreshReports() {
    // The current number is kept across the reopen. If that report is gone, the first row is
    // taken. An empty list still scopes the details again, to no report.
    const QString current = CurrentReportNo();
    FtblUCR->Close();
    FtblUCR->Open();
    int row = current.isEmpty() ? -1 : ReportRow(current);
    if (row < 0) row = 0;
    if (!SelectReport(row)) tblUCRAfterScroll();
}
