#include "offense_summary/OffenseSubmissionRun.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>

#include "data_access/QmDateText.h"
#include "data_access/QmErrors.h"
#include "data_access/QmSQLDatabase.h"
#include "data_access/QmWholeCommand.h"
#include "offense_summary/OffenseCounting.h"
#include "offense_summary/OffenseRecordReader.h"
#include "offense_summary/OffenseReportStore.h"
#include "ucr_data/dmUCR.h"

QString TOffensePassCounters::Text() const {
    const QChar lf(10);
    return QString::number(OffenseReports) + QStringLiteral(" Offense Reports Processed.") + lf +
           QString::number(Clearances) + QStringLiteral(" Clearances Processed.") + lf +
           QString::number(PropertyItems) + QStringLiteral(" Property Recovery Items Processed.") +
           lf + QString::number(VehicleItems) +
           QStringLiteral(" Vehicle Recovery Items Processed.") + lf;
}

int RunProgressPermille(TRunPass pass, int position, int maximum) {
    const double done = maximum > 0 ? std::clamp(double(position) / maximum, 0.0, 1.0) : 0.0;
    if (pass.Count <= 0) return int(done * 1000);
    return int((std::clamp(pass.Number - 1, 0, pass.Count) + done) * 1000 / pass.Count);
}

QString VerifySelectionText(const QString& agency, const QDate& dateFrom, const QDate& dateTo) {
    return QStringLiteral("Verify selected information: ") +
           (agency.isEmpty() ? QStringLiteral("All Agencies") : agency) + u' ' +
           PeriodInWords(dateFrom, dateTo);
}

QString NoReportGeneratedText(ESelectedRecords records, const TUcrHeaderChoices& choices) {
    const QString agency =
        choices.AgencyName.isEmpty() ? QStringLiteral("All Agencies") : choices.AgencyName;
    const QString none = records == ESelectedRecords::Offenses
                             ? QStringLiteral("No offense of %1 was reported or cleared from %2.")
                             : QStringLiteral("No arrest of %1 was made from %2.");
    return QStringLiteral("No Report Generated.\n") +
           none.arg(agency, PeriodInWords(choices.DateFrom, choices.DateTo)) +
           QStringLiteral(" Check the agency and the period.");
}

namespace {

const QString kKindText = QStringLiteral("Offense Submission Report");

// Offenses reported, clearances, recovered property, recovered vehicles.
constexpr int kPasses = 4;

// The panel text of a row: "Pass N of 4 Offense Number: ... Date: ..." and six blanks.
QString PanelText(int pass, const QString& offenseNo, const QString& date) {
    return QStringLiteral("Pass %1 of %2 Offense Number: ").arg(pass).arg(kPasses) + offenseNo +
           QStringLiteral(" Date: ") + date + QStringLiteral("      ");
}

// A date in the workstation's short format. Records come roughly in date
// order, so the last date's text is kept rather than formatted again.
class TDateText {
public:
    const QString& operator()(const QDate& date) {
        if (date != FDate || FText.isNull()) {
            FDate = date;
            FText = date.isValid() ? QLocale().toString(date, QLocale::ShortFormat)
                                   : QStringLiteral("");
        }
        return FText;
    }

private:
    QDate FDate;
    QString FText;
};

QString FlagText(bool flag) { return flag ? QStringLiteral("True") : QStringLiteral("False"); }

// A recovered item of an offense reported in the period whose recoveries
// count, kept from pass 1 for passes 3a and 3b. Position: the item's place
// among all items of its kind.
template <typename Item>
struct TRecoveryItem {
    QString OffenseNo;
    int Position = 0;
    Item Row;
};

// One run: the report being built, the counting rules and the passes.
class TRun {
public:
    TRun(TdtmUCR& ucr, const TUcrHeaderChoices& choices, IOffenseRunProgress& progress)
        : FUcr(ucr),
          FChoices(choices),
          FProgress(progress),
          FReader(*ucr.dbOffense(), *ucr.dbCFG()),
          FStore(ucr) {
        FChoices.KindText = kKindText;
    }

    TOffenseRunResult Execute();

private:
    void InitializeReport();
    void ProcessOffenses();
    void ProcessClearances();
    template <typename Item, typename CountItem>
    void ProcessRecoveries(int pass, const char* caption, int count,
                           const std::vector<TRecoveryItem<Item>>& items, CountItem countItem);
    // The class of Record; its messages go to the report.
    TOffenseClass Classify(const TOffenseRecord& record);
    // Keeps the recovered items of the offense in work for passes 3a and 3b.
    void KeepRecoveries(const TOffenseRecord& record, const TOffenseClass& offenseClass);
    bool Cancelled() { return FCancelled || (FCancelled = FProgress.CancelRequested()); }

    TdtmUCR& FUcr;
    TUcrHeaderChoices FChoices;
    IOffenseRunProgress& FProgress;
    TOffenseRecordReader FReader;
    TOffenseReportStore FStore;
    TOffenseReport FReport;
    TOffensePassCounters FCounters;
    bool FDataInitialized = false;
    bool FCancelled = false;
    TDateText FDateText;
    int FClearancesCounted = 0;   // clearances counted while pass 1 read
    int FClearancesSelected = 0;  // offenses read by pass 1 that pass 2 selects too
    std::vector<TRecoveryItem<TOffenseProperty>> FPropertyItems;
    std::vector<TRecoveryItem<TOffenseVehicle>> FVehicleItems;
};

TOffenseRunResult TRun::Execute() {
    ProcessOffenses();
    if (!Cancelled()) ProcessClearances();
    if (!Cancelled()) {
        ProcessRecoveries(3, "Offense Property Recovery Progress", FCounters.PropertyItems,
                          FPropertyItems, CountRecoveredProperty);
    }
    if (!Cancelled()) {
        ProcessRecoveries(4, "Offense Vehicle Recovery Progress", FCounters.VehicleItems,
                          FVehicleItems, CountRecoveredVehicle);
    }

    TOffenseRunResult result;
    result.Counters = FCounters;
    if (FCancelled) {
        result.Outcome = EOffenseRunOutcome::Cancelled;
        return result;
    }
    FProgress.SetPanelText(QStringLiteral("Calculating Totals"));
    // The totals' messages belong to no offense.
    if (FDataInitialized) FReport.AddMessages(CalculateTotals(FReport), QString());
    if (FCounters.Sum() < 1) return result;

    FReport.Header.ReportCompleted = QDateTime::currentDateTime();
    FProgress.SetPanelText(QStringLiteral("Storing the report"));
    // A cancel request is honoured until the commit.
    if (!FStore.Write(FReport, [this] { return Cancelled(); })) {
        result.Outcome = EOffenseRunOutcome::Cancelled;
        return result;
    }
    result.Outcome = EOffenseRunOutcome::Completed;
    result.ReportNo = FReport.Header.UcrReportNo;
    result.MessageCount = FReport.Errors.Count();
    return result;
}

void TRun::InitializeReport() {
    FDataInitialized = true;
    FReport.Header = FUcr.NewReportHeader(FChoices);
    // Messages of the report itself, led by an empty offense number.
    FReport.AddMessages(FReport.Header.MissingFactErrors(), QString());
    // A report without its lines is not a report: the run ends here.
    FStore.CreateLines(FReport);
}

void TRun::ProcessOffenses() {
    const int count =
        FReader.Select(TOffenseSelection::FromChoices(FChoices, EOffenseDate::ReportDate));
    if (count == 0) {
        FReader.EndRead();
        return;
    }
    FCounters.OffenseReports = count;
    FProgress.BeginPass(QStringLiteral("Offense Reports Progress"), count, true, {1, kPasses});
    if (!FDataInitialized) InitializeReport();
    int position = 0;
    FReader.Read({}, [&](const TOffenseRecord& record) {
        if (Cancelled()) return false;
        if (record.RepDateUnreadable) {
            FProgress.Step(PanelText(1, record.OffenseNo, QString()), ++position);
            FReport.AddMessages({UnreadableReportDateText()}, record.OffenseNo);
            return true;
        }
        if (record.ClearedInPeriod) ++FClearancesSelected;
        FCounters.PropertyItems += static_cast<int>(record.Property.size());
        FCounters.VehicleItems += static_cast<int>(record.Vehicles.size());
        FProgress.Step(PanelText(1, record.OffenseNo, FDateText(record.RepDate)), ++position);
        if (record.IsUnfounded()) return true;
        const TOffenseClass offenseClass = Classify(record);
        FReport.Add(CountReportedOffense(record, offenseClass, FReport), record.OffenseNo);
        KeepRecoveries(record, offenseClass);
        // Its clearance, if it was cleared in the period too: the clearance
        // pass then reads only the offenses reported before or after.
        if (record.ClearedInPeriod) {
            FReport.Add(CountClearedOffense(record, offenseClass, FReport), record.OffenseNo);
            ++FClearancesCounted;
        }
        return true;
    });
}

TOffenseClass TRun::Classify(const TOffenseRecord& record) {
    QStringList messages;
    TOffenseClass offenseClass = ClassifyOffense(record, messages);
    FReport.AddMessages(messages, record.OffenseNo);
    return offenseClass;
}

void TRun::KeepRecoveries(const TOffenseRecord& record, const TOffenseClass& offenseClass) {
    const bool counts = CountsRecoveries(offenseClass);
    // Positions continue the items of the offenses before this one.
    int propertyPosition = FCounters.PropertyItems - static_cast<int>(record.Property.size());
    for (const TOffenseProperty& item : record.Property) {
        ++propertyPosition;
        if (counts && item.IsRecovered())
            FPropertyItems.push_back({record.OffenseNo, propertyPosition, item});
    }
    int vehiclePosition = FCounters.VehicleItems - static_cast<int>(record.Vehicles.size());
    for (const TOffenseVehicle& item : record.Vehicles) {
        ++vehiclePosition;
        if (counts && item.IsRecoveredCode())
            FVehicleItems.push_back({record.OffenseNo, vehiclePosition, item});
    }
}

void TRun::ProcessClearances() {
    // The offenses cleared in the period: those pass 1 read, and the ones
    // reported before or after the period, selected here.
    TOffenseSelection selection = TOffenseSelection::FromChoices(FChoices, EOffenseDate::ClearDate);
    selection.NotReportedInPeriod = true;
    const int count = FClearancesSelected + FReader.Select(selection);
    if (count == 0) {
        FReader.EndRead();
        return;
    }
    FCounters.Clearances = count;
    FProgress.BeginPass(QStringLiteral("Offense Clearances Progress"), count, false, {2, kPasses});
    if (!FDataInitialized) InitializeReport();
    int position = FClearancesCounted;
    FReader.Read({}, [&](const TOffenseRecord& record) {
        if (Cancelled()) return false;
        FProgress.Step(PanelText(2, record.OffenseNo, FDateText(record.RepDate)), ++position);
        if (record.IsUnfounded()) return true;
        FReport.Add(CountClearedOffense(record, Classify(record), FReport), record.OffenseNo);
        return true;
    });
}

template <typename Item, typename CountItem>
void TRun::ProcessRecoveries(int pass, const char* caption, int count,
                             const std::vector<TRecoveryItem<Item>>& items, CountItem countItem) {
    if (count == 0) return;
    FProgress.BeginPass(QLatin1String(caption), count, false, {pass, kPasses});
    if (!FDataInitialized) InitializeReport();
    for (const TRecoveryItem<Item>& item : items) {
        if (Cancelled()) return;
        FProgress.Step(PanelText(pass, item.OffenseNo, FlagText(item.Row.Recovered)),
                       item.Position);
        FReport.Add(countItem(item.Row, FReport), item.OffenseNo);
    }
}

}  // namespace

TOffenseSubmissionRun::TOffenseSubmissionRun(TdtmUCR& ucr) : FUcr(ucr) {}

TOffenseSubmissionRun::~TOffenseSubmissionRun() = default;

TOffenseRunResult TOffenseSubmissionRun::Run(const TUcrHeaderChoices& choices,
                                             IOffenseRunProgress& progress) {
    const TQmWholeCommand whole;
    const qint64 statements = TQmSQLDatabase::StatementsExecutedInProcess();
    const qint64 connections = TQmSQLDatabase::ConnectionsOpenedInProcess();
    const auto count = [&] {
        FStatements = TQmSQLDatabase::StatementsExecutedInProcess() - statements;
        FConnections = TQmSQLDatabase::ConnectionsOpenedInProcess() - connections;
    };
    try {
        TOffenseRunResult result = TRun(FUcr, choices, progress).Execute();
        count();
        return result;
    } catch (...) {
        count();
        throw;
    }
}
