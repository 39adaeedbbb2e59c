// The counting steps the pass rules share. Each reads one offense in work
// and adds its counts and messages to that offense's tally.
#pragma once

#include <functional>

#include "offense_summary/OffenseCounting.h"

// One offense's inputs to the counting steps, and the tally they fill.
struct TOffenseInWork {
    const TOffenseRecord& Record;
    const TOffenseClass& Class;
    const TOffenseReport& Report;  // the lines there are
    TOffenseTally& Tally;

    void Message(const QString& text) { Tally.Messages << text; }
    // Table.Column as a whole number (SourceWholeNumber), its message kept.
    int WholeNumber(const QVariant& value, const char* table, const char* column) {
        return SourceWholeNumber(value, table, column, Tally.Messages);
    }
};

// A stolen vehicle counted on its theft line. The offense's other stolen
// property goes with the first vehicle whose line is counted.
struct TStolenVehicle {
    const TOffenseVehicle& Vehicle;
    bool& OtherPropertyCounted;
};

// --- Offense lines ----------------------------------------------------------
// N offenses on the line of Code, with the line's weapon, value and
// domestic-violence relationships; Vehicle for a motor vehicle theft line.
void CountOffenseLine(TOffenseInWork& offense, int code, qint64 n,
                      TStolenVehicle* vehicle = nullptr);
// The entry, place and lighting lines of a burglary, each given to
// CountLine; Prefix starts the messages ("Burglary - " or "Burglary
// Clearance - ").
void CountBurglaryLines(TOffenseInWork& offense, const QString& prefix,
                        const std::function<void(int)>& countLine);
void CountBurglary(TOffenseInWork& offense);
// The value line of a larceny, given to CountLine.
void CountLarcenyValueLines(TOffenseInWork& offense, const std::function<void(int)>& countLine);
void CountLarcenyValue(TOffenseInWork& offense);
// The vehicle theft lines (or, with Clearance, their clearances).
void CountVehicleTheft(TOffenseInWork& offense, bool clearance);

// --- Clearances -------------------------------------------------------------
void CountClearance(TOffenseInWork& offense, int code);
void CountBurglaryClearance(TOffenseInWork& offense);
void CountLarcenyValueClearance(TOffenseInWork& offense);

// --- Property, domestic violence, arson ---------------------------------------
void CountStolenProperty(TOffenseInWork& offense);
// The victims' relationship columns and DV_Offenses on the line of Code.
void CountDomesticViolence(TOffenseInWork& offense, int code);
void CountArson(TOffenseInWork& offense);
void CountArsonClearance(TOffenseInWork& offense);
