#include "offense_summary/OffenseRecordReader.h"

#include "data_access/QmErrors.h"
#include "data_access/QmMSAccess.h"
#include "data_access/QmSQLDatabase.h"
#include "ucr_data/dmUCR.h"

namespace {

// The offenses with their charges, for a selection condition to follow.
const QString kOffensesWithChargesWhere = QStringLiteral(
    " FROM Offense LEFT OUTER JOIN OFF_AFSS AS AFSS ON Offense.OffenseNo = AFSS.OffenseNo WHERE ");

// "SelectFrom WHERE Alias.OffenseNo IN (the offenses Condition selects)
// ORDER BY Alias.OffenseNo[, Alias.UNIQUEKEY]": the rows of the selected
// offenses in the order the reader merges them.
QString OfSelectedOffenses(const QString& selectFrom, const char* alias, const QString& condition,
                           bool detailRows = true) {
    const QString a = QLatin1String(alias);
    return selectFrom + QStringLiteral(" WHERE %1.OffenseNo IN (SELECT Offense.OffenseNo").arg(a) +
           kOffensesWithChargesWhere + condition + QStringLiteral(") ORDER BY %1.OffenseNo").arg(a) +
           (detailRows ? QStringLiteral(", %1.UNIQUEKEY").arg(a) : QString());
}

QString OffensesStatement(const QString& condition) {
    return OfSelectedOffenses(
        QStringLiteral(
            "SELECT Offense.OffenseNo, Offense.Rep_Date, Offense.Rep_Time, Offense.ClearDate, "
            "Offense.ClearanceType, Offense.LCleared, Offense.NumOfClearances, "
            "Offense.Clear_AJ, Offense.LocationType, Offense.LocationStatus, "
            "Offense.LocationCategory, Offense.LightingCond, Offense.EntryM_01, "
            "Offense.EntryM_02, Offense.EntryM_04, Offense.OC_NoPrim, Offense.OffDesc, "
            "Offense.Weapon_01, Offense.Weapon_02, Offense.Weapon_03, Offense.Weapon_04, "
            "CASE WHEN Offense.ClearDate >= :DateFrom AND Offense.ClearDate <= :DateTo "
            "THEN 1 ELSE 0 END AS ClearedInPeriod FROM Offense"),
        "Offense", condition, false);
}

QString ChargesStatement(const QString& condition) {
    return OfSelectedOffenses(
        QStringLiteral("SELECT C.OffenseNo, C.GOC, C.HC, C.UCRType, Ch.Hiearchy, C.FSN, C.counts, C.DV "
                       "FROM OFF_AFSS AS C LEFT OUTER JOIN CFG..CfgUcrNibrsChoices AS Ch "
                       "(readuncommitted) ON C.UCRType = Ch.CodeID"),
        "C", condition);
}

QString PersonsStatement(const QString& condition) {
    return OfSelectedOffenses(QStringLiteral("SELECT Per.OffenseNo, Per.code, Per.vicstat, "
                                             "Per.VicRelToOff FROM OFF_Per AS Per"),
                              "Per", condition);
}

QString PropertyStatement(const QString& condition) {
    return OfSelectedOffenses(
        QStringLiteral("SELECT Prp.OffenseNo, Prp.UniqueKey, Prp.Value, Prp.Code, Prp.Recovered, "
                       "Prp.ValRecover, CAST(ISNULL(UPT.ReportingCode, 0) AS int) AS ReportingCode, "
                       "Cpt.Description AS PropertyDescription, MAP.FK_UCRPropertyType "
                       "FROM OFF_Prp AS Prp") +
            TdtmUCR::UcrPropertyTypeJoins("Prp"),
        "Prp", condition);
}

QString VehiclesStatement(const QString& condition) {
    return OfSelectedOffenses(
        QStringLiteral("SELECT Veh.OffenseNo, Veh.UniqueKey, Veh.Value, Veh.Code2, Veh.Recvrdcode, "
                       "Veh.Recovered, Veh.ValRecover, CAST(ISNULL(UPT.ReportingCode, 0) AS int) "
                       "AS ReportingCode FROM OFF_Veh AS Veh") +
            TdtmUCR::UcrPropertyTypeJoins("Veh"),
        "Veh", condition);
}

// Offense numbers compare as the store compares them: without regard to case.
bool SameOffense(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// One statement read front to back on its own connection.
class TRowStream {
public:
    TRowStream(std::unique_ptr<TQmSQLDatabase> db, const QString& sql, const QVariantMap& params)
        : FDb(std::move(db)) {
        FQuery.SetConnection(FDb.get());
        FQuery.SetUniDirectional(true);
        FQuery.SetReadOnly(true);
        FQuery.SetSQL(sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            FQuery.ParamByName(it.key()).Value = it.value();
        FQuery.Open();
    }
    ~TRowStream() { FQuery.Close(); }

    bool Eof() const { return FQuery.Eof(); }
    void Next() { FQuery.Next(); }
    QString Text(int column) const { return FQuery.Fields(column).AsString(); }
    bool Flag(int column) const { return FQuery.Fields(column).AsBoolean(); }
    QVariant Raw(int column) const { return FQuery.Fields(column).Value(); }
    int Integer(int column) const { return FQuery.Fields(column).AsInteger(); }
    QDate Date(int column) const { return FQuery.Fields(column).AsDate(); }
    qint64 Statements() const { return FDb->StatementsExecuted(); }

    // Whether the current row belongs to OffenseNo (column 0 of every detail statement).
    bool At(const QString& offenseNo) const { return !Eof() && SameOffense(Text(0), offenseNo); }

private:
    std::unique_ptr<TQmSQLDatabase> FDb;
    TQmMSQuery FQuery;
};

void ReadOffense(const TRowStream& s, TOffenseRecord& r) {
    r.OffenseNo = s.Text(0);
    r.RepDate = s.Date(1);
    r.RepTime = s.Text(2);
    r.ClearDate = s.Date(3);
    r.ClearanceType = s.Text(4);
    r.LCleared = s.Flag(5);
    r.NumOfClearances = s.Raw(6);
    r.ClearAJ = s.Text(7);
    r.LocationType = s.Text(8);
    r.LocationStatus = s.Text(9);
    r.LocationCategory = s.Text(10);
    r.LightingCond = s.Text(11);
    r.EntryM_01 = s.Flag(12);
    r.EntryM_02 = s.Flag(13);
    r.EntryM_04 = s.Flag(14);
    r.OC_NoPrim = s.Raw(15);
    r.OffDesc = s.Text(16);
    for (int i = 0; i < 4; ++i) r.Weapon[i] = s.Flag(17 + i);
    r.ClearedInPeriod = s.Flag(21);
}

void ReadCharges(TRowStream& s, TOffenseRecord& r) {
    for (; s.At(r.OffenseNo); s.Next()) {
        r.Charges.push_back({s.Text(1), s.Flag(2), s.Raw(3), s.Raw(4), s.Text(5), s.Raw(6), s.Flag(7)});
    }
}

void ReadPersons(TRowStream& s, TOffenseRecord& r) {
    for (; s.At(r.OffenseNo); s.Next()) r.Persons.push_back({s.Text(1), s.Text(2), s.Text(3)});
}

// A property type mapped twice in the Florida system gives one row per
// distinct reporting code, as a DISTINCT selection of the item would.
void ReadProperty(TRowStream& s, TOffenseRecord& r) {
    const QString autoParts = TdtmUCR::AutoPartsPropertyType();
    const QString bicycle = TdtmUCR::BicyclePropertyType();
    for (; s.At(r.OffenseNo); s.Next()) {
        TOffenseProperty p;
        p.UniqueKey = s.Text(1);
        p.ReportingCode = s.Integer(6);
        const QString ucrType = s.Text(8);
        if (!r.Property.empty() && r.Property.back().UniqueKey == p.UniqueKey &&
            r.Property.back().ReportingCode == p.ReportingCode) {
            r.Property.back().AutoPart |= ucrType == autoParts;
            r.Property.back().Bicycle |= ucrType == bicycle;
            continue;
        }
        p.Value = s.Raw(2);
        p.Code = s.Text(3);
        p.Recovered = s.Flag(4);
        p.ValRecover = s.Raw(5);
        p.PropertyDescription = s.Text(7);
        p.AutoPart = ucrType == autoParts;
        p.Bicycle = ucrType == bicycle;
        r.Property.push_back(std::move(p));
    }
}

void ReadVehicles(TRowStream& s, TOffenseRecord& r) {
    for (; s.At(r.OffenseNo); s.Next()) {
        TOffenseVehicle v;
        v.UniqueKey = s.Text(1);
        v.ReportingCode = s.Integer(7);
        if (!r.Vehicles.empty() && r.Vehicles.back().UniqueKey == v.UniqueKey &&
            r.Vehicles.back().ReportingCode == v.ReportingCode) {
            continue;
        }
        v.Value = s.Raw(2);
        v.Code2 = s.Text(3);
        v.RecvrdCode = s.Text(4);
        v.Recovered = s.Flag(5);
        v.ValRecover = s.Raw(6);
        r.Vehicles.push_back(std::move(v));
    }
}

}  // namespace

// --- TOffenseSelection -------------------------------------------------------

TOffenseSelection TOffenseSelection::FromChoices(const TUcrHeaderChoices& choices, EOffenseDate date) {
    TOffenseSelection s;
    s.Agency = choices.Agency;
    s.DateFrom = choices.DateFrom;
    s.DateTo = choices.DateTo;
    s.County = choices.County;
    s.Zone = choices.PrimaryArea;
    s.District = choices.SubArea;
    s.Date = date;
    return s;
}

QString TOffenseSelection::Condition() const {
    const QString dateColumn = Date == EOffenseDate::ReportDate ? QStringLiteral("Offense.Rep_Date")
                                                                : QStringLiteral("Offense.ClearDate");
    QString condition = QStringLiteral("AFSS.FSN IS NOT NULL AND Offense.OffenseNo LIKE :Agency AND ") +
                        dateColumn + QStringLiteral(" >= :DateFrom AND ") + dateColumn +
                        QStringLiteral(" <= :DateTo");
    if (!County.isEmpty()) condition += QStringLiteral(" AND Offense.OC_County = :County");
    if (!Zone.isEmpty()) condition += QStringLiteral(" AND Offense.OC_Zone = :Zone");
    if (!District.isEmpty()) condition += QStringLiteral(" AND Offense.OC_DistGrd = :District");
    if (NotReportedInPeriod) {
        condition += QStringLiteral(
            " AND (Offense.Rep_Date IS NULL OR Offense.Rep_Date < :DateFrom OR Offense.Rep_Date > :DateTo)");
    }
    return condition;
}

QVariantMap TOffenseSelection::Parameters() const {
    QVariantMap params{{QStringLiteral("Agency"), QString(Agency + u'%')},
                       {QStringLiteral("DateFrom"), DateFrom},
                       {QStringLiteral("DateTo"), DateTo}};
    if (!County.isEmpty()) params.insert(QStringLiteral("County"), County);
    if (!Zone.isEmpty()) params.insert(QStringLiteral("Zone"), Zone);
    if (!District.isEmpty()) params.insert(QStringLiteral("District"), District);
    return params;
}

// --- TOffenseRecordReader ----------------------------------------------------

TOffenseRecordReader::TOffenseRecordReader(TQmCustomConfigInfo* config) : FConfig(config) {}

TOffenseRecordReader::~TOffenseRecordReader() = default;

std::unique_ptr<TQmSQLDatabase> TOffenseRecordReader::NewConnection() const {
    auto db = std::make_unique<TQmSQLDatabase>();
    db->SetQmConfigInfo(FConfig);
    db->SetProgramName(QStringLiteral("OFFENSE"));
    return db;
}

int TOffenseRecordReader::CountOffenses(const TOffenseSelection& selection) {
    TRowStream count(NewConnection(),
                     QStringLiteral("SELECT COUNT(DISTINCT Offense.OffenseNo)") + kOffensesWithChargesWhere +
                         selection.Condition(),
                     selection.Parameters());
    const int n = count.Eof() ? 0 : count.Integer(0);
    FStatements += count.Statements();
    return n;
}

void TOffenseRecordReader::Read(const TOffenseSelection& selection, const TOffenseReadParts& parts,
                                const std::function<bool(const TOffenseRecord&)>& onRecord) {
    const QString condition = selection.Condition();
    const QVariantMap params = selection.Parameters();
    using Reader = void (*)(TRowStream&, TOffenseRecord&);
    struct TDetail {
        std::unique_ptr<TRowStream> Stream;
        Reader Read;
    };
    TRowStream offenses(NewConnection(), OffensesStatement(condition), params);
    std::vector<TDetail> details;
    const auto add = [&](QString (*statement)(const QString&), Reader read) {
        details.push_back(
            {std::make_unique<TRowStream>(NewConnection(), statement(condition), params), read});
    };
    add(ChargesStatement, ReadCharges);
    if (parts.Persons) add(PersonsStatement, ReadPersons);
    if (parts.Property) add(PropertyStatement, ReadProperty);
    if (parts.Vehicles) add(VehiclesStatement, ReadVehicles);

    const auto countStatements = [&] {
        FStatements += offenses.Statements();
        for (const TDetail& d : details) FStatements += d.Stream->Statements();
    };
    TOffenseRecord record;
    bool stopped = false;
    for (; !offenses.Eof(); offenses.Next()) {
        record.ClearDetails();
        ReadOffense(offenses, record);
        for (TDetail& d : details) d.Read(*d.Stream, record);
        if (!onRecord(record)) {
            stopped = true;
            break;
        }
    }
    countStatements();
    if (stopped) return;
    // Every detail row belongs to a selected offense, and all streams share
    // one order; a row left over means the records changed during the read.
    for (const TDetail& d : details) {
        if (!d.Stream->Eof()) {
            throw EQmError(QStringLiteral(
                "The offense records changed while they were being read (offense %1). "
                "Run the report again.")
                               .arg(d.Stream->Text(0)));
        }
    }
}
