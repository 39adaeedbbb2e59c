/*
 * Selects one pass's offenses into a temporary table, then reads each one back as a TOffenseRecord
 * with its charges and, on request, its persons, property and vehicles. Select builds the WHERE
 * condition and parameters from a TOffenseSelection and fills the table in one INSERT … SELECT.
 * Read loads the configuration code tables once and opens an offense stream and one stream per
 * detail. All streams are ordered by the same offense key, and the detail readers take their rows
 * while the key matches the current offense. After the streams are read, Read ends the read, which
 * drops the table, so each Read needs a Select before it.
 */
#include "offense_summary/OffenseRecordReader.h"

#include <algorithm>

#include "data_access/QmErrors.h"
#include "data_access/QmMSAccess.h"
#include "data_access/QmRowReader.h"
#include "data_access/QmSQLDatabase.h"
#include "ucr_data/dmUCR.h"

namespace {

// The temporary table of a pass's selected offenses: the selected number
// as the dialect keys it, whether the offense was cleared in the period,
// whether its report date is not a date, and the offense's own columns that
// the counting reads.
const QString kSelected = QStringLiteral("SelectedOffense");

// The first two columns are computed by the INSERT, and the rest are copied from Offense by name.
// ReadOffense reads them by position: OffenseNo is 1, the weapons are 18–21, ClearedInPeriod is 22
// and RepDateUnreadable is 23. Inserting a column here shifts those indices.
const QList<TQmColumnDecl>& SelectedColumns() {
    static const QList<TQmColumnDecl> columns = {
        {QStringLiteral("ClearedInPeriod"), QStringLiteral("int")},
        {QStringLiteral("RepDateUnreadable"), QStringLiteral("int")},
        {QStringLiteral("OffenseNo"), QStringLiteral("varchar(15)")},
        {QStringLiteral("Rep_Date"), QStringLiteral("date")},
        {QStringLiteral("Rep_Time"), QStringLiteral("varchar(5)")},
        {QStringLiteral("ClearDate"), QStringLiteral("date")},
        {QStringLiteral("ClearanceType"), QStringLiteral("varchar(10)")},
        {QStringLiteral("LCleared"), QStringLiteral("smallint")},
        {QStringLiteral("NumOfClearances"), QStringLiteral("int")},
        {QStringLiteral("Clear_AJ"), QStringLiteral("varchar(1)")},
        {QStringLiteral("LocationType"), QStringLiteral("varchar(10)")},
        {QStringLiteral("LocationStatus"), QStringLiteral("varchar(10)")},
        {QStringLiteral("LocationCategory"), QStringLiteral("varchar(10)")},
        {QStringLiteral("LightingCond"), QStringLiteral("varchar(10)")},
        {QStringLiteral("EntryM_01"), QStringLiteral("smallint")},
        {QStringLiteral("EntryM_02"), QStringLiteral("smallint")},
        {QStringLiteral("EntryM_04"), QStringLiteral("smallint")},
        {QStringLiteral("OC_NoPrim"), QStringLiteral("int")},
        {QStringLiteral("OffDesc"), QStringLiteral("varchar(100)")},
        {QStringLiteral("Weapon_01"), QStringLiteral("smallint")},
        {QStringLiteral("Weapon_02"), QStringLiteral("smallint")},
        {QStringLiteral("Weapon_03"), QStringLiteral("smallint")},
        {QStringLiteral("Weapon_04"), QStringLiteral("smallint")}};
    return columns;
}

// The offense's own columns of the selected table (all but the first two),
// each after Prefix.
QString OffenseColumns(const QString& prefix) {
    QStringList names;
    // Mid(2) skips the two computed columns, which have no Offense column of the same name.
    for (const TQmColumnDecl& column : SelectedColumns().mid(2)) names << prefix + column.Name;
    return names.join(QStringLiteral(", "));
}

QString SelectStatement(const TQmSqlDialect& dialect, const QString& condition) {
    // ClearedInPeriod uses the same :DateFrom and :DateTo as the condition, so it is 1 only when
    // ClearDate falls in the pass's period. The condition is appended after WHERE, so its
    // parameters must all come from Parameters().
    return QStringLiteral(
               "INSERT INTO SelectedOffense (OffenseKey, ClearedInPeriod, RepDateUnreadable, ") +
           OffenseColumns({}) + QStringLiteral(") SELECT ") +
           dialect.TextKey(QStringLiteral("Offense.OffenseNo")) +
           QStringLiteral(
               ", CASE WHEN Offense.ClearDate >= :DateFrom AND Offense.ClearDate <= :DateTo "
               "THEN 1 ELSE 0 END, CASE WHEN ") +
           dialect.NotADate(QStringLiteral("Offense.Rep_Date")) +
           QStringLiteral(" THEN 1 ELSE 0 END, ") + OffenseColumns(QStringLiteral("Offense.")) +
           QStringLiteral(" FROM Offense WHERE ") + condition;
}

// "SelectColumns FROM SelectedOffense AS S JOIN Table AS Alias ON ... ORDER BY
// key of Alias.OffenseNo, Alias.UNIQUEKEY": the detail rows of the selected
// offenses in the order the reader merges them, the selected number first.
// The key of the detail's own number equals the selected one; ordering by it
// lets SQLite read the detail table's (OffenseNo, UNIQUEKEY) index in order
// instead of sorting the joined rows.
QString OfSelectedOffenses(const TQmSqlDialect& dialect, const QString& columns, const char* table,
                           const char* alias) {
    const QString a = QLatin1String(alias);
    const QString detailKey = dialect.TextKey(a + QStringLiteral(".OffenseNo"));
    // The inner join drops detail rows of unselected offenses. A selected offense with no detail
    // rows simply has none in that stream.
    return QStringLiteral("SELECT S.OffenseKey, ") + columns +
           QStringLiteral(" FROM SelectedOffense AS S JOIN %1 AS %2 ON S.OffenseKey = ")
               .arg(QLatin1String(table), a) +
           detailKey + QStringLiteral(" ORDER BY ") + detailKey +
           QStringLiteral(", %1.UNIQUEKEY").arg(a);
}

// The offenses themselves come from the selection, in the order of its key.
QString OffensesStatement(const TQmSqlDialect&) {
    // The key is column 0, the offense columns are 1–21 and the two computed flags are 22 and 23,
    // matching ReadOffense.
    return QStringLiteral("SELECT OffenseKey, ") + OffenseColumns({}) +
           QStringLiteral(
               ", ClearedInPeriod, RepDateUnreadable FROM SelectedOffense ORDER BY OffenseKey");
}

QString ChargesStatement(const TQmSqlDialect& d) {
    // ReadCharges reads these by position: GOC is 1, HC 2, UCRType 3, FSN 4, counts 5 and DV 6.
    return OfSelectedOffenses(d, QStringLiteral("C.GOC, C.HC, C.UCRType, C.FSN, C.counts, C.DV"),
                              "OFF_AFSS", "C");
}

QString PersonsStatement(const TQmSqlDialect& d) {
    // ReadPersons reads code, vicstat and VicRelToOff as columns 1–3.
    return OfSelectedOffenses(d, QStringLiteral("Per.code, Per.vicstat, Per.VicRelToOff"),
                              "OFF_Per", "Per");
}

QString PropertyStatement(const TQmSqlDialect& d) {
    // ReadProperty reads UniqueKey as 1 through FK_PropertyType as 6, in this order.
    return OfSelectedOffenses(d,
                              QStringLiteral("Prp.UniqueKey, Prp.Value, Prp.Code, Prp.Recovered, "
                                             "Prp.ValRecover, Prp.FK_PropertyType"),
                              "OFF_Prp", "Prp");
}

// ReadVehicles reads these as columns 1–7, with the property type last at 7.
QString VehiclesStatement(const TQmSqlDialect& d) {
    return OfSelectedOffenses(
        d,
        QStringLiteral(
            "Veh.UniqueKey, Veh.Value, Veh.Code2, Veh.Recvrdcode, Veh.Recovered, Veh.ValRecover, "
            "Veh.FK_PropertyType"),
        "OFF_Veh", "Veh");
}

// A stream of rows of the selected offenses, the selected number first.
class TRowStream {
public:
    TRowStream(TQmSQLDatabase& db, const QString& name, const QString& select)
        : FRows(TQmRowReader::Open(db, name, select, TOffenseRecordReader::kFetchRows)) {}

    bool Eof() const { return FRows->Eof(); }
    void Next() { FRows->Next(); }
    QString Text(int column) const { return FRows->Text(column); }
    bool Flag(int column) const { return FRows->Flag(column); }
    QVariant Raw(int column) const { return FRows->Raw(column); }
    int Integer(int column) const { return FRows->Integer(column); }
    QDate Date(int column) const { return FRows->Date(column); }
    // The key is compared as raw bytes of column 0, not as converted text, so every stream must
    // give identical bytes for one offense.
    QByteArray Key() const { return FRows->Bytes(0); }

    // Whether the current row belongs to the selected offense Key (column 0
    // of every statement, the same bytes in every stream).
    bool At(const QByteArray& key) const { return !Eof() && FRows->Bytes(0) == key; }

private:
    std::unique_ptr<TQmRowReader> FRows;
};

// Only the offense columns are set here, and the caller clears the details first. NumOfClearances
// and OC_NoPrim stay raw variants, converted later (e.g. CountBurglary's WholeNumber).
void ReadOffense(const TRowStream& s, TOffenseRecord& r) {
    r.OffenseNo = s.Text(1);
    r.RepDate = s.Date(2);
    r.RepTime = s.Text(3);
    r.ClearDate = s.Date(4);
    r.ClearanceType = s.Text(5);
    r.LCleared = s.Flag(6);
    r.NumOfClearances = s.Raw(7);
    r.ClearAJ = s.Text(8);
    r.LocationType = s.Text(9);
    r.LocationStatus = s.Text(10);
    r.LocationCategory = s.Text(11);
    r.LightingCond = s.Text(12);
    r.EntryM_01 = s.Flag(13);
    r.EntryM_02 = s.Flag(14);
    r.EntryM_04 = s.Flag(15);
    r.OC_NoPrim = s.Raw(16);
    r.OffDesc = s.Text(17);
    for (int i = 0; i < 4; ++i) r.Weapon[i] = s.Flag(18 + i);
    r.ClearedInPeriod = s.Flag(22);
    r.RepDateUnreadable = s.Flag(23);
}

using TDetailReader = void (*)(TRowStream&, const QByteArray& key, const TOffenseCodeTables&,
                               TOffenseRecord&);

// A charge per UCR offense code of its UCR type, as a join to the choices would give.
void ReadCharges(TRowStream& s, const QByteArray& key, const TOffenseCodeTables& tables,
                 TOffenseRecord& r) {
    // A UCR type that is null, not a number or absent from Hierarchy gives one charge with a null
    // hierarchy. A type with two hierarchy entries gives two charges from the same row.
    static const std::vector<QVariant> kNone{QVariant()};
    // Rows are taken while their key equals the current offense. A row whose key never matches
    // stays current for good, so the stream yields nothing more and ReadStreams reports it as left
    // over.
    for (; s.At(key); s.Next()) {
        const QVariant ucrType = s.Raw(3);
        bool isNumber = false;
        const qint64 type = ucrType.toLongLong(&isNumber);
        const auto it = isNumber && !ucrType.isNull() ? tables.Hierarchy.constFind(type)
                                                      : tables.Hierarchy.cend();
        for (const QVariant& hierarchy : it == tables.Hierarchy.cend() ? kNone : *it) {
            r.Charges.push_back(
                {s.Text(1), s.Flag(2), ucrType, hierarchy, s.Text(4), s.Raw(5), s.Flag(6)});
        }
    }
}

void ReadPersons(TRowStream& s, const QByteArray& key, const TOffenseCodeTables&,
                 TOffenseRecord& r) {
    for (; s.At(key); s.Next()) r.Persons.push_back({s.Text(1), s.Text(2), s.Text(3)});
}

// The Florida types of a local property type; one unmapped type when it has none.
const std::vector<TOffenseCodeTables::TMappedType>& MappedTypes(const TOffenseCodeTables& tables,
                                                                const QString& localType) {
    // The single default entry lets an unmapped property type still give one item, with
    // TMappedType's default code and flags.
    static const std::vector<TOffenseCodeTables::TMappedType> kUnmapped{{}};
    // Load stores the keys uppercased, so the property type matches regardless of case.
    const auto it = tables.PropertyTypes.constFind(localType.toUpper());
    return it == tables.PropertyTypes.cend() ? kUnmapped : *it;
}

// An item per distinct reporting code of its property type.
void ReadProperty(TRowStream& s, const QByteArray& key, const TOffenseCodeTables& tables,
                  TOffenseRecord& r) {
    for (; s.At(key); s.Next()) {
        const QString localType = s.Text(6);
        // Load merges mappings with the same reporting code. A local type mapped to two distinct
        // codes gives two items sharing UniqueKey and Value.
        for (const TOffenseCodeTables::TMappedType& mapped : MappedTypes(tables, localType)) {
            TOffenseProperty p;
            p.UniqueKey = s.Text(1);
            p.ReportingCode = mapped.ReportingCode;
            p.Value = s.Raw(2);
            p.Code = s.Text(3);
            p.Recovered = s.Flag(4);
            p.ValRecover = s.Raw(5);
            // A type with no description gets an empty one, the default of value().
            p.PropertyDescription = tables.Descriptions.value(localType.toUpper());
            p.AutoPart = mapped.AutoPart;
            p.Bicycle = mapped.Bicycle;
            r.Property.push_back(std::move(p));
        }
    }
}

void ReadVehicles(TRowStream& s, const QByteArray& key, const TOffenseCodeTables& tables,
                  TOffenseRecord& r) {
    for (; s.At(key); s.Next()) {
        // Vehicles use the same mapping, but only the reporting code is taken; the auto-part and
        // bicycle flags are not copied.
        for (const TOffenseCodeTables::TMappedType& mapped : MappedTypes(tables, s.Text(7))) {
            TOffenseVehicle v;
            v.UniqueKey = s.Text(1);
            v.ReportingCode = mapped.ReportingCode;
            v.Value = s.Raw(2);
            v.Code2 = s.Text(3);
            v.RecvrdCode = s.Text(4);
            v.Recovered = s.Flag(5);
            v.ValRecover = s.Raw(6);
            r.Vehicles.push_back(std::move(v));
        }
    }
}

// Opens Sql on Db with Params and calls OnRow for every row.
template <typename OnRow>
void ForEachRow(TQmSQLDatabase& db, const QString& sql, const QVariantMap& params, OnRow onRow) {
    // The query is read-only and one-directional. Every parameter is bound by name before Open,
    // and OnRow gets each row once, in query order.
    TQmMSQuery query;
    query.SetConnection(&db);
    query.SetReadOnly(true);
    query.SetUniDirectional(true);
    query.SetSQL(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        query.ParamByName(it.key()).Value = it.value();
    for (query.Open(); !query.Eof(); query.Next()) onRow(query);
}

}  // namespace

// --- TOffenseSelection -------------------------------------------------------

QStringList TOffenseRecordReader::DetailStatements(const TQmSqlDialect& dialect) {
    // All four detail statements are returned whatever parts a read later asks for.
    return {ChargesStatement(dialect), PersonsStatement(dialect), PropertyStatement(dialect),
            VehiclesStatement(dialect)};
}

TOffenseSelection TOffenseSelection::FromChoices(const TUcrHeaderChoices& choices,
                                                 EOffenseDate date) {
    // PrimaryArea becomes Zone and SubArea becomes District. NotReportedInPeriod keeps its
    // default.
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

QString TOffenseSelection::Condition(const TQmSqlDialect& dialect) const {
    const QString dateColumn = Date == EOffenseDate::ReportDate
                                   ? QStringLiteral("Offense.Rep_Date")
                                   : QStringLiteral("Offense.ClearDate");
    // The report-date pass gives "… AND (Offense.Rep_Date >= :DateFrom AND Offense.Rep_Date <=
    // :DateTo OR <not a date>)". The clearance pass closes the bracket after the range and adds
    // "AND NOT <not a date>". The bracket opened before the range is closed by either branch.
    const QString unreadable = dialect.NotADate(QStringLiteral("Offense.Rep_Date"));
    // The charge test joins on the text key: a hashed semi-join on PostgreSQL.
    QString condition =
        QStringLiteral("EXISTS (SELECT 1 FROM OFF_AFSS AS AFSS WHERE ") +
        dialect.TextKey(QStringLiteral("AFSS.OffenseNo")) + QStringLiteral(" = ") +
        dialect.TextKey(QStringLiteral("Offense.OffenseNo")) +
        QStringLiteral(" AND AFSS.FSN IS NOT NULL) AND ") +
        dialect.Like(QStringLiteral("Offense.OffenseNo"), QStringLiteral(":Agency")) +
        QStringLiteral(" AND (") + dateColumn + QStringLiteral(" >= :DateFrom AND ") + dateColumn +
        QStringLiteral(" <= :DateTo");
    // An offense whose report date is not a date belongs to no period: the
    // report-date pass reads it in every period, the clearance pass never.
    if (Date == EOffenseDate::ReportDate) {
        condition += QStringLiteral(" OR ") + unreadable + QStringLiteral(")");
    } else {
        condition += QStringLiteral(") AND NOT ") + unreadable;
    }
    // Each filter here is added only when its value is set. Parameters() binds the same name under
    // the same test, so the two must change together.
    if (!County.isEmpty()) condition += QStringLiteral(" AND Offense.OC_County = :County");
    if (!Zone.isEmpty()) condition += QStringLiteral(" AND Offense.OC_Zone = :Zone");
    if (!District.isEmpty()) condition += QStringLiteral(" AND Offense.OC_DistGrd = :District");
    // This keeps only offenses whose report date is missing or outside the period. It reuses the
    // period's parameters and adds none.
    if (NotReportedInPeriod) {
        condition += QStringLiteral(
            " AND (Offense.Rep_Date IS NULL OR Offense.Rep_Date < :DateFrom OR Offense.Rep_Date > "
            ":DateTo)");
    }
    return condition;
}

QVariantMap TOffenseSelection::Parameters() const {
    // The % after the agency makes the LIKE a prefix match, so agency "AB" selects offense numbers
    // starting with "AB".
    QVariantMap params{{QStringLiteral("Agency"), QString(Agency + u'%')},
                       {QStringLiteral("DateFrom"), DateFrom},
                       {QStringLiteral("DateTo"), DateTo}};
    if (!County.isEmpty()) params.insert(QStringLiteral("County"), County);
    if (!Zone.isEmpty()) params.insert(QStringLiteral("Zone"), Zone);
    if (!District.isEmpty()) params.insert(QStringLiteral("District"), District);
    return params;
}

// --- TOffenseCodeTables ------------------------------------------------------

TOffenseCodeTables TOffenseCodeTables::Load(TQmSQLDatabase& cfg) {
    // Hierarchy keeps every Hiearchy value of a CodeID in row order, duplicates included.
    // ReadCharges makes one charge per value.
    TOffenseCodeTables tables;
    ForEachRow(cfg,
               QStringLiteral("SELECT CodeID, Hiearchy FROM CfgUcrNibrsChoices "
                              "WHERE CodeID IS NOT NULL"),
               {}, [&](const TQmMSQuery& q) {
                   tables.Hierarchy[q.Fields(0).AsLargeInt()].push_back(q.Fields(1).Value());
               });
    const QString autoParts = TdtmUCR::AutoPartsPropertyType();
    const QString bicycle = TdtmUCR::BicyclePropertyType();
    ForEachRow(
        cfg,
        QStringLiteral("SELECT MAP.FK_PropertyType, MAP.FK_UCRPropertyType, "
                       "CAST(COALESCE(UPT.ReportingCode, 0) AS int) AS ReportingCode "
                       "FROM CfgUCRPropertyTypeMap AS MAP "
                       "LEFT OUTER JOIN CfgUCRPropertyType AS UPT "
                       "ON MAP.FK_UCRPropertyType = UPT.UniqueKey "
                       "WHERE MAP.FK_UCRSystem = :System AND MAP.FK_PropertyType IS NOT NULL "
                       "ORDER BY MAP.UniqueKey"),
        {{QStringLiteral("System"), TdtmUCR::FloridaUcrSystem()}}, [&](const TQmMSQuery& q) {
            // Mappings are kept per uppercased local type in map order. A reporting code already
            // present for that type is merged, with its flags ORed. Two rows mapping one type to
            // code 7, one of them the auto-parts UCR type, give one entry with AutoPart set.
            // COALESCE makes the code 0 when no UCR type joins.
            std::vector<TMappedType>& types =
                tables.PropertyTypes[q.Fields(0).AsString().toUpper()];
            const QString ucrType = q.Fields(1).AsString();
            const int code = q.Fields(2).AsInteger();
            auto same = std::find_if(types.begin(), types.end(),
                                     [&](const TMappedType& t) { return t.ReportingCode == code; });
            if (same == types.end()) same = types.insert(types.end(), TMappedType{code});
            same->AutoPart |= ucrType == autoParts;
            same->Bicycle |= ucrType == bicycle;
        });
    ForEachRow(cfg, QStringLiteral("SELECT UniqueKey, Description FROM CfgPropertyType"), {},
               [&](const TQmMSQuery& q) {
                   const QString key = q.Fields(0).AsString().toUpper();
                   // For keys that differ only in case, the first row returned keeps its
                   // description.
                   if (!tables.Descriptions.contains(key))
                       tables.Descriptions.insert(key, q.Fields(1).AsString());
               });
    return tables;
}

// --- TOffenseRecordReader ----------------------------------------------------

TOffenseRecordReader::TOffenseRecordReader(TQmSQLDatabase& offense, TQmSQLDatabase& cfg)
    : FOffense(offense), FCfg(cfg) {}

TOffenseRecordReader::~TOffenseRecordReader() = default;

// Rolling the read back also drops the table of the selection.
void TOffenseRecordReader::EndRead() { FRead.reset(); }

int TOffenseRecordReader::Select(const TOffenseSelection& selection) {
    // Any earlier read is ended first, dropping its table, before the new table is created with
    // OffenseKey as a 15-wide key. The count returned is whatever ExecSQL gives for the INSERT.
    EndRead();
    FRead = BeginBulkRead(FOffense, kSelected, QStringLiteral("OffenseKey"), 15, SelectedColumns());
    const TQmSqlDialect& dialect = FOffense.Dialect();
    return FOffense.ExecSQL(SelectStatement(dialect, selection.Condition(dialect)),
                            selection.Parameters());
}

void TOffenseRecordReader::Read(const TOffenseReadParts& parts,
                                const std::function<bool(const TOffenseRecord&)>& onRecord) {
    // Read ends the read when it finishes, so a second Read without a new Select throws here.
    if (!FRead) throw EQmError(QStringLiteral("No offenses are selected."));
    // The code tables are loaded on the first Read and kept for every later one.
    if (!FCodeTables) FCodeTables = TOffenseCodeTables::Load(FCfg);
    const QString leftOver = ReadStreams(parts, onRecord);
    // The table is dropped before the leftover error is thrown, so the next pass must select
    // again.
    EndRead();
    if (!leftOver.isEmpty()) {
        throw EQmError(
            QStringLiteral("The offense records could not be read in one order (offense %1). "
                           "Run the report again.")
                .arg(leftOver));
    }
}

QString TOffenseRecordReader::ReadStreams(
    const TOffenseReadParts& parts, const std::function<bool(const TOffenseRecord&)>& onRecord) {
    const TQmSqlDialect& d = FOffense.Dialect();
    struct TDetail {
        std::unique_ptr<TRowStream> Stream;
        TDetailReader Read;
    };
    // Every stream is opened before the first is read.
    TRowStream offenses(FOffense, QStringLiteral("OffenseStream"), OffensesStatement(d));
    // Charges are always read. Persons, property and vehicles are read only when Parts asks for
    // them; the others stay empty in the record.
    std::vector<TDetail> details;
    const auto add = [&](const char* name, QString (*statement)(const TQmSqlDialect&),
                         TDetailReader read) {
        details.push_back(
            {std::make_unique<TRowStream>(FOffense, QLatin1String(name), statement(d)), read});
    };
    add("ChargeStream", ChargesStatement, ReadCharges);
    if (parts.Persons) add("PersonStream", PersonsStatement, ReadPersons);
    if (parts.Property) add("PropertyStream", PropertyStatement, ReadProperty);
    if (parts.Vehicles) add("VehicleStream", VehiclesStatement, ReadVehicles);

    TOffenseRecord record;
    for (; !offenses.Eof(); offenses.Next()) {
        // One record object is reused for every offense. Whatever onRecord keeps by reference
        // changes with the next offense.
        record.ClearDetails();
        ReadOffense(offenses, record);
        const QByteArray key = offenses.Key();
        // Each detail reader takes this offense's rows in stream order and leaves the stream at
        // the next offense's first row.
        for (TDetail& detail : details) detail.Read(*detail.Stream, key, *FCodeTables, record);
        // When onRecord returns false, reading stops and the leftover check below is skipped.
        if (!onRecord(record)) return {};
    }
    // Every detail row belongs to a selected offense, and all streams share
    // one order; a row left over means they disagree on it.
    for (const TDetail& detail : details) {
        // The first leftover row's key text is the offense named in Read's error.
        if (!detail.Stream->Eof()) return detail.Stream->Text(0);
    }
    return {};
}
