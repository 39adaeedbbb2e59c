/*
 * Turns one stored UCR report into the state's submission files. GenerateReport reads the header,
 * fills its empty facts in memory, refuses reports the files cannot hold, and builds every file's
 * bytes from the report tables before it touches the folder. Only then does it open a staged file
 * set, which takes the folder's export lock. It then checks that the folder accepts this kind of
 * export, saves the filled facts, and writes and commits the files together. The fixed file tables
 * decide which table, columns and line range each file takes.
 */
#include "export/FDLECSVReporter.h"

#include <QDir>
#include <QHash>
#include <QVariant>
#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "data_access/QmErrors.h"
#include "export/CSVBuilder.h"
#include "export/StagedFileSet.h"
#include "export/SubmissionFolderCheck.h"
#include "ucr_data/StoredRows.h"
#include "ucr_data/UcrDerivedFields.h"

namespace {

// Matched as case-sensitive substrings of the report type.
const QString kOffenseSubmission = QStringLiteral("Offense Submission Report");
const QString kArrestSubmission = QStringLiteral("Arrest Submission Report");
const QString kAdminFile = QStringLiteral("Admin.txt");
// The derived value of Arrest.txt: the four age and sex counts summed.
const char* const kTotalArrested = "TotalArr";

// One detail file: the rows of Table whose line number, derived from
// CodeColumn, lies in 1..LastLine, ascending by it; each line is the line
// head, the line number and Values. Without a CodeColumn every row is
// written, in the table's order, without a line number.
struct TFDLEFile {
    const char* FileName;
    const char* Table;
    const char* CodeColumn;
    // Maps a stored code to its line; a code without a line gives 0, which lies outside
    // 1..LastLine, so its row is dropped.
    int (*LineNumber)(int code);
    int LastLine;
    std::vector<const char*> Values;
};

int OffenseLine(int code) { return UCROffenseType(code); }
int DomesticViolenceLine(int code) { return DV_OffenseType(code).value_or(0); }
int ArsonLine(int code) { return UCRLocationType(code).value_or(0); }
int PropertyLine(int code) { return code; }
int ArrestLine(int code) { return UCRArrestType(code).value_or(0); }

const std::vector<TFDLEFile>& OffenseFiles() {
    // Built once on first call; GenerateReport relies on this vector's address staying the same to
    // tell offense from arrest. Offense, Weapon and DomViol all read UCROff, which GenerateReport
    // reads only once.
    static const std::vector<TFDLEFile> files = {
        {"Offense.txt",
         "UCROff",
         "Offense_Type",
         OffenseLine,
         45,
         {"Total_No_Offenses", "Clear_by_Arrests", "Clear_by_Exception", "Clear_for_Adult",
          "Clear_for_Juvenile", "Total_Prop_Value"}},
        {"Weapon.txt",
         "UCROff",
         "Offense_Type",
         OffenseLine,
         16,
         {"Firearm", "Knife", "OtherWeapon", "Hands"}},
        {"DomViol.txt",
         "UCROff",
         "Offense_Type",
         DomesticViolenceLine,
         11,
         {"DV_Offenses", "DV_Arrests", "DV_Spouse", "DV_Parent", "DV_Child", "DV_Sibling",
          "DV_Other_Family", "DV_Cohabitant", "DV_Other"}},
        {"Arson.txt",
         "UCRArson",
         "Location_Type",
         ArsonLine,
         10,
         {"Total_Inhabited", "Total_Abandoned", "Attempted", "Total_Dollar_Loss", "Adult_Cleared",
          "Juvenile_Cleared"}},
        {"Property.txt",
         "UCRPrp",
         "Property_Type",
         PropertyLine,
         15,
         {"Stolen_Value", "Recovered_Value"}},
        {"Vehicle.txt",
         "UCRVeh",
         nullptr,
         nullptr,
         0,
         {"Stolen_Local_Recovrd_Local", "Stolen_Local_Recovrd_Other",
          "Stolen_Other_Recovrd_Local"}},
    };
    return files;
}

const std::vector<TFDLEFile>& ArrestFiles() {
    static const std::vector<TFDLEFile> files = {
        {"Arrest.txt",
         "UCRArr",
         "Arrest_Type",
         ArrestLine,
         52,
         {kTotalArrested, "Juvenile_Male", "Juvenile_Female", "Adult_Male", "Adult_Female",
          "Race_White", "Race_Black", "Race_Indian", "Race_Oriental"}},
    };
    return files;
}

// The kind of export Files make, for the check of a folder shared by both.
TSubmissionKind Kind(const char* name, const std::vector<TFDLEFile>& files) {
    TSubmissionKind kind{QLatin1String(name), {}};
    for (const TFDLEFile& file : files) kind.Files << QLatin1String(file.FileName);
    return kind;
}

// The rows of Table for ReportNo, ordered by CodeColumn (when given) and key.
std::vector<TStoredRow> ReadLines(TdtmUCR& ucr, const QString& reportNo, const TFDLEFile& file) {
    // Table and column names come only from the fixed tables above, and the report number is bound
    // as a parameter. UNIQUEKEY fixes the order among rows with the same code, and the later
    // stable sort keeps that order.
    const QString order = file.CodeColumn
                              ? QLatin1String(file.CodeColumn) + QStringLiteral(", UNIQUEKEY")
                              : QStringLiteral("UNIQUEKEY");
    return ReadStoredRows(
        ucr.dbUCR(),
        QStringLiteral("SELECT * FROM %1 WHERE UcrReportNo = :UcrReportNo ORDER BY %2")
            .arg(QLatin1String(file.Table), order),
        {{QStringLiteral("UcrReportNo"), reportNo}});
}

// A count of Line; null is 0. Throws EQmError when the stored value is no
// whole number of the file's 32-bit range.
qint32 StoredCount(const TStoredRow& line, const char* column, const TFDLEFile& file) {
    const QVariant value = line.Field(QLatin1String(column)).Value();
    if (value.isNull()) return 0;
    bool ok = false;
    // Read through text and trimmed: " 12 " gives 12, while "12.5" and 3000000000 (beyond
    // 2147483647) are refused.
    const qint64 count = value.toString().trimmed().toLongLong(&ok);
    if (!ok || count < std::numeric_limits<qint32>::min() ||
        count > std::numeric_limits<qint32>::max()) {
        throw EQmError(
            QStringLiteral("The %1 of a line of %2 is \"%3\", which is not a count the state's "
                           "file can hold. Run the report again.")
                .arg(QLatin1String(column), QLatin1String(file.Table), value.toString()));
    }
    return static_cast<qint32>(count);
}

qint32 FileValue(const TStoredRow& line, const char* column, const TFDLEFile& file) {
    // The total is not read from the table; it is worked out from the four age and sex counts,
    // which the file also carries in their own columns.
    if (qstrcmp(column, kTotalArrested) != 0) return StoredCount(line, column, file);
    return ArrestTotals(
               StoredCount(line, "Juvenile_Male", file), StoredCount(line, "Juvenile_Female", file),
               StoredCount(line, "Adult_Male", file), StoredCount(line, "Adult_Female", file))
        .TotalArr;
}

// A new line holding the line head: ORI, reporting period, reporting year.
std::shared_ptr<ICSVRecordBuilder> NewDetailRecord(const TUcrHeader& report) {
    auto record = std::make_shared<TCSVRecordBuilder>();
    record->Add(report.AgencyORI);
    record->Add(ReportingPeriod(report.DateTo));
    record->Add(ReportingYear(report.DateTo));
    return record;
}

std::shared_ptr<ICSVBuilder> AdminDocument(const TUcrHeader& report) {
    auto record = std::make_shared<TCSVRecordBuilder>();
    record->Add(report.AgencyFull);
    record->Add(report.AgencyORI);
    record->Add(ReportingPeriod(report.DateTo));
    record->Add(ReportingYear(report.DateTo));
    record->Add(report.PreparedBy);
    record->Add(report.Telephone);
    record->Add(report.ReportCompleted.date().toString(QStringLiteral("MMddyyyy")));
    auto document = std::make_shared<TCSVBuilder>();
    document->AddRecord(record);
    return document;
}

std::shared_ptr<ICSVBuilder> DetailDocument(const TUcrHeader& report, const TFDLEFile& file,
                                            std::vector<TStoredRow> lines) {
    const auto lineNumber = [&file](const TStoredRow& line) {
        return file.LineNumber(StoredCount(line, file.CodeColumn, file));
    };
    if (file.CodeColumn) {
        // Sorted by line number rather than by stored code, since several codes can map to one
        // line; the stable sort keeps such rows in query order. A count that cannot be read throws
        // here, before anything is written.
        std::stable_sort(lines.begin(), lines.end(), [&](const TStoredRow& a, const TStoredRow& b) {
            return lineNumber(a) < lineNumber(b);
        });
    }
    auto document = std::make_shared<TCSVBuilder>();
    for (const TStoredRow& line : lines) {
        auto record = NewDetailRecord(report);
        if (file.CodeColumn) {
            const int number = lineNumber(line);
            // Rows outside the range, including unmapped ones at 0, are skipped after their line
            // head was built; nothing of them reaches the document.
            if (number < 1 || number > file.LastLine) continue;
            record->Add(number);
        }
        for (const char* column : file.Values) record->Add(FileValue(line, column, file));
        document->AddRecord(record);
    }
    return document;
}

// Refuses a report the state's reader would misread or that is not complete.
void CheckExportable(const TUcrHeader& report) {
    const std::pair<const QString*, const char*> texts[] = {
        {&report.AgencyFull, "agency name"},
        {&report.AgencyORI, "agency ORI"},
        {&report.PreparedBy, "preparer name"},
        {&report.Telephone, "preparer phone number"}};
    for (const auto& [text, name] : texts) {
        // These values are written inside double quotes, one record per line, so a quote or a line
        // break would end or split a value early. The check runs after the facts were filled, so
        // filled values are checked too.
        if (text->contains(u'"') || text->contains(u'\r') || text->contains(u'\n')) {
            throw EQmError(
                QStringLiteral("The %1 of report %2 contains a double quote or a line break, which "
                               "the state's file format cannot hold. Correct the %1 and export "
                               "again; nothing was written.")
                    .arg(QLatin1String(name), report.UcrReportNo));
        }
    }
    // DateTo gives the reporting period and year, and ReportCompleted gives the completion date in
    // Admin.txt.
    if (!report.ReportCompleted.isValid() || !report.DateTo.isValid()) {
        throw EQmError(
            QStringLiteral("Report %1 was never completed, so it cannot be exported. Run the "
                           "report again; nothing was written.")
                .arg(report.UcrReportNo));
    }
}

}  // namespace

TFDLECSVReporter::TFDLECSVReporter(const QString& Folder, TdtmUCR& ucr, const QString& reportNo,
                                   TReportFactLookup lookup, std::function<void()> onFolderWait)
    : FFolder(Folder.endsWith(u'/') ? Folder : Folder + u'/'),
      FUcr(ucr),
      FReportNo(reportNo),
      FLookup(std::move(lookup)),
      FOnFolderWait(std::move(onFolderWait)) {}

bool TFDLECSVReporter::FillMissingReportInfo(TUcrHeader& report) const {
    const TUcrHeader filled = WithMissingFactsFilled(report, FLookup(report));
    // Only the four fillable facts are compared; true means the row must be saved later.
    const bool changed =
        filled.AgencyORI != report.AgencyORI || filled.AgencyFull != report.AgencyFull ||
        filled.PreparedBy != report.PreparedBy || filled.Telephone != report.Telephone;
    report = filled;
    return changed;
}

void TFDLECSVReporter::GenerateReport(const QString& sReportType) {
    const std::vector<TFDLEFile>* files = nullptr;
    const std::vector<TFDLEFile>* otherFiles = nullptr;
    // Offense is tested first, so a type naming both kinds counts as an offense submission.
    // OtherFiles describe the kind the folder may already hold.
    if (sReportType.contains(kOffenseSubmission)) {
        files = &OffenseFiles();
        otherFiles = &ArrestFiles();
    } else if (sReportType.contains(kArrestSubmission)) {
        files = &ArrestFiles();
        otherFiles = &OffenseFiles();
    } else {
        return;
    }
    std::optional<TUcrHeader> report = FUcr.ReadReportHeader(FReportNo);
    if (!report) throw EQmError(QStringLiteral("Report %1 does not exist.").arg(FReportNo));
    // Filled before the check so that filled values are checked as well; nothing is saved yet.
    const bool factsFilled = FillMissingReportInfo(*report);
    CheckExportable(*report);

    std::vector<std::pair<QString, QByteArray>> documents;
    // Admin.txt goes first, because the folder check reads it as documents.front().
    documents.emplace_back(kAdminFile, ToUsAscii(AdminDocument(*report)->ToString()));
    QHash<QString, std::vector<TStoredRow>> tables;
    for (const TFDLEFile& file : *files) {
        const QString table = QLatin1String(file.Table);
        // Each table is read once per export. value() hands DetailDocument its own copy to sort,
        // so the cached rows keep their query order for the next file of the same table.
        if (!tables.contains(table)) tables.insert(table, ReadLines(FUcr, FReportNo, file));
        documents.emplace_back(
            QLatin1String(file.FileName),
            ToUsAscii(DetailDocument(*report, file, tables.value(table))->ToString()));
    }

    // Removes the trailing slash the constructor added: "out/" becomes "out".
    const QString folder = QDir::cleanPath(FFolder);
    TStagedFileSetOptions options;
    options.OnWait = FOnFolderWait;
    // From here on the folder's lock is held, and any interrupted earlier export has been finished
    // or undone. Everything above only read, so each refusal so far leaves the folder and the
    // report row as they were.
    TStagedFileSet fileSet(folder, options);
    const bool offense = files == &OffenseFiles();
    // Checked under the lock, so another export cannot change the other kind's files between this
    // check and the commit.
    CheckFolderAcceptsExport(folder, Kind(offense ? "offense" : "arrest", *files),
                             Kind(offense ? "arrest" : "offense", *otherFiles),
                             documents.front().second);
    // Saved only after the lock is taken and the folder check has passed, so a refused export
    // leaves the row unchanged.
    if (factsFilled) FUcr.SaveReportFacts(*report);
    for (const auto& [name, bytes] : documents) fileSet.Write(name, bytes);
    // If Commit is never reached, the file set's destructor removes the staged files and the
    // folder keeps its earlier files.
    fileSet.Commit();
}

bool IsSubmissionReport(const QString& reportType) {
    // The same test GenerateReport applies, so this is true exactly when GenerateReport does not
    // return at once.
    return reportType.contains(kOffenseSubmission) || reportType.contains(kArrestSubmission);
}

QString NotSubmissionReportText() {
    return QStringLiteral("Report type must be a submission report.");
}

std::shared_ptr<IUCRReporter> NewFDLECSVReporter(const QString& folder, TdtmUCR& ucr,
                                                 const QString& reportNo, TReportFactLookup lookup,
                                                 std::function<void()> onFolderWait) {
    return std::make_shared<TFDLECSVReporter>(folder, ucr, reportNo, std::move(lookup),
                                              std::move(onFolderWait));
}
