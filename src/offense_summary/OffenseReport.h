// TOffenseReport: an offense submission report while it is being counted:
// its header, one line per configuration row of each kind, the single
// vehicle recovery line and the messages. Held in memory; written in one
// piece by TOffenseReportStore.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "ucr_data/dmUCR.h"

// Count columns of an offense line (UCROff), in the table's order.
enum class EOffenseColumn {
    Total_No_Offenses,
    Clear_by_Arrests,
    Clear_by_Exception,
    Clear_for_Adult,
    Clear_for_Juvenile,
    Total_Prop_Value,
    DV_Offenses,
    DV_Arrests,
    DV_Spouse,
    DV_Parent,
    DV_Child,
    DV_Sibling,
    DV_Other_Family,
    DV_Cohabitant,
    DV_Other,
    Firearm,
    Knife,
    OtherWeapon,
    Hands,
};
constexpr int kOffenseColumnCount = 19;
const char* OffenseColumnName(EOffenseColumn column);

// Count columns of an arson line (UCRArson).
enum class EArsonColumn {
    Total_Inhabited,
    Total_Abandoned,
    Attempted,
    Total_Dollar_Loss,
    Adult_Cleared,
    Juvenile_Cleared,
};
constexpr int kArsonColumnCount = 6;
const char* ArsonColumnName(EArsonColumn column);

// Columns of a property line (UCRPrp).
enum class EPropertyColumn { Stolen_Value, Recovered_Value };
constexpr int kPropertyColumnCount = 2;
const char* PropertyColumnName(EPropertyColumn column);

// Columns of the vehicle recovery line (UCRVeh).
enum class EVehicleColumn {
    Stolen_Local_Recovrd_Local,
    Stolen_Local_Recovrd_Other,
    Stolen_Other_Recovrd_Local,
};
constexpr int kVehicleColumnCount = 3;
const char* VehicleColumnName(EVehicleColumn column);

// One line: its key, its code and its counts. Counts are kept wider than
// the store's 32-bit columns; writing checks that they fit.
template <typename Column, int N>
struct TReportLine {
    QString UNIQUEKEY;
    int Code = 0;
    std::array<qint64, N> Values{};

    qint64& operator[](Column column) { return Values[static_cast<int>(column)]; }
    qint64 operator[](Column column) const { return Values[static_cast<int>(column)]; }
};
using TOffenseLine = TReportLine<EOffenseColumn, kOffenseColumnCount>;
using TArsonLine = TReportLine<EArsonColumn, kArsonColumnCount>;
using TPropertyLine = TReportLine<EPropertyColumn, kPropertyColumnCount>;
using TVehicleLine = TReportLine<EVehicleColumn, kVehicleColumnCount>;

// The lines of one kind in configuration order, found by code (the first
// line of a code, as a locate would find it).
template <typename Line>
class TReportLines {
public:
    void Append(int code, const QString& uniqueKey) {
        if (!FIndex.contains(code)) FIndex.insert(code, static_cast<int>(FLines.size()));
        Line line;
        line.Code = code;
        line.UNIQUEKEY = uniqueKey;
        FLines.push_back(std::move(line));
    }
    // The line of Code, or nullptr.
    Line* Find(int code) {
        const auto it = FIndex.constFind(code);
        return it == FIndex.cend() ? nullptr : &FLines[*it];
    }
    bool Contains(int code) const { return FIndex.contains(code); }
    std::vector<Line>& Lines() { return FLines; }
    const std::vector<Line>& Lines() const { return FLines; }

private:
    std::vector<Line> FLines;
    QHash<int, int> FIndex;
};

// The report's messages: each distinct text once (compared as the store
// compares them: without regard to case, cut to the column's size).
class TReportErrorLog {
public:
    void Add(const QString& message);
    const QStringList& Messages() const { return FMessages; }
    int Count() const { return static_cast<int>(FMessages.size()); }

private:
    QStringList FMessages;
    QSet<QString> FSeen;
};

// What the counting rules make of one offense or one recovered item: counts
// to add to the report's lines, and messages (without the offense number),
// in the order the rules found them.
struct TOffenseTally {
    enum class ELines { Offense, Property, Arson, Vehicle };
    struct TCount {
        ELines Lines;
        int Code;  // 0 for the single vehicle recovery line
        int Column;
        qint64 N;
    };

    void Add(int code, EOffenseColumn column, qint64 n) {
        Counts.push_back({ELines::Offense, code, static_cast<int>(column), n});
    }
    void Add(int code, EPropertyColumn column, qint64 n) {
        Counts.push_back({ELines::Property, code, static_cast<int>(column), n});
    }
    void Add(int code, EArsonColumn column, qint64 n) {
        Counts.push_back({ELines::Arson, code, static_cast<int>(column), n});
    }
    void Add(EVehicleColumn column, qint64 n) {
        Counts.push_back({ELines::Vehicle, 0, static_cast<int>(column), n});
    }

    std::vector<TCount> Counts;
    QStringList Messages;
};

struct TOffenseReport {
    // Adds Tally's counts to the lines (a count of a line the report lacks
    // is dropped) and its messages, each led by OffenseNo and ": ".
    void Add(const TOffenseTally& tally, const QString& offenseNo);
    void AddMessages(const QStringList& messages, const QString& offenseNo);

    TUcrHeader Header;
    TReportLines<TOffenseLine> Offenses;
    TReportLines<TPropertyLine> Properties;
    TReportLines<TArsonLine> Arsons;
    std::vector<TVehicleLine> Vehicle;  // the single recovery line once created
    TReportErrorLog Errors;

    TVehicleLine* VehicleLine() { return Vehicle.empty() ? nullptr : &Vehicle.front(); }
};
