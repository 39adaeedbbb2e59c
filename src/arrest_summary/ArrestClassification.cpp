/*
 * Classifies arrests into summary lines of eight count columns, then totals those lines.
 * MostSeriousChargeCode picks the line from an arrest's charges. AgeSexColumn and RaceColumn each
 * pick at most one column, and CountArrestee adds one to each chosen column of that line.
 * CalculateArrestTotals then overwrites each group line with the sum of its member lines, and the
 * overall line with the sum of the top-level lines. Problems come back as message lists, not
 * exceptions.
 */
#include "arrest_summary/ArrestClassification.h"

#include <algorithm>
#include <array>

#include "data_access/QmDbRoutines.h"

const char* ArrestColumnName(EArrestColumn column) {
    static const char* const kNames[kArrestColumnCount] = {
        "Juvenile_Male", "Juvenile_Female", "Adult_Male",  "Adult_Female",
        "Race_White",    "Race_Black",      "Race_Indian", "Race_Oriental"};
    // Indexes by the enum's integer value, so the names must stay in EArrestColumn order. Column
    // must lie between 0 and kArrestColumnCount - 1.
    return kNames[static_cast<int>(column)];
}

namespace {

// The hierarchy code of a charge as the arrest counts it.
int AdjustedCode(int code, const TArrestCharge& charge) {
    // Only the first seven characters of Fsn are compared, so any Fsn starting with 784.048
    // matches.
    const bool assaultStatute = charge.Fsn.toString().left(7) == QLatin1String("784.048");
    static const QStringList kFirstDegree{QStringLiteral("L"), QStringLiteral("M"),
                                          QStringLiteral("Q"), QStringLiteral("A")};
    // The order matters. Code 110 with Goc M becomes 400 and returns at once, even with a 784.048
    // Fsn. A charge coded 400 with that Fsn becomes 410, and one coded 1000 becomes 1001.
    if (code == 110 && kFirstDegree.contains(charge.Goc)) return 400;
    if (code == 400 && assaultStatute) return 410;
    if (code == 1000 && assaultStatute) return 1001;
    return code;
}

// A total line and the lines summed into it. Missing is the message reported when Line is not
// found.
struct TGroup {
    int Line;
    std::vector<int> Members;
    const char* Missing;
};

const TGroup kGroups[] = {
    {100, {110, 120}, "Program error finding Homicide total"},
    {200, {210, 220, 230}, "Program error finding Forcible Sex Offense total"},
    {600, {610, 620, 630, 640, 650, 660, 670, 680, 690}, "Program error finding Larceny total"},
    {1100, {1110, 1120}, "Program error finding Drug total"},
    {1400, {1410, 1420, 1430, 1440, 1450}, "Program error finding Fraud total"},
    {1900, {1910, 1920}, "Program error finding Non-Forcible Sex total"},
};

// The lines summed into kOverallLine. The members of kGroups are left out while their group lines
// are included, so each count enters the overall total once, provided the group lines are filled
// first.
const std::vector<int> kTopLevel{100,  200,  300,  310,  400,  410,  500,  600,  700,  800,
                                 900,  1000, 1001, 1100, 1200, 1300, 1400, 1500, 1600, 1700,
                                 1800, 1900, 2000, 2100, 2200, 2300, 2400, 2500, 2600};

// The eight columns summed over the lines of Codes (a code without a line adds nothing).
std::array<qint64, kArrestColumnCount> SumArrestLines(TReportLines<TArrestLine>& lines,
                                                      const std::vector<int>& codes) {
    std::array<qint64, kArrestColumnCount> sums{};
    for (int code : codes) {
        if (const TArrestLine* line = lines.Find(code)) {
            for (int c = 0; c < kArrestColumnCount; ++c) sums[c] += line->Values[c];
        }
    }
    return sums;
}

// Writes the sums of Members into the line Line; false when it is missing.
bool ReplaceBySum(TReportLines<TArrestLine>& lines, int line, const std::vector<int>& members) {
    // Sums are taken before the target is looked up. A missing target leaves every line unchanged.
    const auto sums = SumArrestLines(lines, members);
    TArrestLine* target = lines.Find(line);
    if (!target) return false;
    target->Values = sums;
    return true;
}

}  // namespace

TArrestCode MostSeriousChargeCode(const std::vector<TArrestCharge>& charges) {
    TArrestCode result;
    if (charges.empty()) {
        result.Messages << QStringLiteral("No Charges Exist");
        return result;
    }
    bool uncoded = false;
    // A charge with neither UcrType nor Fsn only marks the arrest as uncoded, and a null or zero
    // Hiearchy is skipped. The remaining charges compete by adjusted code, and the smallest wins.
    // For example, a charge coded 600 and one coded 1000 with a 784.048 Fsn compare 600 with 1001,
    // so the result is 600.
    for (const TArrestCharge& charge : charges) {
        if (charge.UcrType.isNull() && charge.Fsn.isNull()) {
            uncoded = true;
            continue;
        }
        const int code = charge.Hiearchy.isNull() ? 0 : charge.Hiearchy.toInt();
        if (code == 0) continue;
        result.Code = std::min(result.Code, AdjustedCode(code, charge));
    }
    // kUncodedCharge is used only when no charge produced a code and at least one had neither
    // UcrType nor Fsn. A code still at kNoUcrCode after that gets the message.
    if (result.Code == kNoUcrCode && uncoded) result.Code = kUncodedCharge;
    if (result.Code == kNoUcrCode) result.Messages << QStringLiteral("No UCR Codes Given");
    return result;
}

TArrestColumn AgeSexColumn(const QDate& dob, const QDate& arrestDate, const QString& sex) {
    TArrestColumn result;
    // A birth after the arrest is no age at all.
    if (!dob.isValid() || !arrestDate.isValid() || dob > arrestDate) {
        result.Messages << QStringLiteral("Unable to determine age classifcation");
        return result;
    }
    // A YearsBetween result at or above kAdultAge selects the adult column. Sex must be exactly M
    // or F; anything else leaves Column unset and adds a message.
    const bool adult = YearsBetween(dob, arrestDate) >= kAdultAge;
    if (sex == QLatin1String("M")) {
        result.Column = adult ? EArrestColumn::Adult_Male : EArrestColumn::Juvenile_Male;
    } else if (sex == QLatin1String("F")) {
        result.Column = adult ? EArrestColumn::Adult_Female : EArrestColumn::Juvenile_Female;
    } else {
        result.Messages << QStringLiteral("Suspect Sex not valid UCR type");
    }
    return result;
}

TArrestColumn RaceColumn(const QString& race) {
    TArrestColumn result;
    // Matches are exact and case-sensitive. An empty or unknown code leaves Column unset and adds
    // a message.
    if (race == QLatin1String("W") || race == QLatin1String("H")) {
        result.Column = EArrestColumn::Race_White;
    } else if (race == QLatin1String("B")) {
        result.Column = EArrestColumn::Race_Black;
    } else if (race == QLatin1String("I") || race == QLatin1String("AA")) {
        result.Column = EArrestColumn::Race_Indian;
    } else if (race == QLatin1String("O") || race == QLatin1String("A")) {
        result.Column = EArrestColumn::Race_Oriental;
    } else {
        result.Messages << QStringLiteral("Suspect Race not valid UCR type");
    }
    return result;
}

QStringList CountArrestee(TReportLines<TArrestLine>& lines, const TArrestee& arrestee) {
    TArrestLine* line = lines.Find(arrestee.Code);
    if (!line) {
        // An arrest with no UCR code has no line and is skipped silently. Any other missing line
        // is reported as a table error.
        if (arrestee.Code == kNoUcrCode) return {};
        return {QStringLiteral("Table error: Finding Arrest Type")};
    }
    // Each column that was set adds one, so a fully classified arrestee raises one age/sex cell
    // and one race cell on the same line.
    if (arrestee.AgeSex) ++(*line)[*arrestee.AgeSex];
    if (arrestee.Race) ++(*line)[*arrestee.Race];
    return {};
}

QStringList CalculateArrestTotals(TReportLines<TArrestLine>& lines) {
    QStringList messages;
    // Group lines come first because the overall sum reads them, so they must already hold their
    // new totals.
    for (const TGroup& group : kGroups) {
        if (!ReplaceBySum(lines, group.Line, group.Members))
            messages << QLatin1String(group.Missing);
    }
    if (!ReplaceBySum(lines, kOverallLine, kTopLevel)) {
        messages << QStringLiteral("Program error finding Overall total");
    }
    return messages;
}

QString UnreadableArrestDateText() { return QStringLiteral("Arrest Date Is Not A Valid Date"); }
