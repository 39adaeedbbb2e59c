/*
 * Names the count columns of each line kind and keeps the report's message list free of
 * duplicates. It also folds one offense's tally into the report lines. Each name table is indexed
 * by the numeric value of its enum, so its order must follow the enum declared in the header.
 * TOffenseReport::Add sends each count to the lines of its kind by code. It then adds the tally's
 * messages, each prefixed with the offense number.
 */
#include "offense_summary/OffenseReport.h"

namespace {

// The position is the enum value: entry i names EOffenseColumn value i, and the count is fixed by
// kOffenseColumnCount.
constexpr const char* kOffenseColumns[kOffenseColumnCount] = {"Total_No_Offenses",
                                                              "Clear_by_Arrests",
                                                              "Clear_by_Exception",
                                                              "Clear_for_Adult",
                                                              "Clear_for_Juvenile",
                                                              "Total_Prop_Value",
                                                              "DV_Offenses",
                                                              "DV_Arrests",
                                                              "DV_Spouse",
                                                              "DV_Parent",
                                                              "DV_Child",
                                                              "DV_Sibling",
                                                              "DV_Other_Family",
                                                              "DV_Cohabitant",
                                                              "DV_Other",
                                                              "Firearm",
                                                              "Knife",
                                                              "OtherWeapon",
                                                              "Hands"};
constexpr const char* kArsonColumns[kArsonColumnCount] = {"Total_Inhabited", "Total_Abandoned",
                                                          "Attempted",       "Total_Dollar_Loss",
                                                          "Adult_Cleared",   "Juvenile_Cleared"};
constexpr const char* kPropertyColumns[kPropertyColumnCount] = {"Stolen_Value", "Recovered_Value"};
constexpr const char* kVehicleColumns[kVehicleColumnCount] = {
    "Stolen_Local_Recovrd_Local", "Stolen_Local_Recovrd_Other", "Stolen_Other_Recovrd_Local"};

}  // namespace

// There is no bounds check, so column must be one of the declared enumerators.
const char* OffenseColumnName(EOffenseColumn column) {
    return kOffenseColumns[static_cast<int>(column)];
}
const char* ArsonColumnName(EArsonColumn column) { return kArsonColumns[static_cast<int>(column)]; }
const char* PropertyColumnName(EPropertyColumn column) {
    return kPropertyColumns[static_cast<int>(column)];
}
const char* VehicleColumnName(EVehicleColumn column) {
    return kVehicleColumns[static_cast<int>(column)];
}

void TReportErrorLog::Add(const QString& message) {
    // The message is cut to the size of the UCRError.Error column before it is compared. Two
    // messages that differ only past that length are kept once, as the first one.
    const QString stored =
        message.left(TdtmUCR::ColumnSize(QStringLiteral("UCRError"), QStringLiteral("Error")));
    // The key is case-folded, so "Bad code" and "BAD CODE" keep only the first text added. The
    // stored text keeps its original case.
    const QString key = stored.toCaseFolded();
    if (FSeen.contains(key)) return;
    FSeen.insert(key);
    FMessages << stored;
}

namespace {

template <typename Line>
void AddCount(TReportLines<Line>& lines, const TOffenseTally::TCount& count) {
    // Find gives the first line of the code. A count for a code with no line is dropped without a
    // message. Column comes from TOffenseTally::Add, so it is a valid enumerator.
    if (Line* line = lines.Find(count.Code)) line->Values[count.Column] += count.N;
}

}  // namespace

void TOffenseReport::Add(const TOffenseTally& tally, const QString& offenseNo) {
    for (const TOffenseTally::TCount& count : tally.Counts) {
        switch (count.Lines) {
            case TOffenseTally::ELines::Offense:
                AddCount(Offenses, count);
                break;
            case TOffenseTally::ELines::Property:
                AddCount(Properties, count);
                break;
            case TOffenseTally::ELines::Arson:
                AddCount(Arsons, count);
                break;
            case TOffenseTally::ELines::Vehicle:
                // Vehicle counts all go to the single recovery line. Until a line is pushed into
                // Vehicle (CreateLines in the store does this), they are dropped.
                if (TVehicleLine* line = VehicleLine()) line->Values[count.Column] += count.N;
                break;
        }
    }
    AddMessages(tally.Messages, offenseNo);
}

void TOffenseReport::AddMessages(const QStringList& messages, const QString& offenseNo) {
    // The prefix is added before the log removes duplicates. So the same message for two offenses
    // is kept twice, while a repeat for one offense is kept once.
    for (const QString& message : messages) Errors.Add(offenseNo + QStringLiteral(": ") + message);
}
