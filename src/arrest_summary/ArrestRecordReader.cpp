/*
 * Copies the arrests a pass selects, joined to their person rows, into the SelectedArrest table,
 * numbering them in report order as Seq. It then reads two cursors over that table, one for the
 * arrests and one for their charges, and merges them by Seq. Each arrest is handed to a callback
 * together with its charges. TArrestSelection turns the dialog choices into a WHERE condition and
 * binds exactly the named parameters that condition uses. Select must come before Read, and Read
 * ends the read, so each selection can be read only once. Hierarchy codes for the charges come
 * from code tables loaded on the first read that asks for charges.
 */
#include "arrest_summary/ArrestRecordReader.h"

#include "data_access/QmErrors.h"
#include "data_access/QmRowReader.h"
#include "data_access/QmSQLDatabase.h"
#include "ucr_data/dmUCR.h"

namespace {

// Rows fetched at a time from a stream's cursor (PostgreSQL).
constexpr int kFetchRows = TOffenseRecordReader::kFetchRows;

// The selected arrests: the arrest number as the dialect keys it, the
// arrest's place in report order, and the arrest's and arrestee's columns
// that the counting reads.
const QString kSelected = QStringLiteral("SelectedArrest");

// The static list is built once. Its names and types must agree with the INSERT column list in
// SelectStatement.
const QList<TQmColumnDecl>& SelectedColumns() {
    static const QList<TQmColumnDecl> columns = {
        {QStringLiteral("Seq"), QStringLiteral("int")},
        {QStringLiteral("ArrestNo"), QStringLiteral("varchar(15)")},
        {QStringLiteral("Arr_Date"), QStringLiteral("date")},
        {QStringLiteral("JailBookNo"), QStringLiteral("varchar(15)")},
        {QStringLiteral("KVROID"), QStringLiteral("varchar(15)")},
        {QStringLiteral("Race"), QStringLiteral("varchar(2)")},
        {QStringLiteral("SEX"), QStringLiteral("varchar(1)")},
        {QStringLiteral("DOB"), QStringLiteral("date")},
        {QStringLiteral("ArrDateUnreadable"), QStringLiteral("int")}};
    return columns;
}

// Ascending on a text column, empty values first, compared as TextKey
// compares (so that both back ends give the same order).
QString TextOrder(const TQmSqlDialect& dialect, const char* column) {
    // Rows whose column is NULL sort first (key 0), and the rest follow by the dialect's TextKey.
    // For KVROID values NULL, 'B', 'A' the order is NULL, 'A', 'B'.
    const QString c = QLatin1String(column);
    return QStringLiteral("CASE WHEN %1 IS NULL THEN 0 ELSE 1 END, ").arg(c) + dialect.TextKey(c);
}

// Report order: arrest date, person number, arrest time, arrest number.
QString SelectStatement(const TQmSqlDialect& dialect, const QString& condition) {
    // ROW_NUMBER gives each selected arrest its Seq (1, 2, 3, …) in report order, and ArrestKey
    // stores TextKey(ArrestNo), the same form ChargesStatement joins on. The inner join leaves out
    // any arrest without an ARR_PER row. ArrDateUnreadable is 1 exactly when the dialect's
    // NotADate test holds for Arr_Date.
    return QStringLiteral(
               "INSERT INTO SelectedArrest (ArrestKey, Seq, ArrestNo, Arr_Date, JailBookNo, "
               "KVROID, Race, SEX, "
               "DOB, ArrDateUnreadable) SELECT ") +
           dialect.TextKey(QStringLiteral("A.ArrestNo")) +
           QStringLiteral(", ROW_NUMBER() OVER (ORDER BY A.Arr_Date, ") +
           TextOrder(dialect, "AP.KVROID") + QStringLiteral(", ") +
           TextOrder(dialect, "A.Arr_Time") + QStringLiteral(", ") +
           dialect.TextKey(QStringLiteral("A.ArrestNo")) +
           QStringLiteral(
               "), A.ArrestNo, A.Arr_Date, A.JailBookNo, AP.KVROID, AP.Race, AP.SEX, AP.DOB, CASE "
               "WHEN ") +
           dialect.NotADate(QStringLiteral("A.Arr_Date")) +
           QStringLiteral(
               " THEN 1 ELSE 0 END "
               "FROM Arrest AS A INNER JOIN ARR_PER AS AP ON A.ArrestReportPersonFKey = "
               "AP.UniqueKey WHERE ") +
           condition;
}

// The arrests themselves come from the selection, in report order.
QString ArrestsStatement(const TQmSqlDialect&) {
    // The result columns are read by index 0 to 8 in ReadStreams, so their order here must stay as
    // it is.
    return QStringLiteral(
        "SELECT Seq, ArrestNo, Arr_Date, JailBookNo, KVROID, Race, SEX, DOB, ArrDateUnreadable "
        "FROM SelectedArrest "
        "ORDER BY Seq");
}

// The charges of an arrest come in no particular order: the arrest code
// does not depend on it.
QString ChargesStatement(const TQmSqlDialect& d) {
    // Only Seq orders these rows, which is all the merge in ReadStreams needs. Columns 0 to 3 are
    // Seq, UCRType, FSN and GOC.
    return QStringLiteral(
               "SELECT S.Seq, C.UCRType, C.FSN, C.GOC FROM SelectedArrest AS S JOIN ARR_AFSS AS C "
               "ON S.ArrestKey = ") +
           d.TextKey(QStringLiteral("C.ArrestNo")) + QStringLiteral(" ORDER BY S.Seq");
}

// The arrests of base paper type Types (a type missing from CfgArrestType has none).
QString PaperTypeIn(const char* types) {
    // Types is pasted into the SQL as written, already quoted, for example "'A', 'N'". An arrest
    // type with no CfgArrestType row fails the EXISTS test.
    return QStringLiteral(
               "EXISTS (SELECT 1 FROM CfgArrestType AS CAT WHERE CAT.ArrestType = A.ArrestType "
               "AND CAT.BasePaperType IN (%1))")
        .arg(QLatin1String(types));
}

// Same test for a single base paper type, which this function puts in quotes itself.
QString PaperTypeIs(const char* type) {
    return QStringLiteral(
               "EXISTS (SELECT 1 FROM CfgArrestType AS CAT WHERE CAT.ArrestType = A.ArrestType "
               "AND CAT.BasePaperType = '%1')")
        .arg(QLatin1String(type));
}

}  // namespace

// PrimaryArea becomes Zone and SubArea becomes District; the other choices are copied unchanged.
TArrestSelection TArrestSelection::FromChoices(const TUcrHeaderChoices& choices, EArrestPass pass) {
    TArrestSelection s;
    s.Agency = choices.Agency;
    s.DateFrom = choices.DateFrom;
    s.DateTo = choices.DateTo;
    s.County = choices.County;
    s.Zone = choices.PrimaryArea;
    s.District = choices.SubArea;
    s.Pass = pass;
    return s;
}

QString TArrestSelection::Condition(const TQmSqlDialect& dialect) const {
    // An arrest or notice is base paper type A or N, or any arrest whose WarStatus is S or 6.
    const QString arrestOrNotice = QStringLiteral("(") + PaperTypeIn("'A', 'N'") +
                                   QStringLiteral(" OR A.WarStatus IN ('S', '6'))");
    QString condition;
    switch (Pass) {
        case EArrestPass::Reported:
            // An empty agency is no agency: the second pass reports it.
            condition = dialect.Like(QStringLiteral("A.RepOffAgency"), QStringLiteral(":Agency")) +
                        QStringLiteral(" AND RTRIM(A.RepOffAgency) <> '' AND ") + arrestOrNotice;
            break;
        case EArrestPass::NoAgency:
            condition =
                QStringLiteral("(A.RepOffAgency IS NULL OR RTRIM(A.RepOffAgency) = '') AND ") +
                arrestOrNotice;
            break;
        case EArrestPass::NoAgencyJailBook:
            // Jail-book rules: type A only with WarStatus A, any type N, and type W only with
            // WarStatus S.
            condition =
                QStringLiteral("(A.RepOffAgency IS NULL OR RTRIM(A.RepOffAgency) = '') AND ((") +
                PaperTypeIs("A") + QStringLiteral(" AND A.WarStatus = 'A') OR ") +
                PaperTypeIs("N") + QStringLiteral(" OR (") + PaperTypeIs("W") +
                QStringLiteral(" AND A.WarStatus = 'S'))");
            break;
    }
    // An arrest date that is not a date belongs to no period: every period reads it.
    condition += QStringLiteral(" AND (A.Arr_Date >= :DateFrom AND A.Arr_Date <= :DateTo OR ") +
                 dialect.NotADate(QStringLiteral("A.Arr_Date")) + QStringLiteral(")");
    // An empty county, zone or district adds no filter; a given one must match exactly.
    if (!County.isEmpty()) condition += QStringLiteral(" AND A.OC_County = :County");
    if (!Zone.isEmpty()) condition += QStringLiteral(" AND A.OC_Zone = :Zone");
    if (!District.isEmpty()) condition += QStringLiteral(" AND A.OC_DistGrd = :District");
    return condition;
}

// Each name here must match a placeholder in Condition for the same Pass and the same non-empty
// tests. For example, Agency "ABC" is bound as "ABC%".
QVariantMap TArrestSelection::Parameters() const {
    QVariantMap params{{QStringLiteral("DateFrom"), DateFrom}, {QStringLiteral("DateTo"), DateTo}};
    if (Pass == EArrestPass::Reported)
        params.insert(QStringLiteral("Agency"), QString(Agency + u'%'));
    if (!County.isEmpty()) params.insert(QStringLiteral("County"), County);
    if (!Zone.isEmpty()) params.insert(QStringLiteral("Zone"), Zone);
    if (!District.isEmpty()) params.insert(QStringLiteral("District"), District);
    return params;
}

TArrestRecordReader::TArrestRecordReader(TQmSQLDatabase& arrest, TQmSQLDatabase& cfg)
    : FArrest(arrest), FCfg(cfg) {}

TArrestRecordReader::~TArrestRecordReader() = default;

void TArrestRecordReader::EndRead() { FRead.reset(); }

int TArrestRecordReader::Select(const TArrestSelection& selection) {
    // A previous selection's read is ended before the new one begins.
    EndRead();
    FRead = BeginBulkRead(FArrest, kSelected, QStringLiteral("ArrestKey"), 15, SelectedColumns());
    return FArrest.ExecSQL(
        SelectStatement(FArrest.Dialect(), selection.Condition(FArrest.Dialect())),
        selection.Parameters());
}

void TArrestRecordReader::Read(bool charges,
                               const std::function<bool(const TArrestRecord&)>& onRecord) {
    // Read after EndRead, or before any Select, is refused here.
    if (!FRead) throw EQmError(QStringLiteral("No arrests are selected."));
    // Code tables are loaded once and kept across selections. A read without charges never loads
    // them.
    if (charges && !FCodeTables) FCodeTables = TOffenseCodeTables::Load(FCfg);
    const bool complete = ReadStreams(charges, onRecord);
    // The read ends before the incomplete case throws, so a new Select is needed in either case.
    EndRead();
    if (!complete) {
        throw EQmError(QStringLiteral(
            "The arrest records could not be read in one order. Run the report again."));
    }
}

bool TArrestRecordReader::ReadStreams(bool charges,
                                      const std::function<bool(const TArrestRecord&)>& onRecord) {
    // Both cursors fetch kFetchRows at a time. Because both are ordered by Seq, one forward pass
    // over each pairs every charge with its arrest.
    const TQmSqlDialect& d = FArrest.Dialect();
    const auto arrests = TQmRowReader::Open(FArrest, QStringLiteral("ArrestStream"),
                                            ArrestsStatement(d), kFetchRows);
    std::unique_ptr<TQmRowReader> chargeRows;
    if (charges)
        chargeRows = TQmRowReader::Open(FArrest, QStringLiteral("ArrestChargeStream"),
                                        ChargesStatement(d), kFetchRows);
    // A single null value, so that a charge whose UCR type has no hierarchy row still yields one
    // charge, with a null Hiearchy.
    static const std::vector<QVariant> kNone{QVariant()};
    // One record is reused for every arrest, with its charges cleared each time; this is why a
    // record is valid only during the callback.
    TArrestRecord r;
    for (; !arrests->Eof(); arrests->Next()) {
        const int seq = arrests->Integer(0);
        r.ArrestNo = arrests->Text(1);
        r.ArrDate = arrests->Date(2);
        r.JailBookNo = arrests->Text(3);
        r.Kvroid = arrests->Text(4);
        r.Race = arrests->Text(5);
        r.Sex = arrests->Text(6);
        r.Dob = arrests->Date(7);
        r.ArrDateUnreadable = arrests->Flag(8);
        r.Charges.clear();
        // Consumes the charge rows that carry this arrest's Seq. For arrests 1, 2, 3 and charges
        // with Seq 1, 1, 3, arrest 1 gets two charges, arrest 2 gets none and arrest 3 gets one.
        for (; chargeRows && !chargeRows->Eof() && chargeRows->Integer(0) == seq;
             chargeRows->Next()) {
            const QVariant ucrType = chargeRows->Raw(1);
            bool isNumber = false;
            // A null or non-numeric UCR type falls to the kNone list.
            const qint64 type = ucrType.toLongLong(&isNumber);
            const auto it = isNumber && !ucrType.isNull() ? FCodeTables->Hierarchy.constFind(type)
                                                          : FCodeTables->Hierarchy.cend();
            // A charge per configuration row of its UCR type, as a join would give.
            for (const QVariant& hierarchy : it == FCodeTables->Hierarchy.cend() ? kNone : *it) {
                r.Charges.push_back(
                    {ucrType, chargeRows->IsNull(2) ? QVariant() : QVariant(chargeRows->Text(2)),
                     chargeRows->Text(3), hierarchy});
            }
        }
        // A callback that stops the read early still counts as a complete read.
        if (!onRecord(r)) return true;
    }
    // Charge rows left after the last arrest mean the two streams did not follow the same order;
    // Read then throws.
    return !chargeRows || chargeRows->Eof();
}
