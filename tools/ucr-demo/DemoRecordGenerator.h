// Synthetic offense and arrest records for demo installations and load
// tests. The records exercise every counting rule of the offense and arrest
// summaries, with a few percent of the bad data real record systems hold.
//
// Deterministic: the same options give the same rows, keys included, on
// every platform and back end. Records are numbered in date order. A run of
// at least CoverageOffenses() offenses (CoverageArrests() arrests) holds
// every scenario variant, spread over the period; the other records follow
// a realistic mix. Not thread-safe.
#pragma once

#include <QDate>
#include <QStringList>
#include <QtGlobal>
#include <functional>

class TQmSQLDatabase;

struct TDemoRecordOptions {
    int Offenses = 0;
    int Arrests = 0;
    quint32 Seed = 1;
    // Report and arrest dates lie in [From, To]; a few offenses are
    // reported up to 60 days before From and cleared within the period.
    QDate From;
    QDate To;
    // Record numbers begin with one of these; the first is the primary
    // agency and holds most records.
    QStringList AgencyAbbrevs = {QStringLiteral("GPD"), QStringLiteral("HCSO")};
};

class TDemoRecordGenerator {
public:
    // Progress after each batch of records: records written and requested.
    using TProgress = std::function<void(qint64 done, qint64 total)>;

    // Throws EQmError when From or To is invalid, To is before From, a
    // count is negative or no agency is given.
    explicit TDemoRecordGenerator(TDemoRecordOptions options);

    // Writes Offenses offenses with their charges, persons, property and
    // vehicles into the tables Offense, OFF_AFSS, OFF_Per, OFF_Prp and
    // OFF_Veh of OffenseDb (connected or connectable, tables present), one
    // transaction per batch. Database errors pass through; the batch
    // that failed is rolled back.
    void WriteOffenses(TQmSQLDatabase& offenseDb, const TProgress& progress = {}) const;

    // Writes Arrests arrests into Arrest, ARR_PER and ARR_AFSS of ArrestDb,
    // as WriteOffenses does.
    void WriteArrests(TQmSQLDatabase& arrestDb, const TProgress& progress = {}) const;

    // Number of scenario variants that every run of at least that many
    // records contains.
    static int CoverageOffenses();
    static int CoverageArrests();

    const TDemoRecordOptions& Options() const { return FOptions; }

private:
    TDemoRecordOptions FOptions;
};
