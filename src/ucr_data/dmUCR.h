// TdtmUCR: the UCR store, the state configuration and the source queries
// over the offense, arrest, configuration and CAD databases; report header
// creation and report deletion.
//
// One instance, dtmUCR, lives from start-up to exit and owns its
// configuration component, connections and datasets (children). Other
// modules use the datasets directly by their names. User-interface thread
// only.
//
// Selecting a report: the main window calls SelectReport(row) when its
// selection moves (or tblUCRAfterScroll() after moving tblUCR itself).
// While ScopesEnabled(), that restricts every detail dataset to the
// selected report; SetScopesEnabled(false) leaves them as they are.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "ucr_data/UcrDerivedFields.h"

class TQmConfigInfo;
class TQmCustomDataSet;
class TQmMSQuery;
class TQmMSTable;
class TQmSQLDatabase;

// The facts of the user who builds a report.
struct TUcrPreparer {
    QString UserName;    // login name
    QString PreparedBy;  // full name, first name first
    QString Telephone;   // as stored by the access module
};

// The facts of the user who builds a report and of the installation's
// primary agency that a new report's header takes (see SignedInHeaderFacts).
struct TUcrHeaderFacts {
    TUcrPreparer Preparer;
    // The primary agency's ORI as the configuration module holds it;
    // "XXXX" when unknown: the header then takes the ORI of the first
    // primary agency of CFGAGNCY.
    QString PrimaryAgencyORI = QStringLiteral("XXXX");
};

// The choices of the agency and date-range dialog for a new report, with
// the header facts the caller gives.
struct TUcrHeaderChoices {
    // "Offense Submission Report", "Arrest Submission Report" or
    // "Offense Validation - " and the category.
    QString KindText;
    QString Agency;      // abbreviation; empty for all agencies
    QString AgencyName;  // the name shown in the dialog ("All Agencies", ...)
    QDate DateFrom;
    QDate DateTo;
    QString County;       // empty: none chosen
    QString PrimaryArea;  // empty: none chosen
    QString SubArea;      // empty: none chosen
    TUcrHeaderFacts Facts;
};

// One UCR header row; texts already cut to their column sizes.
struct TUcrHeader {
    QString UNIQUEKEY;
    QString UcrReportNo;
    QString ReportType;
    QDateTime ReportTime;
    QString Agency;
    QString AgencyORI;
    QDate DateFrom;
    QDate DateTo;
    QString UserName;
    QString PreparedBy;
    QString Telephone;
    QDateTime ReportCompleted;  // invalid until the run completes
    QString AgencyFull;

    // The report errors of missing facts, in the order "Agency ORI
    // missing.", "Agency name missing.", "Preparer's full name missing.",
    // "Preparer's phone number missing."; empty when all are present.
    QStringList MissingFactErrors() const;
};

class TdtmUCR : public QObject {
    Q_OBJECT
public:
    // Reads the configuration, connects dbUCR, dbOffense, dbArrest and dbCFG
    // and opens the datasets of DataModuleCreate (dbCAD connects there).
    // Throws when that fails (start-up then ends).
    // ScopeDetails false starts with ScopesEnabled() off, so that no
    // detail dataset reads a report's rows (a program that reads reports
    // through its own statements).
    explicit TdtmUCR(QObject* owner = nullptr, bool scopeDetails = true);
    ~TdtmUCR() override;

    TdtmUCR(const TdtmUCR&) = delete;
    TdtmUCR& operator=(const TdtmUCR&) = delete;

    // Creation handler: opens the configuration, store and geography
    // datasets and qryArrValidationRpt (dates unset: no rows), resumes
    // control notification and selects the oldest report.
    void DataModuleCreate();

    TQmConfigInfo* QmConfigInfo() const { return FQmConfigInfo; }
    TQmSQLDatabase* dbUCR() const { return FdbUCR; }
    TQmSQLDatabase* dbOffense() const { return FdbOffense; }
    TQmSQLDatabase* dbArrest() const { return FdbArrest; }
    TQmSQLDatabase* dbCFG() const { return FdbCFG; }
    TQmSQLDatabase* dbCAD() const { return FdbCAD; }

    // UCR store (dbUCR). tblUCR: every report, oldest first.
    TQmMSQuery* tblUCR() const { return FtblUCR; }
    TQmMSQuery* tblUcrOffense() const { return FtblUcrOffense; }
    TQmMSQuery* tblUcrProperty() const { return FtblUcrProperty; }
    TQmMSQuery* tblUcrVehicle() const { return FtblUcrVehicle; }
    TQmMSQuery* tblUcrArson() const { return FtblUcrArson; }
    TQmMSQuery* tblUcrArrest() const { return FtblUcrArrest; }
    TQmMSQuery* tblUcrError() const { return FtblUcrError; }
    TQmMSQuery* qryDupError() const { return FqryDupError; }
    TQmMSQuery* tblUcrVal() const { return FtblUcrVal; }
    TQmMSQuery* tblUCRValClear() const { return FtblUCRValClear; }

    // State configuration (dbUCR), rows of State 'FL' only, ascending code.
    TQmMSTable* tblUcrCfgOff() const { return FtblUcrCfgOff; }
    TQmMSTable* tblUcrCfgProp() const { return FtblUcrCfgProp; }
    TQmMSTable* tblUcrCfgArr() const { return FtblUcrCfgArr; }
    TQmMSTable* tblUcrCfgArson() const { return FtblUcrCfgArson; }
    TQmMSQuery* qryUCRCfgOff() const { return FqryUCRCfgOff; }
    TQmMSQuery* qryUCRCfgProp() const { return FqryUCRCfgProp; }
    TQmMSQuery* qryUCRCfgArson() const { return FqryUCRCfgArson; }

    // Source queries; never written through. qryArrValidationRpt: the
    // arrestee listing (StartDate, EndDate); qryCADCfg: the names of the
    // geographic areas.
    TQmMSQuery* qryArrValidationRpt() const { return FqryArrValidationRpt; }
    TQmMSQuery* qryCADCfg() const { return FqryCADCfg; }

    // Delete statements (dbUCR), parameter UcrReportNo.
    TQmMSQuery* qryDeleteUCROffense() const { return FqryDeleteUCROffense; }
    TQmMSQuery* qryDeleteUCRProperty() const { return FqryDeleteUCRProperty; }
    TQmMSQuery* qryDeleteUCRVehicle() const { return FqryDeleteUCRVehicle; }
    TQmMSQuery* qryDeleteUCRArson() const { return FqryDeleteUCRArson; }
    TQmMSQuery* qryDeleteUCRError() const { return FqryDeleteUCRError; }
    TQmMSQuery* qryDeleteUCRVal() const { return FqryDeleteUCRVal; }
    TQmMSQuery* qryDeleteUCRArrest() const { return FqryDeleteUCRArrest; }
    // The UCR header row of one report (parameter UcrReportNo); deletion
    // and SaveReportFacts change it through this dataset, under its lock.
    TQmMSQuery* qryUCRReport() const { return FqryUCRReport; }

    // Restricts every detail dataset (offense, vehicle, property, arson,
    // error, validation, cleared validation, arrest) to ReportNo, bound as
    // a parameter, and reopens it; ordering and columns stay. The rows are
    // read when a dataset is first read (OpenWhenRead), so that moving
    // through the list of reports reads no report's rows.
    void ScopeDetailsToReport(const QString& reportNo);

    // Whether moves of tblUCR rescope the detail datasets (initially true).
    bool ScopesEnabled() const { return FScopesEnabled; }
    void SetScopesEnabled(bool on) { FScopesEnabled = on; }
    // Moves tblUCR to Row (0-based; clamped to the last row) and runs
    // tblUCRAfterScroll. Returns false, moving nothing, when tblUCR is
    // closed or empty.
    bool SelectReport(int row);
    // Row of tblUCR holding ReportNo, or -1.
    int ReportRow(const QString& reportNo) const;
    // After a move of tblUCR: while ScopesEnabled, scopes the detail
    // datasets to the current report (to none when tblUCR is empty).
    void tblUCRAfterScroll();

    // Derived fields of the current row of a dataset, by field name.
    // tblUCR: ReportingPeriod, ReportingYear, Agency (display text).
    QVariantMap tblUCRCalcFields() const;
    // tblUcrOffense: UCROffenseType, DV_OffenseType (null when none).
    QVariantMap tblUcrOffenseCalcFields() const;
    // tblUcrArson: UCRLocationType (null when none).
    QVariantMap tblUcrArsonCalcFields() const;
    // tblUcrArrest: TotalJuv, TotalAdult, TotalArr, UCRArrestType (null when
    // none). Throws EUcrIntegerOverflow when a total overflows.
    QVariantMap tblUcrArrestCalcFields() const;
    // Display text of tblUCR's Agency: "ALL" for the empty abbreviation.
    QString tblUCRAgencyGetText() const;

    // False suspends control notification of tblUCR, tblUcrArrest,
    // tblUcrOffense, tblUcrProperty, tblUcrVehicle, tblUcrError and
    // tblUcrVal; true resumes it. Suspensions nest per dataset; a resume
    // with none outstanding does nothing. Emits ControlsStateChanged.
    void SetUcrDataSource(bool active);
    // Whether the dataset's controls are notified (no suspension outstanding).
    bool ControlsEnabled(const TQmCustomDataSet* dataSet) const;

    // Key of the Florida UCR system (FK_UCRSystem).
    static QString FloridaUcrSystem();
    // Keys of the Florida UCR property types the classification tests.
    static QString AutoPartsPropertyType();
    static QString BicyclePropertyType();

    static QString StripPhoneNumber(const QString& phoneNumber) {
        return ::StripPhoneNumber(phoneNumber);
    }
    // Size of a text column of a UCR store table (names without regard to
    // case), or -1 when the column is not a sized text column.
    static int ColumnSize(const QString& table, const QString& column);
    static int HeaderColumnSize(const QString& column) {
        return ColumnSize(QStringLiteral("UCR"), column);
    }

    // A new, pending report header for Choices: the report number is Now
    // formatted "yyyyMMddHHmmss", moved on by whole seconds until no stored
    // report has it, but never ahead of the clock: when every second up to
    // the clock is taken, the choice waits for the next one. ReportTime is
    // that instant. AgencyORI and AgencyFull
    // come from the chosen agency's row; for all agencies from the primary
    // agency's ORI and the dialog's name. Nothing is written. Database
    // errors pass through.
    TUcrHeader NewReportHeader(const TUcrHeaderChoices& choices,
                               const QDateTime& now = QDateTime::currentDateTime());
    // Writes Header as a new UCR row inside the caller's transaction, if
    // any. When its number was taken meanwhile, moves number and
    // ReportTime on to the next free second first (never ahead of the
    // clock, as NewReportHeader); a ReportCompleted before the new
    // ReportTime becomes the current instant. Inside a transaction the
    // choice and the insert are one step: concurrent writers wait for the
    // chosen number to be committed. Does not refresh tblUCR.
    void InsertReportHeader(TUcrHeader& header);
    // Sets and stores the header's completion instant.
    void CompleteReportHeader(TUcrHeader& header,
                              const QDateTime& completed = QDateTime::currentDateTime());
    // The stored header of ReportNo; empty when there is none. Texts lose
    // their trailing blanks. Database errors pass through.
    std::optional<TUcrHeader> ReadReportHeader(const QString& reportNo) const;
    // Stores the header's AgencyORI, AgencyFull, PreparedBy and Telephone
    // in its row (by UcrReportNo), editing the row under its record lock;
    // the caller cuts them to their columns. Throws EQmDBLockError when
    // another workstation holds the row (nothing is stored), EQmError when
    // the report does not exist.
    void SaveReportFacts(const TUcrHeader& header);
    // NewReportHeader and InsertReportHeader in one transaction (the
    // caller's, when one is open on dbUCR); reopens tblUCR on the new report
    // when this call committed. Returns the report number; Created, when
    // given, receives the header.
    QString CreateReportHeader(const TUcrHeaderChoices& choices, TUcrHeader* created = nullptr,
                               const QDateTime& now = QDateTime::currentDateTime());

    // Deletes every row of ReportNo: UCROff, UCRPrp, UCRVeh, UCRError,
    // UCRVal, UCRArson, UCRArr, then the UCR header, in one transaction (the
    // caller's, when one is open on dbUCR). The header is deleted under its
    // record lock: when another workstation holds it, EQmDBLockError rolls
    // the whole deletion back. OnStep receives the status text
    // before each step. On failure everything is rolled back and the error
    // passes through. Then reopens tblUCR (when this call committed).
    // Returns whether this call removed the header, from the rows its own
    // delete removed: false when the report did not exist or another
    // program deleted it first. An empty ReportNo deletes nothing.
    bool DeleteReport(const QString& reportNo,
                      const std::function<void(const QString& stepText)>& onStep = {});

    // Reopens tblUCR, keeps the current report selected when it still
    // exists (else the first), and runs tblUCRAfterScroll.
    void RefreshReports();

signals:
    // The notification state of the datasets of SetUcrDataSource changed.
    void ControlsStateChanged();

private:
    void CreateDataSets();
    TQmMSQuery* NewQuery(TQmSQLDatabase* db, const char* name, const QString& sql);
    TQmMSTable* NewConfigTable(const char* name, const char* table, const char* codeColumn);
    QString AgencyFact(const QString& agency, const QString& column) const;
    QString FreeReportNo(QDateTime& instant) const;
    // Returns the number of header rows removed.
    int DeleteReportRows(const QString& reportNo,
                         const std::function<void(const QString&)>& onStep);
    QString CurrentReportNo() const;
    // qryUCRReport, reopened on ReportNo.
    TQmMSQuery& OpenReportRow(const QString& reportNo);

    bool FScopesEnabled = true;
    QHash<const TQmCustomDataSet*, int> FSuspensions;  // outstanding suspensions

    // Components: children of the module.
    TQmConfigInfo* FQmConfigInfo = nullptr;
    TQmSQLDatabase* FdbUCR = nullptr;
    TQmSQLDatabase* FdbOffense = nullptr;
    TQmSQLDatabase* FdbArrest = nullptr;
    TQmSQLDatabase* FdbCFG = nullptr;
    TQmSQLDatabase* FdbCAD = nullptr;

    TQmMSQuery* FtblUCR = nullptr;
    TQmMSQuery* FtblUcrOffense = nullptr;
    TQmMSQuery* FtblUcrProperty = nullptr;
    TQmMSQuery* FtblUcrVehicle = nullptr;
    TQmMSQuery* FtblUcrArson = nullptr;
    TQmMSQuery* FtblUcrArrest = nullptr;
    TQmMSQuery* FtblUcrError = nullptr;
    TQmMSQuery* FqryDupError = nullptr;
    TQmMSQuery* FtblUcrVal = nullptr;
    TQmMSQuery* FtblUCRValClear = nullptr;

    TQmMSTable* FtblUcrCfgOff = nullptr;
    TQmMSTable* FtblUcrCfgProp = nullptr;
    TQmMSTable* FtblUcrCfgArr = nullptr;
    TQmMSTable* FtblUcrCfgArson = nullptr;
    TQmMSQuery* FqryUCRCfgOff = nullptr;
    TQmMSQuery* FqryUCRCfgProp = nullptr;
    TQmMSQuery* FqryUCRCfgArson = nullptr;

    TQmMSQuery* FqryArrValidationRpt = nullptr;
    TQmMSQuery* FqryCADCfg = nullptr;

    TQmMSQuery* FqryDeleteUCROffense = nullptr;
    TQmMSQuery* FqryDeleteUCRProperty = nullptr;
    TQmMSQuery* FqryDeleteUCRVehicle = nullptr;
    TQmMSQuery* FqryDeleteUCRArson = nullptr;
    TQmMSQuery* FqryDeleteUCRError = nullptr;
    TQmMSQuery* FqryDeleteUCRVal = nullptr;
    TQmMSQuery* FqryDeleteUCRArrest = nullptr;
    TQmMSQuery* FqryUCRReport = nullptr;
};

// The program's UCR data module; set by start-up.
extern TdtmUCR* dtmUCR;
