/*
 * Writes the synthetic offense and arrest records into their databases. Each writer derives its
 * own generator from the seed and draws the sorted dates and a coverage plan first. Then, for each
 * record, it picks an agency, builds row keys, asks the scenario builders for the rows and numbers
 * the record per agency and year. Rows go to one batch inserter per table, and every kBatchRecords
 * records are committed in one transaction, followed by a progress report. Every draw comes from
 * one generator in a fixed order, so one seed with the same options gives the same rows.
 */
#include "DemoRecordGenerator.h"

#include <QHash>
#include <algorithm>
#include <memory>
#include <vector>

#include "DemoArrestScenarios.h"
#include "DemoBatchInsert.h"
#include "DemoOffenseScenarios.h"
#include "DemoRandom.h"
#include "data_access/QmErrors.h"
#include "data_access/QmSQLDatabase.h"

namespace {

// Records per transaction.
constexpr int kBatchRecords = 5000;
// Arrest serials follow the offense serials' range, so that no two rows of
// a demo installation share a key.
constexpr qint64 kArrestSerialBase = 1000000000;
// Share of offenses reported up to kEarlierDays before the period.
constexpr int kEarlierPerMille = 20;
constexpr int kEarlierDays = 60;

// Serials use only the first 36 characters, digits and capitals, so the serial part never differs
// from another key by case alone; the random part uses all 64.
const char kKeyAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz{|";

// Row keys of one record. A key is a random part (its first character 0 to
// 3), the record's serial in six digits and capitals, a table digit and the
// row's two-digit position. The rows of one record and table therefore
// sort in the order they were built on every back end and collation, and
// keys differ even when compared without regard to case.
class TRecordKeys {
public:
    // Draws 13 characters, the first among 0 to 3 and twelve from the whole alphabet, then appends
    // the serial in six base-36 digits, most significant first; serial 37 becomes "000011". The
    // prefix thus has 19 characters and each key 22.
    TRecordKeys(TDemoRandom& random, qint64 serial) {
        FPrefix.reserve(22);
        FPrefix += QLatin1Char(kKeyAlphabet[random.Below(4)]);
        for (int i = 0; i < 12; ++i) FPrefix += QLatin1Char(kKeyAlphabet[random.Below(64)]);
        QString digits;
        for (int i = 0; i < 6; ++i) {
            // Six digits hold serials below 36^6 = 2176782336, so the arrest base of 1000000000
            // still fits with room above it.
            digits.prepend(QLatin1Char(kKeyAlphabet[serial % 36]));
            serial /= 36;
        }
        FPrefix += digits;
    }

    // REQUIRES: 0 <= Table <= 9, 0 <= Row <= 99.
    QString Key(int table, int row) const {
        QString key = FPrefix;
        key += QLatin1Char(static_cast<char>('0' + table));
        key += QLatin1Char(static_cast<char>('0' + row / 10));
        key += QLatin1Char(static_cast<char>('0' + row % 10));
        return key;
    }

private:
    QString FPrefix;
};

// Count days in [From - EarlierDays, To] in ascending order: most in
// [From, To], about EarlierPerMille per thousand before From.
std::vector<QDate> SortedDates(TDemoRandom& random, int count, const QDate& from, const QDate& to,
                               int earlierPerMille) {
    // Span counts the days after From, so Between(0, span) reaches To itself; a one-day period
    // gives span 0.
    const int span = static_cast<int>(from.daysTo(to));
    std::vector<int> days(static_cast<size_t>(count));
    for (int& d : days) {
        // An earlier day lies 1 to kEarlierDays before From. With earlierPerMille 0 the Chance is
        // always false, but it still consumes a draw.
        d = random.Chance(earlierPerMille) ? -random.Between(1, kEarlierDays)
                                           : random.Between(0, span);
    }
    // Sorting ties serial order to date order, so record numbers counted per agency and year rise
    // with the date, and dates before the period come first.
    std::sort(days.begin(), days.end());
    std::vector<QDate> dates;
    dates.reserve(days.size());
    for (int d : days) dates.push_back(from.addDays(d));
    return dates;
}

// Where the coverage cases go among Count records: the cases in a shuffled
// order, each at one position of its own share of the records.
struct TCoveragePlan {
    std::vector<int> Cases;
    std::vector<qint64> Positions;
    size_t Next = 0;

    // Shuffles the case numbers (Fisher-Yates), cuts the records into Placed equal shares and puts
    // the k-th shuffled case at a random position in share k; with 3 cases and 10 records the
    // shares are [0, 3), [3, 6) and [6, 10). When there are fewer records than cases, only the
    // first Count shuffled cases are placed and the others never occur.
    TCoveragePlan(TDemoRandom& random, int cases, qint64 count) {
        std::vector<int> order(static_cast<size_t>(cases));
        for (int i = 0; i < cases; ++i) order[static_cast<size_t>(i)] = i;
        for (int i = cases - 1; i > 0; --i) {
            std::swap(order[static_cast<size_t>(i)],
                      order[random.Below(static_cast<quint32>(i) + 1)]);
        }
        const qint64 placed = std::min<qint64>(cases, count);
        for (qint64 k = 0; k < placed; ++k) {
            const qint64 begin = k * count / placed;
            const qint64 end = (k + 1) * count / placed;
            Cases.push_back(order[static_cast<size_t>(k)]);
            // Each share is non-empty whenever Count >= Placed, so the positions strictly rise;
            // the max keeps Below's argument positive.
            Positions.push_back(
                begin + random.Below(static_cast<quint32>(std::max<qint64>(1, end - begin))));
        }
    }

    // The coverage case due at record Index, or -1.
    int Take(qint64 index) {
        // Expects ascending indexes. A position already passed is taken at the next call, and one
        // call yields at most one case.
        if (Next < Positions.size() && index >= Positions[Next]) return Cases[Next++];
        return -1;
    }
};

// Record numbers: the agency abbreviation, the two-digit year and a number
// of eight digits counted per agency and year.
class TRecordNumbers {
public:
    // The prefix is the agency plus the year's last two digits, and its counter starts at 1 on
    // first use. Agency AB in a year ending in 05 gives AB0500000001, then AB0500000002.
    QString Next(const QString& agency, const QDate& date) {
        const QString prefix =
            agency + QStringLiteral("%1").arg(date.year() % 100, 2, 10, QLatin1Char('0'));
        const qint64 n = ++FCounters[prefix];
        return prefix + QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
    }

private:
    QHash<QString, qint64> FCounters;
};

QString PickAgency(TDemoRandom& random, const QStringList& agencies) {
    // The first agency gets 850 in 1000 records, and the others share the rest evenly, 75 each
    // with three agencies. A single agency consumes no draw.
    if (agencies.size() == 1 || random.Chance(850)) return agencies.first();
    return agencies.at(1 +
                       static_cast<int>(random.Below(static_cast<quint32>(agencies.size() - 1))));
}

// These are the table digits inside the row keys, so rows of different tables of one record never
// share a key.
enum TOffenseTable {
    kOffenseTable = 0,
    kChargeTable = 1,
    kPersonTable = 2,
    kPropertyTable = 3,
    kVehicleTable = 4
};
enum TArrestTable { kArrestTable = 0, kArrestPersonTable = 1, kArrestChargeTable = 2 };

void Report(const TDemoRecordGenerator::TProgress& progress, qint64 done, qint64 total) {
    if (progress) progress(done, total);
}

}  // namespace

TDemoRecordGenerator::TDemoRecordGenerator(TDemoRecordOptions options)
    : FOptions(std::move(options)) {
    // The checks run before either database is touched, so a bad option throws EQmError before
    // anything is written.
    if (!FOptions.From.isValid() || !FOptions.To.isValid() || FOptions.To < FOptions.From) {
        throw EQmError(
            QStringLiteral("Synthetic records need a period whose end is not before its start."));
    }
    if (FOptions.Offenses < 0 || FOptions.Arrests < 0) {
        throw EQmError(QStringLiteral("The number of synthetic records cannot be negative."));
    }
    if (FOptions.AgencyAbbrevs.isEmpty()) {
        throw EQmError(QStringLiteral("Synthetic records need at least one agency."));
    }
    for (const QString& agency : FOptions.AgencyAbbrevs) {
        // An abbreviation of 1 to 4 characters keeps record numbers at 11 to 14 characters: the
        // agency, two year digits and eight counter digits.
        if (agency.isEmpty() || agency.size() > 4) {
            throw EQmError(QStringLiteral("Agency abbreviation \"%1\" must have 1 to 4 characters.")
                               .arg(agency));
        }
    }
}

int TDemoRecordGenerator::CoverageOffenses() { return DemoOffenseScenarios::CoverageCount(); }

int TDemoRecordGenerator::CoverageArrests() { return DemoArrestScenarios::CoverageCount(); }

void TDemoRecordGenerator::WriteOffenses(TQmSQLDatabase& offenseDb,
                                         const TProgress& progress) const {
    // Key 1 gives offenses their own sequence, so the arrest options never change the offense rows
    // of a seed.
    TDemoRandom random = TDemoRandom(FOptions.Seed).Derive(1);
    const qint64 total = FOptions.Offenses;
    // The dates and then the coverage shuffle are drawn before any record, so moving either one
    // changes every later row.
    const std::vector<QDate> dates =
        SortedDates(random, FOptions.Offenses, FOptions.From, FOptions.To, kEarlierPerMille);
    TCoveragePlan coverage(random, DemoOffenseScenarios::CoverageCount(), total);
    TRecordNumbers numbers;

    TDemoBatchInsert offenses(offenseDb, QStringLiteral("Offense"),
                              {QStringLiteral("UNIQUEKEY"),      QStringLiteral("OffenseNo"),
                               QStringLiteral("Rep_Date"),       QStringLiteral("Rep_Time"),
                               QStringLiteral("ClearDate"),      QStringLiteral("ClearanceType"),
                               QStringLiteral("LCleared"),       QStringLiteral("NumOfClearances"),
                               QStringLiteral("Clear_AJ"),       QStringLiteral("LocationType"),
                               QStringLiteral("LocationStatus"), QStringLiteral("LocationCategory"),
                               QStringLiteral("LightingCond"),   QStringLiteral("EntryM_01"),
                               QStringLiteral("EntryM_02"),      QStringLiteral("EntryM_04"),
                               QStringLiteral("OC_NoPrim"),      QStringLiteral("OffDesc"),
                               QStringLiteral("Weapon_01"),      QStringLiteral("Weapon_02"),
                               QStringLiteral("Weapon_03"),      QStringLiteral("Weapon_04"),
                               QStringLiteral("OC_County"),      QStringLiteral("OC_Zone"),
                               QStringLiteral("OC_DistGrd")});
    TDemoBatchInsert charges(
        offenseDb, QStringLiteral("OFF_AFSS"),
        {QStringLiteral("UNIQUEKEY"), QStringLiteral("OffenseNo"), QStringLiteral("FSN"),
         QStringLiteral("GOC"), QStringLiteral("HC"), QStringLiteral("UCRType"),
         QStringLiteral("counts"), QStringLiteral("DV")});
    TDemoBatchInsert persons(
        offenseDb, QStringLiteral("OFF_Per"),
        {QStringLiteral("UNIQUEKEY"), QStringLiteral("OffenseNo"), QStringLiteral("code"),
         QStringLiteral("vicstat"), QStringLiteral("VicRelToOff"), QStringLiteral("LNAME"),
         QStringLiteral("FNAME")});
    TDemoBatchInsert property(
        offenseDb, QStringLiteral("OFF_Prp"),
        {QStringLiteral("UNIQUEKEY"), QStringLiteral("OffenseNo"), QStringLiteral("Value"),
         QStringLiteral("Code"), QStringLiteral("Recovered"), QStringLiteral("ValRecover"),
         QStringLiteral("FK_PropertyType")});
    TDemoBatchInsert vehicles(
        offenseDb, QStringLiteral("OFF_Veh"),
        {QStringLiteral("UNIQUEKEY"), QStringLiteral("OffenseNo"), QStringLiteral("Value"),
         QStringLiteral("Code2"), QStringLiteral("Recvrdcode"), QStringLiteral("Recovered"),
         QStringLiteral("ValRecover"), QStringLiteral("FK_PropertyType")});

    qint64 done = 0;
    while (done < total) {
        const qint64 end = std::min(total, done + kBatchRecords);
        // One transaction covers each batch of at most kBatchRecords records, and progress is
        // reported only after its commit.
        TQmTransaction transaction(offenseDb);
        for (qint64 i = done; i < end; ++i) {
            TDemoOffenseContext context;
            context.RepDate = dates[static_cast<size_t>(i)];
            context.PeriodFrom = FOptions.From;
            context.PeriodTo = FOptions.To;
            // Set from the drawn date, so only dates drawn before From, about 20 in 1000, are
            // marked as reported before the period.
            context.ReportedBeforePeriod = context.RepDate < FOptions.From;
            const int coverageCase = coverage.Take(i);
            // The agency, the keys and the scenario are drawn in this fixed order for each record,
            // so reordering them changes every row after the first.
            const QString agency = PickAgency(random, FOptions.AgencyAbbrevs);
            const TRecordKeys keys(random, i);
            const TDemoOffense o = DemoOffenseScenarios::Build(random, context, coverageCase);
            // The record is numbered from the context's RepDate, so record numbers follow the
            // sorted dates.
            const QString number = numbers.Next(agency, context.RepDate);

            const TDemoOffenseRow& r = o.Offense;
            // Every child row repeats the record number in OffenseNo. The keys share the record's
            // prefix and differ only in table digit and row position.
            offenses.Add({keys.Key(kOffenseTable, 0),
                          number,
                          r.RepDate,
                          r.RepTime,
                          r.ClearDate,
                          r.ClearanceType,
                          r.LCleared,
                          r.NumOfClearances,
                          r.ClearAJ,
                          r.LocationType,
                          r.LocationStatus,
                          r.LocationCategory,
                          r.LightingCond,
                          r.EntryM01,
                          r.EntryM02,
                          r.EntryM04,
                          r.OcNoPrim,
                          r.OffDesc,
                          r.Weapon[0],
                          r.Weapon[1],
                          r.Weapon[2],
                          r.Weapon[3],
                          r.County,
                          r.Zone,
                          r.District});
            // Row positions go into two key digits, so each list must stay at 100 rows or fewer.
            for (size_t k = 0; k < o.Charges.size(); ++k) {
                const TDemoChargeRow& c = o.Charges[k];
                charges.Add({keys.Key(kChargeTable, static_cast<int>(k)), number, c.FSN, c.GOC,
                             c.HC, c.UCRType, c.Counts, c.DV});
            }
            for (size_t k = 0; k < o.Persons.size(); ++k) {
                const TDemoPersonRow& p = o.Persons[k];
                persons.Add({keys.Key(kPersonTable, static_cast<int>(k)), number, p.Code, p.VicStat,
                             p.VicRelToOff, p.LName, p.FName});
            }
            for (size_t k = 0; k < o.Property.size(); ++k) {
                const TDemoPropertyRow& p = o.Property[k];
                property.Add({keys.Key(kPropertyTable, static_cast<int>(k)), number, p.Value,
                              p.Code, p.Recovered, p.ValRecover, p.PropertyType});
            }
            for (size_t k = 0; k < o.Vehicles.size(); ++k) {
                const TDemoVehicleRow& v = o.Vehicles[k];
                vehicles.Add({keys.Key(kVehicleTable, static_cast<int>(k)), number, v.Value,
                              v.Code2, v.RecvrdCode, v.Recovered, v.ValRecover, v.PropertyType});
            }
        }
        // The last batch flushes every inserter before its commit, so the rows still buffered land
        // in that final transaction.
        if (end == total) {
            for (TDemoBatchInsert* table : {&offenses, &charges, &persons, &property, &vehicles})
                table->Flush();
        }
        transaction.Commit();
        done = end;
        Report(progress, done, total);
    }
    // With no records the loop never runs, and this single (0, 0) report still tells the caller
    // the work is done.
    if (total == 0) Report(progress, 0, 0);
}

void TDemoRecordGenerator::WriteArrests(TQmSQLDatabase& arrestDb, const TProgress& progress) const {
    // Derive leaves Root unchanged, so the arrest sequence (key 2) and the person seed (key 3) do
    // not depend on each other's draws.
    const TDemoRandom root(FOptions.Seed);
    TDemoRandom random = root.Derive(2);
    const qint64 total = FOptions.Arrests;
    const std::vector<QDate> dates =
        SortedDates(random, FOptions.Arrests, FOptions.From, FOptions.To, 0);
    TCoveragePlan coverage(random, DemoArrestScenarios::CoverageCount(), total);
    TRecordNumbers numbers;
    // State goes to every Build call, so it carries across the records of one run.
    TDemoArrestRunState state;
    // One value, fixed for the run, is passed to each record's context.
    const quint64 personSeed = root.Derive(3).Next();

    TDemoBatchInsert arrests(
        arrestDb, QStringLiteral("Arrest"),
        {QStringLiteral("UNIQUEKEY"), QStringLiteral("ArrestNo"), QStringLiteral("Arr_Date"),
         QStringLiteral("Arr_Time"), QStringLiteral("JailBookNo"),
         QStringLiteral("ArrestReportPersonFKey"), QStringLiteral("RepOffAgency"),
         QStringLiteral("ArrestType"), QStringLiteral("WarStatus"), QStringLiteral("OC_County"),
         QStringLiteral("OC_Zone"), QStringLiteral("OC_DistGrd"), QStringLiteral("KVROID"),
         QStringLiteral("LNAME"), QStringLiteral("FNAME"), QStringLiteral("MNAME"),
         QStringLiteral("DOB"), QStringLiteral("Race"), QStringLiteral("SEX")});
    TDemoBatchInsert persons(
        arrestDb, QStringLiteral("ARR_PER"),
        {QStringLiteral("UNIQUEKEY"), QStringLiteral("ArrestNo"), QStringLiteral("KVROID"),
         QStringLiteral("Race"), QStringLiteral("SEX"), QStringLiteral("DOB"),
         QStringLiteral("LNAME"), QStringLiteral("FNAME"), QStringLiteral("MNAME")});
    TDemoBatchInsert charges(
        arrestDb, QStringLiteral("ARR_AFSS"),
        {QStringLiteral("UNIQUEKEY"), QStringLiteral("ArrestNo"), QStringLiteral("UCRType"),
         QStringLiteral("FSN"), QStringLiteral("GOC")});

    qint64 done = 0;
    while (done < total) {
        const qint64 end = std::min(total, done + kBatchRecords);
        TQmTransaction transaction(arrestDb);
        // A Build call may return several arrests, each taking the next serial, so a batch can run
        // past End by the surplus of its last call.
        while (done < end) {
            TDemoArrestContext context;
            context.ArrDate = dates[static_cast<size_t>(done)];
            context.PeriodFrom = FOptions.From;
            context.Agency = PickAgency(random, FOptions.AgencyAbbrevs);
            context.PersonSeed = personSeed;
            // Keyed by Done, the count of arrests written so far, so one Build call meets at most
            // one coverage case.
            const int coverageCase = coverage.Take(done);
            const std::vector<TDemoArrest> built =
                DemoArrestScenarios::Build(random, context, state, coverageCase);
            for (const TDemoArrest& a : built) {
                // Arrests built beyond the requested total are dropped, so the count written never
                // passes Total.
                if (done >= total) break;
                // The base keeps arrest serials above every offense serial below 1000000000.
                const TRecordKeys keys(random, kArrestSerialBase + done);
                // The arrest is numbered by its own built date, with the context's agency.
                const QString number = numbers.Next(context.Agency, a.ArrDate);
                // The same key serves as the ARR_PER row's key and as the Arrest row's
                // ArrestReportPersonFKey, which links the two rows.
                const QString personKey = keys.Key(kArrestPersonTable, 0);
                const TDemoArrestee& p = a.Person;
                arrests.Add({keys.Key(kArrestTable, 0), number, a.ArrDate, a.ArrTime, a.JailBookNo,
                             personKey, a.RepOffAgency, a.ArrestType, a.WarStatus, a.County, a.Zone,
                             a.District, p.KVROID, p.LName, p.FName, p.MName, p.DOB, p.Race,
                             p.Sex});
                persons.Add(
                    {personKey, number, p.KVROID, p.Race, p.Sex, p.DOB, p.LName, p.FName, p.MName});
                for (size_t k = 0; k < a.Charges.size(); ++k) {
                    const TDemoChargeRow& c = a.Charges[k];
                    charges.Add({keys.Key(kArrestChargeTable, static_cast<int>(k)), number,
                                 c.UCRType, c.FSN, c.GOC});
                }
                ++done;
            }
        }
        // Done can equal Total only in the last batch, so flushing here puts the buffered rows in
        // that batch's transaction.
        if (done == total) {
            for (TDemoBatchInsert* table : {&arrests, &persons, &charges}) table->Flush();
        }
        transaction.Commit();
        Report(progress, done, total);
    }
    // This is the same (0, 0) report as for offenses, sent when no arrest is requested.
    if (total == 0) Report(progress, 0, 0);
}
