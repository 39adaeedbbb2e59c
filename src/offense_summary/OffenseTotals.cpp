// The total lines of an offense report, summed from its counted lines.
#include <limits>

#include "data_access/QmErrors.h"
#include "offense_summary/OffenseCounting.h"
#include "offense_summary/OffenseRules.h"

using OffenseRules::InRange;

namespace {

// Columns [First, Last) of a line.
struct TColumnRange {
    int First;
    int Last;
};
// The two ranges are adjacent and do not overlap, so a total over one leaves the other's columns
// of the total line as they were.
constexpr TColumnRange kOffenseColumns{0, 6};    // Total_No_Offenses .. Total_Prop_Value
constexpr TColumnRange kDomesticColumns{6, 15};  // DV_Offenses .. DV_Other
constexpr TColumnRange kAllOffenseColumns{0, kOffenseColumnCount};

// Sets the line of TotalCode to the sums of Columns over the lines whose
// code Summed accepts. A sum outside 32 bits throws before the total line
// is touched; a missing total line is left alone.
template <typename Line, typename Summed>
void Total(TReportLines<Line>& lines, int totalCode, Summed summed, TColumnRange columns) {
    // Value-initialised to zero, with the same array type as Values so that index c lines up.
    decltype(Line::Values) sums{};
    for (const Line& line : lines.Lines()) {
        // A total line is left out of its own sum only when Summed rejects its code. For example,
        // 5001 is neither 110 nor within 210 to 410.
        if (!summed(line.Code)) continue;
        for (int c = columns.First; c < columns.Last; ++c) {
            sums[c] += line.Values[c];
            // Checked after every addition, so the throw comes before the total line is looked up
            // and the line keeps its earlier values.
            if (sums[c] > std::numeric_limits<qint32>::max() ||
                sums[c] < std::numeric_limits<qint32>::min()) {
                throw EQmError(QStringLiteral("Integer overflow"));
            }
        }
    }
    Line* total = lines.Find(totalCode);
    if (!total) return;
    // Only the columns in the range are overwritten; the line's other columns keep what they held.
    for (int c = columns.First; c < columns.Last; ++c) total->Values[c] = sums[c];
}

}  // namespace

QStringList CalculateTotals(TOffenseReport& report) {
    QStringList messages;
    // Only EQmError becomes a message; any other exception leaves CalculateTotals.
    const auto guarded = [&messages](const char* message, const auto& block) {
        try {
            block();
        } catch (const EQmError&) {
            messages << QString::fromLatin1(message);
        }
    };
    TReportLines<TOffenseLine>& offenses = report.Offenses;
    guarded("Error Calculating Offense Violent Totals", [&] {
        Total(
            offenses, 5001, [](int c) { return c == 110 || InRange(c, 210, 410); },
            kAllOffenseColumns);
    });
    // For example 620 or 730 counts here, while 500, 600 and 700 do not.
    guarded("Error Calculating Offense Non-Violent Totals", [&] {
        Total(
            offenses, 5003,
            [](int c) {
                return InRange(c, 501, 503) || InRange(c, 610, 690) || InRange(c, 710, 740);
            },
            kOffenseColumns);
    });
    guarded("Error Calculating Offense Overall Totals", [&] {
        Total(
            offenses, 5004, [](int c) { return c == 5001 || c == 5003; }, kOffenseColumns);
    });
    guarded("Error Calculating Offense DV Totals", [&] {
        Total(
            offenses, 5002,
            [](int c) { return InRange(c, 110, 410) || c == 1000 || c == 1001 || c == 1700; },
            kDomesticColumns);
    });
    constexpr TColumnRange propertyColumns{0, kPropertyColumnCount};
    guarded("Error Calculating Offense Property Totals", [&] {
        Total(
            report.Properties, 4, [](int c) { return InRange(c, 5, 8); }, propertyColumns);
    });
    guarded("Error Calculating Offense Property Totals", [&] {
        Total(
            report.Properties, 5000, [](int c) { return InRange(c, 1, 4) || InRange(c, 9, 15); },
            propertyColumns);
    });
    guarded("Error Calculating Offense Arson Totals", [&] {
        Total(
            report.Arsons, 5000, [](int c) { return InRange(c, 100, 1000); },
            TColumnRange{0, kArsonColumnCount});
    });
    // Empty when every total was set.
    return messages;
}
