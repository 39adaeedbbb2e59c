/*
 * Writes fixture offenses and their detail rows into a test installation's offense database, and
 * reads back what a report run stored in the UCR tables. WriteFixtureOffense turns one fixture
 * struct into an Offense row plus OFF_AFSS, OFF_Per, OFF_Prp and OFF_Veh rows, each sent through
 * Insert as a named-parameter INSERT. StoredCounts, StoredMessages and StoredRows query the UCR
 * module's connection through Select, filtering by report number when one is given. TQuietProgress
 * records the captions, pass labels and panel-text prefixes that a run reports, so tests can
 * compare them and decide when to cancel.
 */
#include "offense_summary/OffenseFixture.h"

#include "data_access/QmMSAccess.h"
#include "support/TestInstallation.h"
#include "ucr_data/dmUCR.h"

namespace {

// Program id passed to Exec, so every fixture row goes to the offense database.
const QString kOffense = QStringLiteral("OFFENSE");

// Keys that keep the detail rows in the order given.
QString DetailKey(const TFixtureOffense& offense, char kind, size_t index) {
    return QStringLiteral("%1-%2%3")
        .arg(offense.OffenseNo)
        .arg(QLatin1Char(kind))
        .arg(index, 3, 10, QLatin1Char('0'));
}

void Insert(TTestInstallation& site, const char* table, const QVariantMap& row) {
    // The column and placeholder lists are built in the same pass over the map, so the n-th column
    // always pairs with the n-th ":name" placeholder. Exec then binds the map's values by those
    // names.
    QStringList columns, params;
    for (auto it = row.begin(); it != row.end(); ++it) {
        columns << it.key();
        params << u':' + it.key();
    }
    site.Exec(kOffense,
              QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(QLatin1String(table), columns.join(u','), params.join(u',')),
              row);
}

std::unique_ptr<TQmMSQuery> Select(TdtmUCR& ucr, const QString& sql, const QString& reportNo) {
    // Opens the query on the UCR module's own connection. Parameter R is bound only when reportNo
    // is non-null, so SQL without ":R" must be given a null QString.
    auto query = std::make_unique<TQmMSQuery>();
    query->SetConnection(ucr.dbUCR());
    query->SetSQL(sql);
    if (!reportNo.isNull()) query->ParamByName(QStringLiteral("R")).Value = reportNo;
    query->Open();
    return query;
}

}  // namespace

void WriteFixtureOffense(TTestInstallation& site, const TFixtureOffense& offense) {
    // Columns are copied first, and the keys inserted below replace any entry of the same name, so
    // the fixture's own number, date and key always win. OffDesc gets a default only when Columns
    // leaves it out.
    QVariantMap row = offense.Columns;
    row.insert(QStringLiteral("UNIQUEKEY"), offense.OffenseNo + QStringLiteral("-O"));
    row.insert(QStringLiteral("OffenseNo"), offense.OffenseNo);
    row.insert(QStringLiteral("Rep_Date"), offense.RepDate);
    if (!row.contains(QStringLiteral("OffDesc")))
        row.insert(QStringLiteral("OffDesc"), QStringLiteral("Test offense"));
    Insert(site, "Offense", row);
    // With DetailsInLowerCase, the detail rows carry the lower-cased offense number, while the
    // Offense row and every detail UNIQUEKEY keep the original spelling.
    const QString detailNo =
        offense.DetailsInLowerCase ? offense.OffenseNo.toLower() : offense.OffenseNo;
    // Each detail vector is written in its given order under its own key letter (C, P, R, V), so
    // the rows of one kind keep their positions in the key order.
    for (size_t i = 0; i < offense.Charges.size(); ++i) {
        const TFixtureCharge& c = offense.Charges[i];
        Insert(site, "OFF_AFSS",
               {{QStringLiteral("UNIQUEKEY"), DetailKey(offense, 'C', i)},
                {QStringLiteral("OffenseNo"), detailNo},
                {QStringLiteral("FSN"), c.Fsn},
                {QStringLiteral("GOC"), c.Goc},
                {QStringLiteral("HC"), c.Hc},
                {QStringLiteral("UCRType"), c.UcrType},
                {QStringLiteral("counts"), c.Counts},
                {QStringLiteral("DV"), c.Dv}});
    }
    for (size_t i = 0; i < offense.Persons.size(); ++i) {
        const TFixturePerson& p = offense.Persons[i];
        Insert(site, "OFF_Per",
               {{QStringLiteral("UNIQUEKEY"), DetailKey(offense, 'P', i)},
                {QStringLiteral("OffenseNo"), detailNo},
                {QStringLiteral("code"), p.Code},
                {QStringLiteral("vicstat"), p.VicStat},
                {QStringLiteral("VicRelToOff"), p.Relation}});
    }
    for (size_t i = 0; i < offense.Items.size(); ++i) {
        const TFixtureItem& p = offense.Items[i];
        // Recovered is derived, not set: it is true exactly when a non-zero recovered value is
        // given. The same holds for vehicles below.
        Insert(site, "OFF_Prp",
               {{QStringLiteral("UNIQUEKEY"), DetailKey(offense, 'R', i)},
                {QStringLiteral("OffenseNo"), detailNo},
                {QStringLiteral("Value"), p.Value},
                {QStringLiteral("Code"), p.Code},
                {QStringLiteral("Recovered"), p.ValRecover != 0},
                {QStringLiteral("ValRecover"), p.ValRecover},
                {QStringLiteral("FK_PropertyType"), p.Type}});
    }
    for (size_t i = 0; i < offense.Vehicles.size(); ++i) {
        const TFixtureVehicle& v = offense.Vehicles[i];
        Insert(site, "OFF_Veh",
               {{QStringLiteral("UNIQUEKEY"), DetailKey(offense, 'V', i)},
                {QStringLiteral("OffenseNo"), detailNo},
                {QStringLiteral("Value"), v.Value},
                {QStringLiteral("Code2"), v.Code2},
                {QStringLiteral("Recvrdcode"), v.RecvrdCode},
                {QStringLiteral("Recovered"), v.ValRecover != 0},
                {QStringLiteral("ValRecover"), v.ValRecover},
                {QStringLiteral("FK_PropertyType"), v.Type}});
    }
}

// Inserts one CfgPropertyType row keyed by PropertyTypes::Unmapped, described "Widget", with
// Include 1 and Vehicle 0.
void AddUnmappedPropertyType(TTestInstallation& site) {
    site.Exec(
        QStringLiteral("CFG"),
        QStringLiteral("INSERT INTO CfgPropertyType (UniqueKey, Description, Include, Vehicle) "
                       "VALUES (:K, 'Widget', 1, 0)"),
        {{QStringLiteral("K"), PropertyTypes::Unmapped}});
}

std::map<QString, qint64> StoredCounts(TdtmUCR& ucr, const QString& reportNo) {
    struct TTable {
        const char* Name;
        const char* CodeColumn;
        QStringList Columns;
    };
    const std::vector<TTable> tables = {
        {"UCROff",
         "Offense_Type",
         {"Total_No_Offenses", "Clear_by_Arrests", "Clear_by_Exception", "Clear_for_Adult",
          "Clear_for_Juvenile", "Total_Prop_Value", "DV_Offenses", "DV_Arrests", "DV_Spouse",
          "DV_Parent", "DV_Child", "DV_Sibling", "DV_Other_Family", "DV_Cohabitant", "DV_Other",
          "Firearm", "Knife", "OtherWeapon", "Hands"}},
        {"UCRPrp", "Property_Type", {"Stolen_Value", "Recovered_Value"}},
        {"UCRVeh",
         nullptr,
         {"Stolen_Local_Recovrd_Local", "Stolen_Local_Recovrd_Other",
          "Stolen_Other_Recovrd_Local"}},
        {"UCRArson",
         "Location_Type",
         {"Total_Inhabited", "Total_Abandoned", "Attempted", "Total_Dollar_Loss", "Adult_Cleared",
          "Juvenile_Cleared"}}};
    std::map<QString, qint64> counts;
    for (const TTable& t : tables) {
        auto q = Select(
            ucr,
            QStringLiteral("SELECT * FROM %1 WHERE UcrReportNo = :R").arg(QLatin1String(t.Name)),
            reportNo);
        // If two rows of one table share a code, the later row's value replaces the earlier one in
        // the map.
        for (; !q->Eof(); q->Next()) {
            const int code =
                t.CodeColumn ? q->FieldByName(QLatin1String(t.CodeColumn)).AsInteger() : 0;
            for (const QString& column : t.Columns) {
                const qint64 value = q->FieldByName(column).AsLargeInt();
                if (value != 0)
                    counts[QStringLiteral("%1.%2.%3")
                               .arg(QLatin1String(t.Name))
                               .arg(code)
                               .arg(column)] = value;
            }
        }
    }
    return counts;
}

QStringList StoredMessages(TdtmUCR& ucr, const QString& reportNo) {
    QStringList messages;
    auto q =
        Select(ucr, QStringLiteral("SELECT Error FROM UCRError WHERE UcrReportNo = :R"), reportNo);
    // Sorted so that comparisons do not depend on the order in which the rows come back.
    for (; !q->Eof(); q->Next()) messages << q->Fields(0).AsString();
    messages.sort();
    return messages;
}

// Sums COUNT(*) over all eight UCR tables. An empty reportNo drops the WHERE clause and passes a
// null string, so nothing is bound and rows of every report are counted.
int StoredRows(TdtmUCR& ucr, const QString& reportNo) {
    int rows = 0;
    for (const char* table :
         {"UCR", "UCROff", "UCRPrp", "UCRVeh", "UCRArson", "UCRError", "UCRVal", "UCRArr"}) {
        const QString where =
            reportNo.isEmpty() ? QString() : QStringLiteral(" WHERE UcrReportNo = :R");
        auto q =
            Select(ucr, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)) + where,
                   reportNo.isEmpty() ? QString() : reportNo);
        rows += q->Fields(0).AsInteger();
    }
    return rows;
}

// Each call records one pass, so Captions.size() is the number of passes begun, which
// CancelRequested compares with FCancelInPass. Shown stays true once any pass asked to be shown.
void TQuietProgress::BeginPass(const QString& caption, int, bool show, TRunPass pass) {
    Captions << caption;
    Passes << QStringLiteral("%1 of %2").arg(pass.Number).arg(pass.Count);
    Shown = Shown || show;
}

void TQuietProgress::Step(const QString& panelText, int) {
    // A text's first 11 characters are kept only when they differ from the previous text's, so the
    // many rows of one pass add one entry, such as "Pass 2 of 4". Rows counts every step, for
    // CancelAt.
    if (Panel.left(11) != panelText.left(11)) PassTexts << panelText.left(11);
    Panel = panelText;
    ++Rows;
}
