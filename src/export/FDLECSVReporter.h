// The FDLE submission files of one stored submission report: Admin.txt,
// Offense.txt, Weapon.txt, DomViol.txt, Arson.txt, Property.txt and
// Vehicle.txt for an offense submission; Admin.txt and Arrest.txt for an
// arrest submission. Comma-and-space separated, strings in double quotes,
// US-ASCII, every line ending in CR LF.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "export/ExportReportFacts.h"

class TdtmUCR;

class IUCRReporter {
public:
    virtual ~IUCRReporter() = default;
    // Writes the files of the report kind ReportType names ("Offense
    // Submission Report" or "Arrest Submission Report", case-sensitive
    // substring); any other type writes nothing. Throws EQmError on failure.
    virtual void GenerateReport(const QString& sReportType) = 0;
};

class TFDLECSVReporter final : public IUCRReporter {
public:
    // Exports report ReportNo of Ucr into Folder; Lookup gives the facts
    // that fill the report's missing ones; OnFolderWait, when given, is
    // called once when another export holds the folder and this one waits
    // for it. Ucr must outlive the reporter.
    TFDLECSVReporter(const QString& Folder, TdtmUCR& ucr, const QString& reportNo,
                     TReportFactLookup lookup = ModuleReportFacts,
                     std::function<void()> onFolderWait = {});

    // The folder always ends in "/".
    QString Folder() const { return FFolder; }

    // Checks everything and reads every line before it writes. Then, holding
    // the folder's export lock (waiting up to kExportLockWait for another
    // export into it): the report's missing facts filled and saved in its
    // row (cut to their widths), and the whole set of files replaced at
    // once, so that the folder holds either the earlier set or the new one,
    // also after a crash (the next export finishes or undoes an interrupted
    // replacement). Refused, with nothing written: a report that does not
    // exist or never completed; one whose agency name, ORI, preparer or
    // telephone holds a double quote or a line break (the state's reader
    // would misread the line); and one whose Admin.txt would describe
    // another agency or period than the other kind's files in the folder.
    void GenerateReport(const QString& sReportType) override;

private:
    // Fills Report's empty facts from the lookup, cut to their widths;
    // true when one changed.
    bool FillMissingReportInfo(TUcrHeader& report) const;

    QString FFolder;
    TdtmUCR& FUcr;
    QString FReportNo;
    TReportFactLookup FLookup;
    std::function<void()> FOnFolderWait;
};

// Whether ReportType names a report the state takes as files: it contains
// "Offense Submission Report" or "Arrest Submission Report" (case-sensitive).
bool IsSubmissionReport(const QString& reportType);
// The refusal shown for any other report.
QString NotSubmissionReportText();

// The FDLE generator of Folder, for ReportNo, held through its interface.
std::shared_ptr<IUCRReporter> NewFDLECSVReporter(const QString& folder, TdtmUCR& ucr,
                                                 const QString& reportNo,
                                                 TReportFactLookup lookup = ModuleReportFacts,
                                                 std::function<void()> onFolderWait = {});
