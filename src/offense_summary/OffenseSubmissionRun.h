// TOffenseSubmissionRun: one offense submission, from the dialog's choices
// to the stored report. Free of widgets; the progress window and the batch
// tool drive it through IOffenseRunProgress.
//
// The run reads the offenses reported in the period (pass 1) and counts
// them; passes 3a and 3b count the recovered property and vehicles of the
// same offenses from that read. Pass 2 reads the offenses cleared in the
// period and counts their clearances. The totals follow. Everything is
// counted in memory; when the run completes, the header, every line and
// every message are written in one transaction on the UCR store. A
// cancelled run, one that selected nothing, and one that meets a database
// error write nothing.
#pragma once

#include <QDate>
#include <QString>
#include <memory>

class TdtmUCR;
struct TUcrHeaderChoices;

// Row counts of the four passes: offenses reported, offenses cleared,
// property items and vehicle items of the offenses reported.
struct TOffensePassCounters {
    int OffenseReports = 0;
    int Clearances = 0;
    int PropertyItems = 0;
    int VehicleItems = 0;

    long long Sum() const {
        return static_cast<long long>(OffenseReports) + Clearances + PropertyItems + VehicleItems;
    }
    // The four lines of the final message, each ending with a line feed:
    // "N Offense Reports Processed.", "N Clearances Processed.",
    // "N Property Recovery Items Processed.", "N Vehicle Recovery Items Processed.".
    QString Text() const;
};

// Which of a run's passes over the records a pass is: Number of Count
// (from 1); Count 0 for a step outside them (the totals).
struct TRunPass {
    int Number = 0;
    int Count = 0;
};

// The progress of a whole run in thousandths at row Position of Maximum of
// Pass: every pass an equal share, the passes before it complete. A step
// outside the passes: Position of Maximum alone.
int RunProgressPermille(TRunPass pass, int position, int maximum);

// What a run shows while it works, and how it learns of a cancel request.
class IOffenseRunProgress {
public:
    virtual ~IOffenseRunProgress() = default;
    // A pass begins: the window caption ("Offense Reports Progress", ...;
    // empty: the caption stays), the pass's number of rows (Maximum) and
    // which pass it is. Show: the window is to be shown (pass 1 only).
    virtual void BeginPass(const QString& caption, int maximum, bool show, TRunPass pass) = 0;
    // A row of the pass: the panel text and the gauge position.
    virtual void Step(const QString& panelText, int position) = 0;
    // A step without a gauge ("Calculating Totals").
    virtual void SetPanelText(const QString& text) = 0;
    // Lets pending work of the caller run (window messages); true when the
    // user asked to cancel.
    virtual bool CancelRequested() = 0;
};

enum class EOffenseRunOutcome {
    Completed,        // the report is stored
    NothingSelected,  // no pass selected a row; nothing stored
    Cancelled,        // nothing stored
};

struct TOffenseRunResult {
    EOffenseRunOutcome Outcome = EOffenseRunOutcome::NothingSelected;
    QString ReportNo;  // the stored report (Completed only)
    TOffensePassCounters Counters;
    int MessageCount = 0;  // messages stored with the report
};

class TOffenseSubmissionRun {
public:
    // Ucr: the UCR module whose connections and configuration the run
    // uses; it must outlive the run.
    explicit TOffenseSubmissionRun(TdtmUCR& ucr);
    ~TOffenseSubmissionRun();
    TOffenseSubmissionRun(const TOffenseSubmissionRun&) = delete;
    TOffenseSubmissionRun& operator=(const TOffenseSubmissionRun&) = delete;

    // Runs one offense submission for Choices (its KindText is set here).
    // Progress is asked for a cancel request between the records and, while
    // the report is stored, up to just before the commit: a request seen
    // there stores nothing (Cancelled). Database errors, and report lines
    // that cannot be created from the state configuration, throw EQmError
    // saying why; nothing is stored then.
    TOffenseRunResult Run(const TUcrHeaderChoices& choices, IOffenseRunProgress& progress);

    // Statements executed and connections opened by the last run (by the
    // process while it ran).
    qint64 StatementsIssued() const { return FStatements; }
    qint64 ConnectionsOpened() const { return FConnections; }

private:
    TdtmUCR& FUcr;
    qint64 FStatements = 0;
    qint64 FConnections = 0;
};

// The confirmation text of a run: "Verify selected information: ", the
// agency abbreviation or "All Agencies", a blank and the period in words
// ("1 January 2025 to 31 December 2025").
QString VerifySelectionText(const QString& agency, const QDate& dateFrom, const QDate& dateTo);

// What records a run selects, for the message of a run that found none.
enum class ESelectedRecords { Offenses, Arrests };
// "No Report Generated." and, on a line of its own, that the agency (its
// name, or "All Agencies") has no such records in the period, in words, and
// what to check.
QString NoReportGeneratedText(ESelectedRecords records, const TUcrHeaderChoices& choices);
