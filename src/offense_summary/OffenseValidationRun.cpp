/*
 * Builds one offense validation listing in memory and stores it once both passes are done. Run
 * creates a TRun and calls Execute. Execute runs pass 1 over the offenses selected by report date,
 * then pass 2 over those selected by clear date. Each record goes to TOffenseDescriber, and Append
 * keeps the resulting entry and messages. Only when no cancel has been seen is the report stamped
 * and written through TOffenseReportStore. The result's Outcome stays Cancelled unless
 * WriteListing succeeds, so a cancelled result can still carry the pass counts.
 */
#include "offense_summary/OffenseValidationRun.h"

#include <QDateTime>
#include <QLocale>

#include "data_access/QmMSAccess.h"
#include "data_access/QmWholeCommand.h"
#include "offense_summary/OffenseRecordReader.h"
#include "offense_summary/OffenseReportStore.h"
#include "offense_summary/OffenseValidation.h"
#include "ucr_data/ReportRowWriter.h"
#include "ucr_data/dmUCR.h"

QString TValidationRunResult::Text() const {
    const QChar lf(10);
    // A bare line feed, so the text is, for example, "3 Offense Reports Processed.", a line feed,
    // "0 Clearances Processed." and a line feed.
    return QString::number(OffenseReports) + QStringLiteral(" Offense Reports Processed.") + lf +
           QString::number(Clearances) + QStringLiteral(" Clearances Processed.") + lf;
}

namespace {

const QString kKindText = QStringLiteral("Offense Validation - ");

// "Pass N of 2 Offense Number: ... Date: ..." and six blanks.
QString PanelText(const char* pass, const QString& offenseNo, const QDate& date) {
    // An invalid date leaves the text after "Date: " empty instead of printing a placeholder.
    return QLatin1String(pass) + QStringLiteral(" Offense Number: ") + offenseNo +
           QStringLiteral(" Date: ") +
           (date.isValid() ? QLocale().toString(date, QLocale::ShortFormat) : QString()) +
           QStringLiteral("      ");
}

// The configured description of each offense line, by Offense_Type.
// The listing describes by the same configuration the submission counts
// on, so it cannot be made without it (CreateConfiguredLines).
QHash<int, QString> OffenseDescriptions(TQmMSQuery& configuration) {
    QHash<int, QString> descriptions;
    // The lambda returns to CreateConfiguredLines the number of rows it read, duplicates included.
    CreateConfiguredLines("URCfgOff", [&] {
        int rows = 0;
        // Closing first makes the query start again from its first row even if it was left open.
        configuration.Close();
        configuration.Open();
        for (; !configuration.Eof(); configuration.Next(), ++rows) {
            const int code = configuration.FieldByName(QStringLiteral("Offense_Type")).AsInteger();
            // The first row of a repeated Offense_Type wins. For example, rows (220, "A") and
            // (220, "B") map 220 to "A", and rows becomes 2.
            if (!descriptions.contains(code)) {
                descriptions.insert(
                    code, configuration.FieldByName(QStringLiteral("Description")).AsString());
            }
        }
        configuration.Close();
        return rows;
    });
    return descriptions;
}

class TRun {
public:
    TRun(TdtmUCR& ucr, const TUcrHeaderChoices& choices, const QString& category,
         IOffenseRunProgress& progress)
        : FChoices(choices),
          FCategory(category),
          FProgress(progress),
          FReader(*ucr.dbOffense(), *ucr.dbCFG()),
          FStore(ucr),
          FDescriptions(OffenseDescriptions(*ucr.qryUCRCfgOff())),
          FDescriber(FDescriptions) {
        // This is set on the run's own copy before the header is made, so the header says, for
        // example, "Offense Validation - All Categories".
        FChoices.KindText = kKindText + category;
        FReport.Header = ucr.NewReportHeader(FChoices);
    }

    TValidationRunResult Execute();

private:
    void ListReported();
    void ListCleared();
    // Keeps the entry, if any, and the messages of the offense.
    void Append(std::optional<TValidationEntry> entry, const TOffenseRecord& record,
                const QStringList& messages) {
        // Messages are kept even when the offense has no entry, so problems of offenses outside
        // the category still reach the report.
        FReport.AddMessages(messages, record.OffenseNo);
        if (entry) FEntries.push_back(std::move(*entry));
    }
    // The assignment inside the || makes a cancel sticky: once seen, progress is not asked again
    // and every later check returns true.
    bool Cancelled() { return FCancelled || (FCancelled = FProgress.CancelRequested()); }

    TUcrHeaderChoices FChoices;
    QString FCategory;
    IOffenseRunProgress& FProgress;
    TOffenseRecordReader FReader;
    TOffenseReportStore FStore;
    TOffenseReport FReport;  // header and messages
    // This must be declared before FDescriber, which keeps a reference to it. Members are built in
    // declaration order, so that order lets the describer bind to an already filled hash.
    QHash<int, QString> FDescriptions;
    TOffenseDescriber FDescriber;
    std::vector<TValidationEntry> FEntries;
    TValidationRunResult FResult;
    bool FCancelled = false;
};

TValidationRunResult TRun::Execute() {
    ListReported();
    if (!Cancelled()) ListCleared();
    // This reads the flag directly, so a cancel request made after the last record is first polled
    // by WriteListing's callback.
    if (FCancelled) return FResult;
    FReport.Header.ReportCompleted = QDateTime::currentDateTime();
    FProgress.SetPanelText(QStringLiteral("Storing the report"));
    // A false return leaves Outcome as Cancelled, with only the two pass counts filled.
    if (!FStore.WriteListing(FReport, FEntries, [this] { return Cancelled(); })) return FResult;
    FResult.Outcome = EOffenseRunOutcome::Completed;
    FResult.ReportNo = FReport.Header.UcrReportNo;
    FResult.EntryCount = static_cast<int>(FEntries.size());
    FResult.MessageCount = FReport.Errors.Count();
    return FResult;
}

void TRun::ListReported() {
    const int count =
        FReader.Select(TOffenseSelection::FromChoices(FChoices, EOffenseDate::ReportDate));
    // An empty selection still lets the listing be stored, with this message. EndRead is called
    // because Read never runs for it.
    if (count == 0) {
        FReader.EndRead();
        FReport.Errors.Add(QStringLiteral("No Reported Dates Match Request"));
        return;
    }
    // This counts every selected record, including unfounded ones and those whose report date is
    // unreadable.
    FResult.OffenseReports = count;
    FProgress.BeginPass(QString(), count, true, {1, 2});
    int position = 0;
    FReader.Read({}, [&](const TOffenseRecord& record) {
        if (Cancelled()) return false;
        FProgress.Step(PanelText("Pass 1 of 2", record.OffenseNo, record.RepDate), ++position);
        // A record with an unreadable report date gets a message but no entry, and is skipped
        // before the unfounded check.
        if (record.RepDateUnreadable) {
            FReport.AddMessages({UnreadableReportDateText()}, record.OffenseNo);
            return true;
        }
        // ReportedEntry requires a record that is not unfounded.
        if (record.IsUnfounded()) return true;
        QStringList messages;
        std::optional<TValidationEntry> entry =
            FDescriber.ReportedEntry(record, FCategory, messages);
        Append(std::move(entry), record, messages);
        return true;
    });
}

void TRun::ListCleared() {
    const int count =
        FReader.Select(TOffenseSelection::FromChoices(FChoices, EOffenseDate::ClearDate));
    if (count == 0) {
        FReader.EndRead();
        FReport.Errors.Add(QStringLiteral("No Clearance Dates Match Request"));
        return;
    }
    FProgress.BeginPass(QString(), count, true, {2, 2});
    int position = 0;
    FReader.Read({}, [&](const TOffenseRecord& record) {
        if (Cancelled()) return false;
        // The count is taken before the skips below, so a record marked cleared counts even when
        // its clear date is invalid or it is unfounded.
        if (record.LCleared) ++FResult.Clearances;
        FProgress.Step(PanelText("Pass 2 of 2", record.OffenseNo, record.ClearDate), ++position);
        // ClearedEntry requires a record that is not unfounded. A record without a valid clear
        // date has no clearance to list.
        if (!record.ClearDate.isValid() || record.IsUnfounded()) return true;
        QStringList messages;
        std::optional<TValidationEntry> entry =
            FDescriber.ClearedEntry(record, FCategory, messages);
        Append(std::move(entry), record, messages);
        return true;
    });
}

}  // namespace

TOffenseValidationRun::TOffenseValidationRun(TdtmUCR& ucr) : FUcr(ucr) {}

TValidationRunResult TOffenseValidationRun::Run(const TUcrHeaderChoices& choices,
                                                const QString& category,
                                                IOffenseRunProgress& progress) {
    const TQmWholeCommand whole;
    return TRun(FUcr, choices, category, progress).Execute();
}
