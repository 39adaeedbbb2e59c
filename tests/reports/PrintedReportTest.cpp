// The printed layouts of stored reports and the arrestee listing, rendered
// to PDF from a real store on every back end and read back as text.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <map>

#include "data_access/QmDbRoutines.h"
#include "data_access/TestFiles.h"
#include "export/FDLECSVReporter.h"
#include "reports/ArresteeLayout.h"
#include "reports/LayoutBlocks.h"
#include "reports/OffenseValidationLayout.h"
#include "reports/PdfText.h"
#include "reports/PrintTexts.h"
#include "reports/PrintedReport.h"
#include "reports/ReportLayouts.h"
#include "support/TestBackends.h"
#include "support/TestInstallation.h"
#include "support/UcrModuleFixture.h"
#include "ucr_data/dmUCR.h"

namespace {

const QString kUcr = QStringLiteral("UCR");
const QString kArrest = QStringLiteral("ARREST");
// The agency name and its head, passed to StoredReportLayout by Print; the offense form test
// expects both lines among the first page's text.
const TPrintTitle kTitle{QStringLiteral("Pine County Sheriff's Office"),
                         QStringLiteral("Sheriff Jo Ann Marsh")};

// The index of the first of Lines in which Pattern matches; -1 when none.
qsizetype IndexOf(const QStringList& lines, const QRegularExpression& pattern) {
    // A linear scan from the top, so when several lines match, the earliest one wins; callers
    // compare the indices it returns to check that a table's titles come before its rows.
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (pattern.match(lines[i]).hasMatch()) return i;
    return -1;
}

TEST(PrintTexts, SharedRules) {
    // An empty or blank agency prints as all agencies, and a real agency loses its trailing
    // blanks.
    EXPECT_EQ(PrintedAgency(QString()), u"All Agencies");
    EXPECT_EQ(PrintedAgency(QStringLiteral("  ")), u"All Agencies");
    EXPECT_EQ(PrintedAgency(QStringLiteral("GPD ")), u"GPD");
    // Each pair is a stored report type and the scope text expected after the report's name; a
    // type with nothing after its name gives an empty suffix.
    const std::pair<const char*, const char*> suffixes[] = {
        {"Offense Submission Report", ""},
        {"Offense Submission Report   County: Pine", "County: Pine"},
        {"Offense Submission Report   County: LEON  Zone: 4", "County: LEON  Zone: 4"},
        {"Arrest Submission Report   County: Pine", "County: Pine"},
        {"Arrest Submission Report", ""},
        // The jail-book variant says so where the scope prints.
        {"Arrest Submission Report (Jail Book)", "(Jail Book)"},
        {"Arrest Submission Report (Jail Book)   County: Pine", "(Jail Book)   County: Pine"},
    };
    for (const auto& [type, suffix] : suffixes)
        EXPECT_EQ(PrintedTypeSuffix(QLatin1String(type)), QLatin1String(suffix)) << type;
    // A time of exactly midnight prints as the date alone, any other time adds a 12-hour clock
    // with seconds, and an invalid date time prints as empty text.
    EXPECT_EQ(PrintedDateTime(QDateTime(QDate(2025, 3, 5), QTime(0, 0))), u"03/05/2025");
    EXPECT_EQ(PrintedDateTime(QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9))),
              u"03/05/2025 2:07:09 PM");
    EXPECT_EQ(PrintedDateTime(QDateTime()), u"");
    // Amounts group their thousands with commas whatever the workstation's
    // language.
    const QLocale language;
    // The default locale becomes German, whose thousands separator is a dot, so commas in the
    // results show that PrintedAmount groups the same way whatever the default is.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Grouping runs in threes from the right, e.g. 414603846 → 414,603,846; the minus sign stays
    // in front of the first group, values under 1000 get no comma, and a missing amount prints as
    // empty text.
    const std::pair<std::optional<qint64>, const char*> amounts[] = {
        {414603846, "414,603,846"}, {1000, "1,000"},   {999, "999"}, {0, "0"},
        {-1234567, "-1,234,567"},   {std::nullopt, ""}};
    for (const auto& [amount, text] : amounts)
        EXPECT_EQ(PrintedAmount(amount), QLatin1String(text)) << text;
    // Puts back the default saved before the switch, so later tests format with the workstation's
    // own locale; the EXPECT_EQ checks above do not return early, so this line is always reached.
    QLocale::setDefault(language);
    // PrintedNumber, used for counts, never groups digits.
    EXPECT_EQ(PrintedNumber(414603846), u"414603846");
}

// A table line is as high as asked unless a value wraps; a value too wide
// for its cell comes closer to the column's edges, then is set smaller, and
// stays inside its column.
TEST(LayoutBlocks, TableLineHeightAndFit) {
    // The font whose Points every fitted text is compared with, to tell full-size text from text
    // set smaller.
    const TRbFont font{8, false};
    // The requested line height; a row whose value prints on a single line comes out exactly this
    // high.
    constexpr double kLine = 3.9;
    struct TCase {
        const char* Name;
        TRbColumn Column;
        const char* Value;
        int Lines;      // of the value as printed
        bool FullSize;  // at the line's font size
    };
    // The amounts grow wider in the same 13.2-wide column: the first fits with its padding, the
    // second fits only closer to the edges, and the third only at a smaller size. The last case
    // gives a left-aligned column a true fourth field, and its long text breaks into two lines.
    const TCase cases[] = {
        {"a short amount", {0, 13.2}, "971,034", 1, true},
        {"an amount wider than the padded cell", {0, 13.2}, "2,243,855", 1, true},
        {"an amount wider than the column", {0, 13.2}, "414,603,846", 1, false},
        {"an empty value", {0, 13.2}, "", 1, true},
        {"a text that wraps",
         {0, 35.3, ERbAlign::Left, true},
         "Burglary - Unlawful Entry, No Force",
         2,
         true},
    };
    for (const TCase& c : cases) {
        // A one-column row holding just this value, so its height and texts depend only on the
        // case.
        const TRbRow row =
            TableLine({c.Column}, {QLatin1String(c.Value)}, {0, c.Column.Width}, kLine, font);
        // Expected height = printed lines × font line height + (kLine − one font line); e.g. one
        // line gives exactly kLine, and two lines give kLine + RbLineHeight(font).
        const double textHeight = c.Lines * RbLineHeight(font);
        EXPECT_NEAR(row.Height(), textHeight + kLine - RbLineHeight(font), 1e-6) << c.Name;
        // One TRbText per printed line, so an empty value still yields exactly one text.
        ASSERT_EQ(row.Texts().size(), static_cast<size_t>(c.Lines)) << c.Name;
        for (const TRbText& text : row.Texts()) {
            // Only the amount wider than the column may leave the line's font size; every other
            // case keeps 8 points.
            EXPECT_EQ(text.Font.Points == font.Points, c.FullSize) << c.Name;
            // Each text box stays at least 0.3 inside both column edges, with 1e-9 absorbing
            // rounding, and the measured width of the text never exceeds its box.
            EXPECT_GE(text.Box.left(), c.Column.X + 0.3 - 1e-9) << c.Name;
            EXPECT_LE(text.Box.right(), c.Column.X + c.Column.Width - 0.3 + 1e-9) << c.Name;
            EXPECT_LE(RbTextWidth(text.Text, text.Font), text.Box.width()) << c.Name;
        }
    }
}

TEST(PrintTexts, LayoutByTypePrefix) {
    // The layout is chosen by the start of the type: the match is case-sensitive and needs the
    // whole prefix with no leading blank, anything after the prefix is ignored, and an unknown
    // type gives None.
    const std::pair<const char*, EPrintLayout> cases[] = {
        {"Offense Submission Report", EPrintLayout::OffenseSubmission},
        {"Offense Submission Report   County: Pine", EPrintLayout::OffenseSubmission},
        {"Offense Validation - Larceny - Bicycles", EPrintLayout::OffenseValidation},
        {"Arrest Submission Report", EPrintLayout::ArrestSubmission},
        {"Arrest Submission Report (Using Jailbook #)", EPrintLayout::ArrestSubmission},
        {"offense submission report", EPrintLayout::None},
        {"OFFENSE VALIDATION - Burglary", EPrintLayout::None},
        {"Arrest Submission Repor", EPrintLayout::None},
        {" Offense Submission Report", EPrintLayout::None},
        {"Arrestee Report", EPrintLayout::None},
    };
    for (const auto& [type, layout] : cases)
        EXPECT_EQ(PrintLayoutOf(QLatin1String(type)), layout) << type;
}

TEST(ClearanceTotals, ExactValuesOnly) {
    // One input row for ClearanceTotals: the adult/juvenile flag, the kind of clearance and how
    // many offenses the row stands for.
    struct TRowValues {
        const char* AJ;
        const char* Clearance;
        int Count;
    };
    // Only exact values count: "a" is not adult, "arrest" and "Exceptional " with a trailing blank
    // match no kind, and the "Error" row still adds to the count and to the juveniles.
    const TRowValues values[] = {{"A", "Arrest", 3},
                                 {"", "Exceptional", 1},
                                 {"J", "arrest", 2},
                                 {"a", "Exceptional ", 4},
                                 {"J", "Error", 5}};
    std::vector<TStoredRow> rows;
    for (const TRowValues& v : values) {
        TStoredRow row;
        row.Set(TQmField(QStringLiteral("AJ"), QString::fromLatin1(v.AJ), false));
        row.Set(TQmField(QStringLiteral("Clearance"), QString::fromLatin1(v.Clearance), false));
        row.Set(TQmField(QStringLiteral("Count"), v.Count, false));
        rows.push_back(row);
    }
    // Worked: Count = 3+1+2+4+5 = 15; Adult takes only the "A" row = 3; Juvenile takes both "J"
    // rows, 2+5 = 7; Arrest takes only "Arrest" = 3; Exceptional takes only the exact
    // "Exceptional" = 1.
    const TClearanceTotals totals = ClearanceTotals(rows);
    EXPECT_EQ(totals.Count, 15);
    EXPECT_EQ(totals.Adult, 3);
    EXPECT_EQ(totals.Juvenile, 7);
    EXPECT_EQ(totals.Arrest, 3);
    EXPECT_EQ(totals.Exceptional, 1);
}

// Runs once per back end; each test stores rows through FSite, reads and lays them out through
// FModule, writes a PDF into FOut and reads it back with pdftotext.
class PrintedReports : public UcrModuleFixture {
protected:
    // Writes one row into the named table of the given program's store, with the map keys as
    // column names; the first argument is kUcr or kArrest in every call here.
    void Insert(const QString& programId, const char* table, const QVariantMap& values) const {
        FSite->Insert(programId, QLatin1String(table), values);
    }

    // Every report gets the same start and completion times and the period 01/01/2025 to
    // 06/30/2025, which the form test expects in its generation line and in the page header; an
    // empty agency prints as all agencies.
    void InsertReport(const QString& reportNo, const QString& type, const QString& agency) const {
        Insert(kUcr, "UCR",
               {{"UcrReportNo", reportNo},
                {"ReportType", type},
                {"ReportTime", QDateTime(QDate(2025, 7, 5), QTime(12, 0))},
                {"Agency", agency},
                {"AgencyORI", "FL0370100"},
                {"DateFrom", QDate(2025, 1, 1).startOfDay()},
                {"DateTo", QDate(2025, 6, 30).startOfDay()},
                {"UserName", "RADMIN"},
                {"ReportCompleted", QDateTime(QDate(2025, 7, 5), QTime(12, 1))}});
    }

    // One bicycle larceny of a validation listing, reported on 3 February
    // 2025; ClearDate null when not cleared.
    void InsertBicycleRow(const QString& reportNo, const char* offNo, int count,
                          const QVariant& value, const QVariant& clearDate, const char* aj,
                          const char* clearance) const {
        // Value and ClearDate are stored exactly as passed, so a caller's null QVariant leaves the
        // row uncleared, or without a value.
        Insert(kUcr, "UCRVal",
               {{"UcrReportNo", reportNo},
                {"OffNo", offNo},
                {"Count", count},
                {"Value", value},
                {"Description", "Larceny - Bicycles"},
                {"DateRep", QDate(2025, 2, 3)},
                {"ClearDate", clearDate},
                {"AJ", aj},
                {"Clearance", clearance}});
    }

    // Count burglaries of a validation listing, each reported and cleared
    // (offense numbers OPN0001... and CLR0001..., values 1...).
    void InsertValidationRows(const QString& reportNo, int count) const {
        // Writes 2 × Count rows, for each i first the uncleared OPN row and then the cleared CLR
        // row; e.g. i = 7 gives OPN0007 and CLR0007, both with value 7 and reported 01/08/2025,
        // the second one cleared 06/01/2025.
        for (int i = 1; i <= count; ++i) {
            for (const bool cleared : {false, true}) {
                Insert(
                    kUcr, "UCRVal",
                    {{"UcrReportNo", reportNo},
                     {"OffNo", QStringLiteral("%1%2")
                                   .arg(cleared ? "CLR" : "OPN")
                                   .arg(i, 4, 10, QLatin1Char('0'))},
                     {"Count", 1},
                     {"Value", i},
                     {"Description", "Burglary - Residence"},
                     {"DateRep", QDate(2025, 1, 1).addDays(i)},
                     {"ClearDate", cleared ? QVariant(QDate(2025, 6, 1).startOfDay()) : QVariant()},
                     {"AJ", "A"},
                     {"Clearance", "Arrest"}});
            }
        }
    }

    // Each error gets a five-digit, zero-padded number, e.g. i = 2 gives "GPD2500002: message
    // number 2", the text the listing tests look for in the PDF.
    void InsertErrors(const QString& reportNo, int count) const {
        for (int i = 1; i <= count; ++i) {
            Insert(kUcr, "UCRError",
                   {{"UcrReportNo", reportNo},
                    {"Error", QStringLiteral("GPD25%1: message number %2")
                                  .arg(i, 5, 10, QLatin1Char('0'))
                                  .arg(i)}});
        }
    }

    // Prints report ReportNo as the Print command does, into a PDF file.
    QString Print(const QString& reportNo) {
        // If the report or its layout is missing, the failure is recorded and an empty path comes
        // back, so the caller's later checks fail instead of reading a stale file.
        const std::optional<TPrintedReport> report = ReadPrintedReport(*FModule, reportNo);
        EXPECT_TRUE(report.has_value());
        if (!report) return {};
        const std::optional<TRbLayout> layout = StoredReportLayout(*report, kTitle);
        EXPECT_TRUE(layout.has_value());
        if (!layout) return {};
        // The file is named after the report number, so several reports printed in one test keep
        // separate PDFs in the fixture's directory.
        const QString file = FOut.filePath(reportNo + QStringLiteral(".pdf"));
        RbWritePdf(*layout, file, layout->Name);
        return file;
    }

    // A fresh temporary directory per test, removed with its files when the fixture is destroyed.
    QTemporaryDir FOut;
};

TEST_P(PrintedReports, OffenseSubmissionForm) {
    const QString reportNo = QStringLiteral("20250705120000");
    // An empty agency with a county in the type, so the facts line must read "Agency Used All
    // Agencies County: Pine".
    InsertReport(reportNo, QStringLiteral("Offense Submission Report   County: Pine"), QString());
    // Column names in the order the form prints them; there are 19 entries, matching both loops
    // over them.
    const char* const columns[] = {"Total_No_Offenses",
                                   "Clear_by_Arrests",
                                   "Clear_by_Exception",
                                   "Clear_for_Adult",
                                   "Clear_for_Juvenile",
                                   "Total_Prop_Value",
                                   "Firearm",
                                   "Knife",
                                   "OtherWeapon",
                                   "Hands",
                                   "DV_Offenses",
                                   "DV_Spouse",
                                   "DV_Parent",
                                   "DV_Child",
                                   "DV_Sibling",
                                   "DV_Other_Family",
                                   "DV_Cohabitant",
                                   "DV_Other",
                                   "DV_Arrests"};
    QVariantMap murder{{"UcrReportNo", reportNo}, {"Offense_Type", 110}};
    // Values 101 to 119 in column order, so a printed "Murder 101 102 … 119" proves that each
    // column lands in its own place; all stay below 1000, so grouping cannot change them.
    for (int i = 0; i < 19; ++i) murder.insert(QLatin1String(columns[i]), 101 + i);
    Insert(kUcr, "UCROff", murder);
    // Offense type 9999 has no configured classification, so its line prints only its total.
    Insert(kUcr, "UCROff",
           {{"UcrReportNo", reportNo}, {"Offense_Type", 9999}, {"Total_No_Offenses", 77}});
    Insert(kUcr, "UCRVeh",
           {{"UcrReportNo", reportNo},
            {"Stolen_Local_Recovrd_Local", 28},
            {"Stolen_Local_Recovrd_Other", 10},
            {"Stolen_Other_Recovrd_Local", 11}});
    // Location type 100 prints as "Single Occupancy Residential"; the dollar loss is an amount, so
    // 63019 prints as 63,019.
    Insert(kUcr, "UCRArson",
           {{"UcrReportNo", reportNo},
            {"Location_Type", 100},
            {"Total_Inhabited", 8},
            {"Total_Dollar_Loss", 63019}});
    // 300 errors, enough to run the error listing over several pages.
    InsertErrors(reportNo, 300);
    // Another report's lines never print.
    InsertReport(QStringLiteral("20250101000000"), QStringLiteral("Offense Submission Report"),
                 QStringLiteral("GPD"));
    // A property line of the other report; its value 4242 must not appear anywhere in this
    // report's PDF.
    Insert(kUcr, "UCRPrp",
           {{"UcrReportNo", "20250101000000"}, {"Property_Type", 1}, {"Stolen_Value", 4242}});

    const QString file = Print(reportNo);
    const int pages = PdfPageCount(file);
    ASSERT_GE(pages, 3);
    const QString first = PdfText(file, 1);
    const QStringList firstLines = SimplifiedLines(first);
    for (const char* text :
         {"Pine County Sheriff's Office", "Sheriff Jo Ann Marsh",
          "Uniform Crime Reports Offense Submission Report", "Property Information/Values",
          "Type Property Stolen Value Recovered Value", "Vehicle Recovery", "Arson"}) {
        // Joining the simplified lines lets a multi-word title match however widely pdftotext
        // spaced its words.
        EXPECT_TRUE(firstLines.join(u'\n').contains(QLatin1String(text))) << text << "\n"
                                                                          << first.toStdString();
    }
    // The empty agency prints as all agencies, followed by the county taken from the type.
    EXPECT_TRUE(firstLines.contains(QStringLiteral("Agency Used All Agencies County: Pine")))
        << first.toStdString();
    EXPECT_TRUE(firstLines.contains(QStringLiteral("Potential Errors 300"))) << first.toStdString();
    // The times are those stored by InsertReport, printed by PrintedDateTime.
    EXPECT_TRUE(firstLines.contains(
        QStringLiteral("Report Generation Started 07/05/2025 12:00:00 PM Completed "
                       "07/05/2025 12:01:00 PM")))
        << first.toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("4242")));
    // The page header appears from page 2 on, with the page count.
    EXPECT_FALSE(first.contains(QStringLiteral("Uniform Crime Reports Form")));
    // Page 2's header must carry the period and the total page count reported by pdfinfo.
    const QString second = PdfText(file, 2);
    EXPECT_TRUE(SimplifiedLines(second).join(u'\n').contains(
        QStringLiteral("Uniform Crime Reports Form Agency: All Agencies Date From: 01/01/2025 Date "
                       "To: 06/30/2025 "
                       "County: Pine Page 2 of %1")
            .arg(pages)))
        << second.toStdString();

    const QString all = PdfText(file);
    const QStringList lines = SimplifiedLines(all);
    for (const char* title :
         {"Classification", "of Offense", "Total Clearances", "Firearm", "Knife", "Hands",
          "Domestic Violence", "Relationship Victim to Offender", "Spouse", "O Fam", "Cohab",
          "Arrests", "Juv", "Except"}) {
        // Only presence anywhere is checked, because column titles may print over several lines.
        EXPECT_TRUE(all.contains(QLatin1String(title))) << title;
    }
    // Every column in its place, in the form's order.
    QStringList murderLine{QStringLiteral("Murder")};
    // Builds "Murder 101 102 … 119" as one simplified line.
    for (int i = 0; i < 19; ++i) murderLine << QString::number(101 + i);
    EXPECT_TRUE(lines.contains(murderLine.join(u' '))) << all.toStdString();
    // A line without configuration prints an empty classification.
    EXPECT_TRUE(lines.contains(QStringLiteral("77"))) << all.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Stolen Local and Recovered Locally 28")));
    EXPECT_TRUE(
        lines.contains(QStringLiteral("Stolen in Other Jurisdiction and Recovered Locally 11")));
    // Location text, inhabited count and the grouped dollar loss all on one line.
    EXPECT_TRUE(lines.contains(QStringLiteral("Single Occupancy Residential 8 63,019")))
        << all.toStdString();

    // The errors: each once, in order, two columns side by side, over
    // several pages.
    int sideBySide = 0;
    // last counts every error message found on every page; lastPage records the page holding
    // number 300.
    int last = 0;
    int lastPage = 0;
    // Pages are read one at a time so the page of each message is known.
    for (int page = 1; page <= pages; ++page) {
        for (const QString& line : SimplifiedLines(PdfText(file, page))) {
            // A line of the two-column block can hold two messages, so every match on the line is
            // counted.
            const auto matches = QRegularExpression(QStringLiteral("GPD25(\\d{5}): message number"))
                                     .globalMatch(line);
            int onLine = 0;
            // Copies the match iterator and counts its matches in onLine.
            for (auto it = matches; it.hasNext(); ++onLine) {
                const int number = it.next().captured(1).toInt();
                if (number == 300) lastPage = page;
            }
            // Counts lines that hold exactly two messages, i.e. both columns filled.
            sideBySide += onLine == 2;
            last += onLine;
        }
    }
    // The number of messages printed equals the 300 inserted.
    EXPECT_EQ(last, 300);
    EXPECT_GT(sideBySide, 10);
    // The last message prints on the last page.
    EXPECT_EQ(lastPage, pages);
    // The error heading is on the page before the last, so the error listing covers at least the
    // last two pages.
    EXPECT_TRUE(
        PdfText(file, pages - 1).contains(QStringLiteral("Potential Errors in Report Processing")));
}

TEST_P(PrintedReports, OffenseValidationListing) {
    const QString reportNo = QStringLiteral("20250706120000");
    InsertReport(reportNo, QStringLiteral("Offense Validation - Larceny - Bicycles"),
                 QStringLiteral("GPD"));
    const auto row = [&](const char* offNo, int count, const QVariant& value,
                         const QVariant& cleared, const char* aj, const char* clearance) {
        InsertBicycleRow(reportNo, offNo, count, value, cleared, aj, clearance);
    };
    // A null QVariant stores a null ClearDate, so the row counts as not cleared.
    const QVariant open;
    const QVariant cleared = QDate(2025, 3, 1).startOfDay();
    row("OPEN0001", 2, 300, open, "", "");
    row("OPEN0002", 1, 50, open, "", "");
    row("CLR0001", 3, 0, cleared, "A", "Arrest");
    row("CLR0002", 1, 0, cleared, "", "Exceptional");
    row("CLR0003", 2, 0, cleared, "J", "arrest");
    InsertErrors(reportNo, 2);

    const QString file = Print(reportNo);
    const QString text = PdfText(file);
    const QStringList lines = SimplifiedLines(text);
    EXPECT_TRUE(
        PdfText(file, 1).contains(QStringLiteral("Offense Validation - Larceny - Bicycles")));
    EXPECT_TRUE(text.contains(QStringLiteral("Uniform Crime Reports Offense Validation Report")));
    // Offense totals: counts 2+1 = 3 and values 300+50 = 350; the cleared rows, all valued 0, fall
    // under Clearances instead.
    EXPECT_TRUE(lines.contains(QStringLiteral("Totals: 3 350"))) << text.toStdString();
    // Clearance totals: counts 3+1+2 = 6; Adult 3 and Juvenile 2 from the "A" and "J" rows; Arrest
    // 3, because the lowercase "arrest" counts toward no kind; Exceptional 1.
    EXPECT_TRUE(
        lines.contains(QStringLiteral("Totals: 6 Adult: 3 Juvenile: 2 Arrest: 3 Exceptional: 1")))
        << text.toStdString();
    // Uncleared rows only under Offenses, cleared ones only under Clearances.
    const qsizetype offenses = text.indexOf(QStringLiteral("Offenses\n"));
    // Both headings are searched as whole lines ending in a newline, so "Offenses" inside other
    // text is not taken for the heading.
    const qsizetype clearances = text.indexOf(QStringLiteral("Clearances\n"));
    ASSERT_GT(offenses, 0);
    ASSERT_GT(clearances, offenses);
    // The first and the last occurrence of each open offense number both lie between the two
    // headings.
    for (const char* offNo : {"OPEN0001", "OPEN0002"}) {
        EXPECT_GT(text.indexOf(QLatin1String(offNo)), offenses) << offNo;
        EXPECT_LT(text.lastIndexOf(QLatin1String(offNo)), clearances) << offNo;
    }
    for (const char* offNo : {"CLR0001", "CLR0002", "CLR0003"})
        EXPECT_GT(text.indexOf(QLatin1String(offNo)), clearances) << offNo;
    EXPECT_TRUE(text.contains(QStringLiteral("Potential Errors in Report Process")));
    // The second error's padded number, as built by InsertErrors.
    EXPECT_TRUE(text.contains(QStringLiteral("GPD2500002: message number 2")));
    // Five rows and two errors fit on one page.
    EXPECT_TRUE(PdfText(file, 1).contains(QStringLiteral("Page 1 of 1")));
}

// A listing over several pages, its rows streamed from the store: every
// row once and in order, the page count right on the first and the last
// page, the totals over every row.
TEST_P(PrintedReports, ValidationListingOverManyPages) {
    const QString reportNo = QStringLiteral("20250709120000");
    InsertReport(reportNo, QStringLiteral("Offense Validation - All Categories"),
                 QStringLiteral("GPD"));
    // 150 pairs, i.e. 300 listing rows, enough for several pages.
    constexpr int kRows = 150;
    InsertValidationRows(reportNo, kRows);
    InsertErrors(reportNo, 40);

    const QString file = Print(reportNo);
    const int pages = PdfPageCount(file);
    // At least four pages, so the middle pages are tested as well as the first and the last.
    ASSERT_GE(pages, 4);
    EXPECT_TRUE(PdfText(file, 1).contains(QStringLiteral("Page 1 of %1").arg(pages)));
    EXPECT_TRUE(PdfText(file, pages).contains(QStringLiteral("Page %1 of %1").arg(pages)));
    QStringList numbers;
    for (int page = 1; page <= pages; ++page) {
        const QString text = PdfText(file, page);
        EXPECT_TRUE(text.contains(QStringLiteral("Offense Validation - All Categories"))) << page;
        // Word boundaries keep each match to a whole offense number such as OPN0001.
        const auto matches =
            QRegularExpression(QStringLiteral("\\b(OPN|CLR)\\d{4}\\b")).globalMatch(text);
        for (auto it = matches; it.hasNext();) numbers << it.next().captured(0);
    }
    // All OPN numbers in ascending order, then all CLR numbers, each exactly once.
    QStringList expected;
    for (const char* kind : {"OPN", "CLR"})
        for (int i = 1; i <= kRows; ++i)
            expected << QStringLiteral("%1%2").arg(kind).arg(i, 4, 10, QLatin1Char('0'));
    // Comparing whole lists proves that no row is lost, repeated or out of order across page
    // breaks.
    EXPECT_EQ(numbers, expected);
    const QStringList lines = SimplifiedLines(PdfText(file));
    const QString totals = lines.filter(QStringLiteral("Totals:")).join(u'\n');
    // Every OPN row has count 1 and value i, so the count is 150 and the sum is 150 × 151 / 2 =
    // 11,325, grouped because it is an amount.
    EXPECT_TRUE(lines.contains(QStringLiteral("Totals: 150 11,325"))) << totals.toStdString();
    // Every CLR row is adult and cleared by arrest, so Adult and Arrest are both 150 and the rest
    // are 0.
    EXPECT_TRUE(lines.contains(
        QStringLiteral("Totals: 150 Adult: 150 Juvenile: 0 Arrest: 150 Exceptional: 0")))
        << totals.toStdString();
    // The fortieth error still prints, after 300 rows.
    EXPECT_TRUE(PdfText(file).contains(QStringLiteral("GPD2500040: message number 40")));
}

TEST_P(PrintedReports, ArrestSubmissionForm) {
    const QString reportNo = QStringLiteral("20250707120000");
    InsertReport(reportNo, QStringLiteral("Arrest Submission Report"), QStringLiteral("GPD"));
    // Worked: juveniles 2+0 = 2, adults 0+1 = 1, total 3; races 1+2+0+0 = 3.
    Insert(kUcr, "UCRArr",
           {{"UcrReportNo", reportNo},
            {"Arrest_Type", 120},
            {"Description", "Manslaughter"},
            {"Juvenile_Male", 2},
            {"Juvenile_Female", 0},
            {"Adult_Male", 0},
            {"Adult_Female", 1},
            {"Race_White", 1},
            {"Race_Black", 2},
            {"Race_Indian", 0},
            {"Race_Oriental", 0}});
    InsertErrors(reportNo, 1);
    // A second report with no lines and an empty agency.
    const QString empty = QStringLiteral("20250708120000");
    InsertReport(empty, QStringLiteral("Arrest Submission Report   County: Pine"), QString());

    const QString file = Print(reportNo);
    // The facts page, then the table page.
    ASSERT_EQ(PdfPageCount(file), 2);
    const QString facts = PdfText(file, 1);
    EXPECT_TRUE(facts.contains(QStringLiteral("Uniform Crime Reports Arrest Submission Report")));
    EXPECT_TRUE(SimplifiedLines(facts).contains(QStringLiteral("Agency GPD")))
        << facts.toStdString();
    // The table's titles appear only on page 2.
    EXPECT_FALSE(facts.contains(QStringLiteral("OFFENSE")));
    const QString table = PdfText(file, 2);
    const QStringList lines = SimplifiedLines(table);
    // The line reads: total 3; juveniles 2 (male 2, female 0); adults 1 (male 0, female 1); race
    // white 1, black 2, indian 0, oriental 0.
    EXPECT_TRUE(lines.contains(QStringLiteral("Manslaughter 3 2 2 0 1 0 1 1 2 0 0")))
        << table.toStdString();
    for (const char* title : {"OFFENSE", "JUVENILES", "ADULTS", "RACE", "Arrested", "Female",
                              "Oriental", "Potential Errors in Report Processing", "Page 2 of 2"}) {
        EXPECT_TRUE(table.contains(QLatin1String(title))) << title;
    }

    // A report without lines still prints its facts page and an empty table under its titles.
    const QString none = Print(empty);
    ASSERT_EQ(PdfPageCount(none), 2);
    EXPECT_TRUE(SimplifiedLines(PdfText(none, 1))
                    .contains(QStringLiteral("Agency All Agencies County: Pine")));
    EXPECT_TRUE(PdfText(none, 2).contains(QStringLiteral("JUVENILES")));
}

TEST_P(PrintedReports, ArresteeListing) {
    const auto person = [&](const char* key, const char* kvroid, const char* last,
                            const char* first, const QVariant& middle, const char* sex,
                            const char* race) {
        Insert(kArrest, "ARR_PER",
               {{"UNIQUEKEY", key},
                {"KVROID", kvroid},
                {"LNAME", last},
                {"FNAME", first},
                {"MNAME", middle},
                {"SEX", sex},
                {"Race", race},
                {"DOB", QDate(1990, 1, 2)}});
    };
    // A null middle name, so the printed name is just "DOE, JANE".
    person("PERSONDOE", "500", "DOE", "JANE", QVariant(), "F", "W");
    person("PERSONROE", "600", "ROE", "RICHARD", "Q", "M", "B");
    const auto arrest = [&](const char* no, const char* personKey, const QDate& date,
                            const char* type, std::initializer_list<int> charges) {
        // The jail book number is "J" followed by the arrest number, e.g. JA1.
        Insert(kArrest, "Arrest",
               {{"ArrestNo", no},
                {"Arr_Date", date},
                {"JailBookNo", QStringLiteral("J") + QLatin1String(no)},
                {"ArrestReportPersonFKey", personKey},
                {"ArrestType", type}});
        // One charge row per code; an empty list, as for A4, leaves the arrest without charges.
        for (int charge : charges)
            Insert(kArrest, "ARR_AFSS", {{"ArrestNo", no}, {"UCRType", charge}});
    };
    // A2 is stored before A1, so the expected order shows that arrests sort by date, not by
    // insertion.
    arrest("A2", "PERSONDOE", QDate(2025, 3, 5), "A", {575});
    arrest("A1", "PERSONDOE", QDate(2025, 3, 1), "A", {577, 570, 572});
    arrest("A3", "PERSONROE", QDate(2025, 3, 2), "D", {570});  // detained: left out
    arrest("A4", "PERSONROE", QDate(2025, 3, 3), "A", {});     // no charge records
    arrest("A5", "PERSONROE", QDate(2025, 3, 4), "B", {578});
    arrest("A6", "PERSONROE", QDate(2025, 4, 1), "A", {578});  // after the range

    // The range covers March only, leaving out A6.
    const TRbLayout layout = ArresteeLayout(
        ReadArrestees(*FModule, QDate(2025, 3, 1), QDate(2025, 3, 31)),
        QStringLiteral("3/1/2025 to 3/31/2025"), QDateTime(QDate(2025, 4, 2), QTime(9, 30)));
    const QString file = FOut.filePath(QStringLiteral("arrestees.pdf"));
    RbWritePdf(layout, file, layout.Name);
    const QString text = PdfText(file);
    QStringList rows;
    // A data row holds a date followed by a blank; the colon test drops header lines such as
    // "Printed On: 04/02/2025 9:30:00 AM".
    for (const QString& line : SimplifiedLines(text))
        if (line.contains(QStringLiteral("/2025 ")) && !line.contains(u':')) rows << line;
    // DOE's arrests come in date order, one line per charge: the name prints only on the first
    // line, and later lines start with sex and race. A1's three charges print 09A, 11A and 13A. A3
    // (type D), A4 (no charges) and A6 (April) are absent, and ROE's line shows the middle name Q.
    EXPECT_EQ(rows, (QStringList{
                        QStringLiteral("DOE, JANE 01/02/1990 500 F W A1 JA1 03/01/2025 09A"),
                        QStringLiteral("F W JA1 03/01/2025 11A"),
                        QStringLiteral("F W JA1 03/01/2025 13A"),
                        QStringLiteral("F W A2 JA2 03/05/2025 120"),
                        QStringLiteral("ROE, RICHARD Q 01/02/1990 600 M B A5 JA5 03/04/2025 220")}))
        << text.toStdString();
    // Each title is checked against the joined simplified lines, so its spacing in the PDF does
    // not matter.
    for (const char* text2 :
         {"ARRESTEE REPORT", "Date Range: 3/1/2025 to 3/31/2025",
          "Printed On: 04/02/2025 9:30:00 AM", "Page 1 of 1", "JAILBOOK NO", "MNI NO"}) {
        EXPECT_TRUE(SimplifiedLines(text).join(u'\n').contains(QLatin1String(text2)))
            << text2 << "\n"
            << text.toStdString();
    }
}

// A date range without arrests says so under the titles.
TEST_P(PrintedReports, AnEmptyArresteeListingSaysSo) {
    // A month with no arrests.
    const TRbLayout layout = ArresteeLayout(
        ReadArrestees(*FModule, QDate(2031, 1, 1), QDate(2031, 1, 31)),
        QStringLiteral("1/1/2031 to 1/31/2031"), QDateTime(QDate(2025, 4, 2), QTime(9, 30)));
    const QString file = FOut.filePath(QStringLiteral("no-arrestees.pdf"));
    // The empty listing still writes one page.
    EXPECT_EQ(RbWritePdf(layout, file, layout.Name), 1);
    const QString text = SimplifiedLines(PdfText(file)).join(u'\n');
    EXPECT_TRUE(text.contains(QStringLiteral("No arrests were made in this date range.")))
        << text.toStdString();
    // The column titles print above the message.
    EXPECT_LT(text.indexOf(QStringLiteral("JAILBOOK NO")),
              text.indexOf(QStringLiteral("No arrests were made")));
}

// Persons over several pages, streamed from the arrest database: each
// person's lines kept together (every page after the first begins with a
// name), each name once, the page count right on the first and last page.
TEST_P(PrintedReports, ArresteeListingOverManyPages) {
    constexpr int kPersons = 70;
    const int codes[] = {570, 572, 575, 577, 578};
    // LNAME equals the zero-padded key, so alphabetical order matches numeric order, PERSON001 to
    // PERSON070.
    for (int i = 1; i <= kPersons; ++i) {
        const QString key = QStringLiteral("PERSON%1").arg(i, 3, 10, QLatin1Char('0'));
        Insert(kArrest, "ARR_PER",
               {{"UNIQUEKEY", key},
                {"KVROID", QString::number(1000 + i)},
                {"LNAME", key},
                {"FNAME", "PAT"},
                {"SEX", "F"},
                {"Race", "W"},
                {"DOB", QDate(1990, 1, 2)}});
        const QString arrestNo = QStringLiteral("A%1").arg(i, 4, 10, QLatin1Char('0'));
        // The day is 1 + i % 28, always in March; e.g. i = 27 gives 03/28/2025 and i = 28 gives
        // 03/01/2025.
        Insert(kArrest, "Arrest",
               {{"ArrestNo", arrestNo},
                {"Arr_Date", QDate(2025, 3, 1 + i % 28)},
                {"JailBookNo", "J" + arrestNo},
                {"ArrestReportPersonFKey", key},
                {"ArrestType", "A"}});
        // Gives i % 4 + 1 charges, 1 to 4, with cycling codes; e.g. i = 3 gets 577, 578, 570 and
        // 572.
        for (int charge = 0; charge <= i % 4; ++charge)
            Insert(kArrest, "ARR_AFSS",
                   {{"ArrestNo", arrestNo}, {"UCRType", codes[(i + charge) % 5]}});
    }

    const TRbLayout layout = ArresteeLayout(
        ReadArrestees(*FModule, QDate(2025, 3, 1), QDate(2025, 3, 31)),
        QStringLiteral("3/1/2025 to 3/31/2025"), QDateTime(QDate(2025, 4, 2), QTime(9, 30)));
    const QString file = FOut.filePath(QStringLiteral("arrestees.pdf"));
    // RbWritePdf's returned page count must agree with pdfinfo.
    const int written = RbWritePdf(layout, file, layout.Name);
    const int pages = PdfPageCount(file);
    EXPECT_EQ(written, pages);
    ASSERT_GE(pages, 3);
    EXPECT_TRUE(PdfText(file, 1).contains(QStringLiteral("Page 1 of %1").arg(pages)));
    EXPECT_TRUE(PdfText(file, pages).contains(QStringLiteral("Page %1 of %1").arg(pages)));
    QStringList names;
    for (int page = 1; page <= pages; ++page) {
        QStringList rows;
        for (const QString& line : SimplifiedLines(PdfText(file, page)))
            if (line.contains(QStringLiteral("/2025 ")) && !line.contains(u':')) rows << line;
        // Every page holds rows.
        ASSERT_FALSE(rows.isEmpty()) << page;
        // A page that starts with a continuation line, such as "F W …", would fail here.
        EXPECT_TRUE(rows.front().startsWith(QStringLiteral("PERSON")))
            << page << ": " << rows.front().toStdString();
        for (const QString& row : rows)
            if (row.startsWith(QStringLiteral("PERSON"))) names << row.section(u',', 0, 0);
    }
    QStringList expected;
    for (int i = 1; i <= kPersons; ++i)
        expected << QStringLiteral("PERSON%1").arg(i, 3, 10, QLatin1Char('0'));
    // Each person exactly once, in name order, across all pages.
    EXPECT_EQ(names, expected);
}

// Every page a table continues on starts, under the page header, with the
// table's titles; every page that holds lines of a table has its titles
// above them.
TEST_P(PrintedReports, ContinuedTablesRepeatTheirTitles) {
    const QString offense = QStringLiteral("20250705120000");
    InsertReport(offense, QStringLiteral("Offense Submission Report"), QStringLiteral("GPD"));
    // 90 unconfigured offense types, so each line holds only its total, 7000 to 7089, which the
    // "^70\d\d$" pattern matches.
    for (int i = 0; i < 90; ++i)
        Insert(kUcr, "UCROff",
               {{"UcrReportNo", offense},
                {"Offense_Type", 9000 + i},
                {"Total_No_Offenses", 7000 + i}});
    const QString validation = QStringLiteral("20250706120000");
    InsertReport(validation, QStringLiteral("Offense Validation - All Categories"),
                 QStringLiteral("GPD"));
    // 240 rows: 120 under Offenses and 120 under Clearances.
    InsertValidationRows(validation, 120);
    const QString arrest = QStringLiteral("20250707120000");
    InsertReport(arrest, QStringLiteral("Arrest Submission Report"), QStringLiteral("GPD"));
    // 60 arrest lines, described "Class 000" to "Class 059".
    for (int i = 0; i < 60; ++i) {
        Insert(kUcr, "UCRArr",
               {{"UcrReportNo", arrest},
                {"Arrest_Type", 100 + i},
                {"Description", QStringLiteral("Class %1").arg(i, 3, 10, QLatin1Char('0'))},
                {"Adult_Male", 1}});
    }

    struct TTable {
        const char* Name;
        QString ReportNo;
        const char* Titles;  // the first line of its titles
        const char* Line;    // any of its lines
    };
    // Both patterns are anchored to a whole simplified line; Titles is the first line of the
    // table's titles, and Line matches any of its rows.
    const TTable tables[] = {
        {"offense table", offense, "^Total Total Clearances Total Weapon Domestic Violence$",
         "^70\\d\\d$"},
        {"validation offenses", validation, "^Offenses$", "^OPN\\d{4} "},
        {"validation clearances", validation, "^Clearances$", "^CLR\\d{4} "},
        {"arrest table", arrest, "^Total JUVENILES ADULTS RACE$", "^Class \\d{3} "},
    };
    std::map<QString, QString> files;
    for (const TTable& table : tables) {
        // Each report is printed once; the two validation tables share one file.
        if (!files.count(table.ReportNo)) files[table.ReportNo] = Print(table.ReportNo);
        const QString file = files[table.ReportNo];
        const QRegularExpression titles(QLatin1String(table.Titles));
        const QRegularExpression line(QLatin1String(table.Line));
        int pagesWithLines = 0;
        for (int page = 1; page <= PdfPageCount(file); ++page) {
            QStringList lines = SimplifiedLines(PdfText(file, page));
            // Blank lines are removed, so on a continuation page the page header is at index 0 and
            // the titles at index 1.
            lines.removeAll(QString());
            const qsizetype first = IndexOf(lines, line);
            // Pages without a row of this table are skipped.
            if (first < 0) continue;
            const qsizetype title = IndexOf(lines, titles);
            const std::string where = std::string(table.Name) + ", page " + std::to_string(page) +
                                      ":\n" + lines.join(u'\n').toStdString();
            // The titles are present and above the table's first row on this page.
            EXPECT_GE(title, 0) << where;
            EXPECT_LT(title, first) << where;
            // A continuation page: the page header's one line, then the titles.
            if (pagesWithLines > 0) EXPECT_EQ(title, 1) << where;
            ++pagesWithLines;
        }
        // Every table must really continue, i.e. hold rows on at least two pages.
        EXPECT_GE(pagesWithLines, 2) << table.Name;
    }
}

// The arson block is never split: it prints under the property block when
// it fits on the rest of the first page, else whole on the next page, under
// its titles.
TEST_P(PrintedReports, ArsonBlockIsNeverSplit) {
    struct TCase {
        const char* Name;
        int PropertyLines;
        int ArsonPage;
    };
    // 16 property lines leave room for the arson block on page 1; 30 push it whole to page 2.
    const TCase cases[] = {
        {"below a property block of every type", 16, 1},
        {"below a property block too high for it", 30, 2},
    };
    int report = 0;
    for (const TCase& c : cases) {
        // The report numbers are 20250705120000 and 20250705120001.
        const QString reportNo = QStringLiteral("2025070512000%1").arg(report++);
        InsertReport(reportNo, QStringLiteral("Offense Submission Report"), QStringLiteral("GPD"));
        for (int i = 0; i < c.PropertyLines; ++i)
            Insert(kUcr, "UCRPrp",
                   {{"UcrReportNo", reportNo}, {"Property_Type", 100 + i}, {"Stolen_Value", 10}});
        // 11 arson lines with inhabited counts 8000 to 8010.
        for (int i = 0; i < 11; ++i) {
            Insert(kUcr, "UCRArson",
                   {{"UcrReportNo", reportNo},
                    {"Location_Type", 100 + i},
                    {"Total_Inhabited", 8000 + i}});
        }
        const QString file = Print(reportNo);
        // Matches a line ending in an 80dd number standing as its own field, as each arson line
        // does.
        const QRegularExpression arsonLine(QStringLiteral("(^| )80\\d\\d$"));
        const QString titles = QStringLiteral(
            "Location Total Inhabited Total Abandoned Attempted Total Dollar Loss Adult Cleared "
            "Juvenile Cleared");
        for (int page = 1; page <= PdfPageCount(file); ++page) {
            const QStringList lines = SimplifiedLines(PdfText(file, page));
            const qsizetype arsonLines = lines.filter(arsonLine).size();
            const std::string where = std::string(c.Name) + ", page " + std::to_string(page) +
                                      ":\n" + lines.join(u'\n').toStdString();
            // All 11 arson lines on the expected page and none on any other, so the block is never
            // split.
            EXPECT_EQ(arsonLines, page == c.ArsonPage ? 11 : 0) << where;
            if (page != c.ArsonPage) continue;
            EXPECT_TRUE(lines.contains(QStringLiteral("Arson"))) << where;
            EXPECT_GE(lines.indexOf(titles), 0) << where;
            // The arson titles come above the first arson line.
            EXPECT_LT(lines.indexOf(titles), IndexOf(lines, arsonLine)) << where;
        }
    }
}

// Amounts print with their thousands grouped; counts do not; the state's
// files of the same report keep plain numbers.
TEST_P(PrintedReports, AmountsGroupThousandsOnlyOnPaper) {
    const QString reportNo = QStringLiteral("20250705120000");
    const QString type = QStringLiteral("Offense Submission Report");
    InsertReport(reportNo, type, QStringLiteral("GPD"));
    // 12345 is a count and stays ungrouped; 414603846 is a property value and gets grouped.
    Insert(kUcr, "UCROff",
           {{"UcrReportNo", reportNo},
            {"Offense_Type", 110},
            {"Total_No_Offenses", 12345},
            {"Total_Prop_Value", 414603846}});
    Insert(kUcr, "UCRPrp",
           {{"UcrReportNo", reportNo},
            {"Property_Type", 1},
            {"Stolen_Value", 54049400},
            {"Recovered_Value", 1000}});
    Insert(kUcr, "UCRArson",
           {{"UcrReportNo", reportNo},
            {"Location_Type", 100},
            {"Total_Inhabited", 2},
            {"Total_Dollar_Loss", 2581864}});

    const QString text = PdfText(Print(reportNo));
    const QStringList lines = SimplifiedLines(text);
    // Count and amount on the same line, printed differently.
    EXPECT_TRUE(lines.contains(QStringLiteral("Murder 12345 414,603,846"))) << text.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Single Occupancy Residential 2 2,581,864")))
        << text.toStdString();
    // Exactly one line ends in the grouped stolen and recovered values.
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral(" 54,049,400 1,000$"))).size(), 1)
        << text.toStdString();
    // The ungrouped amount never prints.
    EXPECT_FALSE(text.contains(QStringLiteral("414603846")));

    QTemporaryDir folder;
    // Writes the state's files for this report into folder; the callback supplies the agency
    // facts.
    NewFDLECSVReporter(folder.path(), *FModule, reportNo, [](const TUcrHeader&) {
        return TReportFactSources{QStringLiteral("Pine County Sheriff"),
                                  QStringLiteral("FL1234567"), QStringLiteral("Dana Whitlock"),
                                  QStringLiteral("8505550100")};
    })->GenerateReport(type);
    // Reads one of the written files; if it cannot be opened, the failure is recorded and empty
    // text comes back.
    const auto file = [&folder](const char* name) {
        QFile in(QDir(folder.path()).filePath(QLatin1String(name)));
        EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << name;
        return QString::fromLatin1(in.readAll());
    };
    // The state files keep plain digits, separated by a comma and a blank, with lines ending in
    // CRLF.
    EXPECT_TRUE(file("Offense.txt").contains(QStringLiteral(", 12345, ")));
    EXPECT_TRUE(file("Offense.txt").contains(QStringLiteral(", 414603846\r\n")))
        << file("Offense.txt").toStdString();
    EXPECT_TRUE(file("Property.txt").contains(QStringLiteral(", 54049400, 1000\r\n")))
        << file("Property.txt").toStdString();
    EXPECT_TRUE(file("Arson.txt").contains(QStringLiteral(", 2581864, ")))
        << file("Arson.txt").toStdString();
}

// The totals of the validation listing print where the layout places them
// (millimetres from the left margin), each clear of its label.
TEST_P(PrintedReports, ValidationTotalsAtTheirPlaces) {
    const QString reportNo = QStringLiteral("20250706120000");
    InsertReport(reportNo, QStringLiteral("Offense Validation - Larceny - Bicycles"),
                 QStringLiteral("GPD"));
    const auto row = [&](const char* offNo, int count, qint64 value, bool cleared, const char* aj,
                         const char* clearance) {
        InsertBicycleRow(reportNo, offNo, count, value,
                         cleared ? QVariant(QDate(2025, 3, 1).startOfDay()) : QVariant(), aj,
                         clearance);
    };
    row("OPEN0001", 2, 1234567, false, "", "");
    row("OPEN0002", 1, 413369279, false, "", "");
    row("CLR0001", 3, 0, true, "A", "Arrest");
    row("CLR0002", 2, 0, true, "J", "Exceptional");

    const QString file = Print(reportNo);
    const QStringList lines = SimplifiedLines(PdfText(file, 1));
    EXPECT_TRUE(
        lines.contains(QStringLiteral("OPEN0001 02/03/2025 2 Larceny - Bicycles 1,234,567")))
        << lines.join(u'\n').toStdString();
    // Worked: 1,234,567 + 413,369,279 = 414,603,846.
    EXPECT_TRUE(lines.contains(QStringLiteral("Totals: 3 414,603,846")))
        << lines.join(u'\n').toStdString();
    // Clearances: 3+2 = 5; Adult 3 and Juvenile 2; Arrest 3 and Exceptional 2.
    EXPECT_TRUE(
        lines.contains(QStringLiteral("Totals: 5 Adult: 3 Juvenile: 2 Arrest: 3 Exceptional: 2")))
        << lines.join(u'\n').toStdString();

    // The two closing lines, their words left to right.
    const std::vector<TPdfWord> words = PdfWords(file, 1);
    std::vector<std::vector<TPdfWord>> totals;
    for (const TPdfWord& word : words) {
        // Each "Totals:" word starts one line; its neighbours are gathered by height.
        if (word.Text != u"Totals:") continue;
        std::vector<TPdfWord> line;
        for (const TPdfWord& other : words)
            if (std::abs(other.Box.center().y() - word.Box.center().y()) < 3) line.push_back(other);
        // Sorted left to right, so the word after a label is the next element.
        std::sort(line.begin(), line.end(),
                  [](const TPdfWord& a, const TPdfWord& b) { return a.Box.left() < b.Box.left(); });
        totals.push_back(line);
    }
    // Page 1 holds exactly two totals lines, offenses first.
    ASSERT_EQ(totals.size(), 2u);
    // Which point of the total's box is compared: left edge, centre or right edge.
    enum EAnchor { Left, Center, Right };
    struct TCase {
        int Line;           // 0: offenses, 1: clearances
        const char* After;  // the word before the total
        const char* Total;
        EAnchor Anchor;
        double X;  // millimetres
    };
    const TCase cases[] = {
        {0, "Totals:", "3", Center, 50.6 + 4},       {0, "3", "414,603,846", Right, 131.4 + 17.5},
        {1, "Totals:", "5", Center, 50.8 + 4},       {1, "Adult:", "3", Left, 101.1},
        {1, "Juvenile:", "2", Left, 127.3},          {1, "Arrest:", "3", Center, 163.5 + 4},
        {1, "Exceptional:", "2", Center, 193.7 + 4},
    };
    // 72 points per inch over 25.4 mm per inch.
    constexpr double kPointsPerMm = 72 / 25.4;
    // The left margin in millimetres, subtracted so positions count from the margin.
    constexpr double kMargin = 6.35;
    for (const TCase& c : cases) {
        const std::vector<TPdfWord>& line = totals[c.Line];
        const auto after = std::find_if(line.begin(), line.end(), [&c](const TPdfWord& word) {
            return word.Text == QLatin1String(c.After);
        });
        // The label must exist and must be followed by another word.
        ASSERT_TRUE(after != line.end() && after + 1 != line.end()) << c.After;
        const TPdfWord& total = *(after + 1);
        EXPECT_EQ(total.Text, QLatin1String(c.Total)) << c.After;
        const double at = c.Anchor == Left    ? total.Box.left()
                          : c.Anchor == Right ? total.Box.right()
                                              : total.Box.center().x();
        // E.g. the offense count expected at 50.6 + 4 = 54.6 mm must be centred near (54.6 + 6.35)
        // × 72 / 25.4 ≈ 172.8 points, within 0.3 mm.
        EXPECT_NEAR(at / kPointsPerMm - kMargin, c.X, 0.3) << c.After << " " << c.Total;
        // Each total starts to the right of its label's box, so the two never overlap.
        EXPECT_LT(after->Box.right(), total.Box.left()) << c.After << " " << c.Total;
    }
}

// Each PrintedReports test runs once per back end from TestBackends, named by BackendName.
INSTANTIATE_TEST_SUITE_P(Backends, PrintedReports, ::testing::ValuesIn(TestBackends()),
                         [](const auto& info) { return BackendName(info.param); });

}  // namespace
