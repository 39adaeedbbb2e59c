/*
 * Runs one arrest submission. Pass 1 counts the arrests that have a reporting agency, reading
 * their charges; pass 2 only logs the arrests without one. Both passes use one reader, and
 * afterwards the totals are calculated and the store writes the report. Pass 1 merges consecutive
 * records of the same arrestee into a pending arrestee that keeps the lowest arrest code, and
 * counts it when a different arrestee appears or the pass ends. Every message is prefixed with
 * FArrestNo, the arrest number in hand at that moment. The header and the lines are created once,
 * by the first pass that selects anything.
 */
#include "arrest_summary/ArrestSubmissionRun.h"

#include <QDateTime>
#include <QLocale>
#include <optional>

#include "arrest_summary/ArrestClassification.h"
#include "arrest_summary/ArrestRecordReader.h"
#include "arrest_summary/ArrestReportStore.h"
#include "data_access/QmErrors.h"
#include "data_access/QmWholeCommand.h"
#include "ucr_data/dmUCR.h"

QString TArrestPassCounters::Text() const {
    // Character 10 is the line feed that ends both lines.
    const QChar lf(10);
    return QString::number(Reported) + QStringLiteral(" Arrest Reports Processed.") + lf +
           QString::number(NoAgency) + QStringLiteral(" did not indicate Reporting Agency.") + lf;
}

namespace {

const QString kKindText = QStringLiteral("Arrest Submission Report");
// The jail-book variant is told apart in the list and on its printout;
// printing and export know it by the same beginning.
const QString kJailBookKindText = kKindText + QStringLiteral(" (Jail Book)");
const QString kCaption = QStringLiteral("Arrest Report Progress");

// The panel text of a record: "Pass N of 2 Arrest Number: ... Date: ..."
// and 14 blanks. Records come in date order, so the last date's text is
// kept rather than formatted again.
class TPanelText {
public:
    QString operator()(const char* pass, const TArrestRecord& record) {
        // The isNull test makes the first call format the date even when the record's date equals
        // the default invalid FDate. An invalid date gets an empty but non-null text, so that text
        // is kept for reuse as well.
        if (record.ArrDate != FDate || FDateText.isNull()) {
            FDate = record.ArrDate;
            FDateText = FDate.isValid() ? QLocale().toString(FDate, QLocale::ShortFormat)
                                        : QStringLiteral("");
        }
        return QLatin1String(pass) + QStringLiteral(" Arrest Number: ") + record.ArrestNo +
               QStringLiteral(" Date: ") + FDateText + QString(14, u' ');
    }

private:
    QDate FDate;
    QString FDateText;
};

// An arrestee being collapsed from consecutive records.
struct TPendingArrestee {
    TArrestee Arrestee;
    QDate ArrDate;
    QString PersonKey;  // person number, or jail booking number
    QString ArrestNo;
};

class TRun {
public:
    TRun(TdtmUCR& ucr, const TUcrHeaderChoices& choices, EArrestReportKind kind,
         IOffenseRunProgress& progress)
        : FUcr(ucr),
          FChoices(choices),
          FKind(kind),
          FProgress(progress),
          FReader(*ucr.dbArrest(), *ucr.dbCFG()),
          FStore(ucr) {
        FChoices.KindText = kind == EArrestReportKind::JailBook ? kJailBookKindText : kKindText;
    }

    TArrestRunResult Execute();

private:
    void InitializeArrestReport();
    void ProcessArrests();
    void ProcessArrestsWithoutAgency();
    // Whether Candidate is another arrestee than the pending one.
    bool IsNewArrestee(const TPendingArrestee& candidate) const;
    void CountPending();
    void LogArrestError(const QString& text) {
        FReport.Errors << FArrestNo + QStringLiteral(": ") + text;
    }
    void LogArrestErrors(const QStringList& texts) {
        for (const QString& text : texts) LogArrestError(text);
    }
    // Once a cancel has been seen it sticks, and CancelRequested is not asked again.
    bool Cancelled() { return FCancelled || (FCancelled = FProgress.CancelRequested()); }

    TdtmUCR& FUcr;
    TUcrHeaderChoices FChoices;
    EArrestReportKind FKind;
    IOffenseRunProgress& FProgress;
    TArrestRecordReader FReader;
    TArrestReportStore FStore;
    TArrestReport FReport;
    TArrestPassCounters FCounters;
    QString FArrestNo;
    std::optional<TPendingArrestee> FPending;
    bool FDataInitialized = false;
    bool FCancelled = false;
    TPanelText FPanelText;
};

TArrestRunResult TRun::Execute() {
    ProcessArrests();
    // Pass 2 is skipped after a cancel in pass 1.
    if (!Cancelled()) ProcessArrestsWithoutAgency();

    TArrestRunResult result;
    result.Counters = FCounters;
    if (Cancelled()) {
        result.Outcome = EOffenseRunOutcome::Cancelled;
        return result;
    }
    // When neither pass selected anything, the default NothingSelected outcome is returned and
    // nothing is written.
    if (FCounters.Reported == 0 && FCounters.NoAgency == 0) return result;

    FProgress.BeginPass(kCaption, 7, false, {});
    FProgress.SetPanelText(QStringLiteral("Calculating Totals"));
    // The total messages carry an empty arrest number and are stored as ": text".
    FArrestNo.clear();
    LogArrestErrors(CalculateArrestTotals(FReport.Lines));

    FReport.Header.ReportCompleted = QDateTime::currentDateTime();
    FProgress.SetPanelText(QStringLiteral("Storing the report"));
    if (!FStore.Write(FReport, [this] { return Cancelled(); })) {
        result.Outcome = EOffenseRunOutcome::Cancelled;
        return result;
    }
    result.Outcome = EOffenseRunOutcome::Completed;
    result.ReportNo = FReport.Header.UcrReportNo;
    result.MessageCount = static_cast<int>(FReport.Errors.size());
    return result;
}

void TRun::InitializeArrestReport() {
    // The header's missing-fact messages are logged before any record is read, so they carry an
    // empty arrest number.
    FDataInitialized = true;
    FReport.Header = FUcr.NewReportHeader(FChoices);
    for (const QString& error : FReport.Header.MissingFactErrors()) LogArrestError(error);
    FStore.CreateLines(FReport);
}

bool TRun::IsNewArrestee(const TPendingArrestee& candidate) const {
    if (!FPending) return true;
    if (FKind == EArrestReportKind::JailBook) {
        // In a jail-book report, an empty booking number never merges with the pending arrestee.
        return candidate.PersonKey.isEmpty() || candidate.PersonKey != FPending->PersonKey;
    }
    // In a regular report, records with the same arrest date and the same person number are one
    // arrestee. For example, (D, P, 130) followed by (D, P, 90) is counted once, as 90.
    return candidate.ArrDate != FPending->ArrDate || candidate.PersonKey != FPending->PersonKey;
}

void TRun::CountPending() {
    if (!FPending) return;
    const QString current = FArrestNo;
    // The counting messages carry the arrest number of the record whose code was kept, and
    // FArrestNo is restored afterwards.
    FArrestNo = FPending->ArrestNo;
    LogArrestErrors(CountArrestee(FReport.Lines, FPending->Arrestee));
    FArrestNo = current;
    FPending.reset();
}

void TRun::ProcessArrests() {
    const int count =
        FReader.Select(TArrestSelection::FromChoices(FChoices, EArrestPass::Reported));
    // With nothing selected, the counter stays 0 and no header or lines are created.
    if (count == 0) {
        FReader.EndRead();
        return;
    }
    FCounters.Reported = count;
    FProgress.BeginPass(kCaption, count, true, {1, 2});
    if (!FDataInitialized) InitializeArrestReport();
    const bool regular = FKind == EArrestReportKind::Regular;
    int position = 0;
    FReader.Read(true, [&](const TArrestRecord& record) {
        if (Cancelled()) return false;
        // In a regular report, expunged or sealed persons are skipped without a step or a message.
        // They still count in FCounters.Reported.
        if (regular && (record.Kvroid == QLatin1String("EXPUNGED") ||
                        record.Kvroid == QLatin1String("SEALED"))) {
            return true;
        }
        FArrestNo = record.ArrestNo;
        // An unreadable date is logged and never becomes pending, so the records on either side of
        // it can still merge.
        if (record.ArrDateUnreadable) {
            FProgress.Step(FPanelText("Pass 1 of 2", record), ++position);
            LogArrestError(UnreadableArrestDateText());
            return true;
        }
        TPendingArrestee candidate;
        candidate.ArrDate = record.ArrDate;
        candidate.PersonKey = regular ? record.Kvroid : record.JailBookNo;
        candidate.ArrestNo = record.ArrestNo;
        // The age-sex and race messages carry this record's number, even if the record is later
        // merged into the pending arrestee.
        const TArrestColumn ageSex = AgeSexColumn(record.Dob, record.ArrDate, record.Sex);
        LogArrestErrors(ageSex.Messages);
        candidate.Arrestee.AgeSex = ageSex.Column;
        const TArrestColumn race = RaceColumn(record.Race);
        LogArrestErrors(race.Messages);
        candidate.Arrestee.Race = race.Column;
        FProgress.Step(FPanelText("Pass 1 of 2", record), ++position);
        const TArrestCode code = MostSeriousChargeCode(record.Charges);
        LogArrestErrors(code.Messages);
        candidate.Arrestee.Code = code.Code;
        if (IsNewArrestee(candidate)) {
            CountPending();
            FPending = candidate;
        } else if (candidate.Arrestee.Code < FPending->Arrestee.Code) {
            FPending = candidate;
        }
        return true;
    });
    // The last arrestee, also after a cancel (the run then stores nothing).
    CountPending();
}

void TRun::ProcessArrestsWithoutAgency() {
    const EArrestPass pass = FKind == EArrestReportKind::JailBook ? EArrestPass::NoAgencyJailBook
                                                                  : EArrestPass::NoAgency;
    const int count = FReader.Select(TArrestSelection::FromChoices(FChoices, pass));
    if (count == 0) {
        FReader.EndRead();
        return;
    }
    FCounters.NoAgency = count;
    FProgress.BeginPass(kCaption, count, true, {2, 2});
    if (!FDataInitialized) InitializeArrestReport();
    int position = 0;
    // Charges are not read in pass 2. Each arrest logs the no-agency message, preceded by the
    // unreadable-date message when its date cannot be read.
    FReader.Read(false, [&](const TArrestRecord& record) {
        if (Cancelled()) return false;
        FArrestNo = record.ArrestNo;
        FProgress.Step(FPanelText("Pass 2 of 2", record), ++position);
        if (record.ArrDateUnreadable) LogArrestError(UnreadableArrestDateText());
        LogArrestError(QStringLiteral("No Reporting Agency Listed"));
        return true;
    });
}

}  // namespace

TArrestSubmissionRun::TArrestSubmissionRun(TdtmUCR& ucr) : FUcr(ucr) {}

TArrestRunResult TArrestSubmissionRun::Run(const TUcrHeaderChoices& choices, EArrestReportKind kind,
                                           IOffenseRunProgress& progress) {
    const TQmWholeCommand whole;
    return TRun(FUcr, choices, kind, progress).Execute();
}
