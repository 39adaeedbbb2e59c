// Counting of stolen property by UCR property type (pass 1) and of
// recovered property and vehicles (passes 3a and 3b).
#include "offense_summary/OffenseCountingSteps.h"

namespace {

// The line of all motor vehicles.
constexpr int kMotorVehiclesLine = 4;

// This is used for both stolen and recovered items whose ReportingCode has no line in the report.
QString NotMappedMessage(const TOffenseProperty& item) {
    return QStringLiteral("Property type ") + item.PropertyDescription +
           QStringLiteral(" is not mapped to a valid Florida UCR Property Type.");
}

}  // namespace

void CountStolenProperty(TOffenseInWork& offense) {
    const TReportLines<TPropertyLine>& lines = offense.Report.Properties;
    TOffenseTally& tally = offense.Tally;
    const bool attempted = offense.Class.Attempted();
    for (const TOffenseProperty& item : offense.Record.Property) {
        if (!item.IsStolen()) continue;
        // An attempted offense still adds its stolen items, but at value 0, and ItemDollars is not
        // called, so a bad value raises no message.
        const qint64 value = attempted ? 0
                                       : ItemDollars(item.Value, EMoney::Amount, "OFF_Prp", "Value",
                                                     item.UniqueKey, tally.Messages);
        // Unmapped items are reported through the offense, while value problems go to
        // tally.Messages.
        if (lines.Contains(item.ReportingCode)) {
            tally.Add(item.ReportingCode, EPropertyColumn::Stolen_Value, value);
        } else {
            offense.Message(NotMappedMessage(item));
        }
    }
    for (const TOffenseVehicle& vehicle : offense.Record.Vehicles) {
        if (!vehicle.IsStolen()) continue;
        const qint64 value = attempted ? 0
                                       : ItemDollars(vehicle.Value, EMoney::WholeDollars, "OFF_Veh",
                                                     "Value", vehicle.UniqueKey, tally.Messages);
        if (vehicle.Automobile()) {
            if (lines.Contains(kMotorVehiclesLine)) {
                tally.Add(kMotorVehiclesLine, EPropertyColumn::Stolen_Value, value);
            } else {
                offense.Message(QStringLiteral("Vehicle tblUCRProperty Index Error!"));
            }
        }
        if (vehicle.ReportingCode == 0) {
            offense.Message(QStringLiteral("No Vehicle Type"));
            continue;
        }
        if (lines.Contains(vehicle.ReportingCode))
            tally.Add(vehicle.ReportingCode, EPropertyColumn::Stolen_Value, value);
    }
}

TOffenseTally CountRecoveredProperty(const TOffenseProperty& item, const TOffenseReport& report) {
    TOffenseTally tally;
    if (!item.IsRecovered()) return tally;
    const qint64 recovered = ItemDollars(item.ValRecover, EMoney::Amount, "OFF_Prp", "ValRecover",
                                         item.UniqueKey, tally.Messages);
    // A recovered item with a value of 0 is reported and adds nothing.
    if (recovered == 0) {
        tally.Messages << QStringLiteral("Property marked recovered, no recovery value");
    } else if (report.Properties.Contains(item.ReportingCode)) {
        tally.Add(item.ReportingCode, EPropertyColumn::Recovered_Value, recovered);
    } else {
        tally.Messages << NotMappedMessage(item);
    }
    return tally;
}

TOffenseTally CountRecoveredVehicle(const TOffenseVehicle& item, const TOffenseReport& report) {
    TOffenseTally tally;
    bool stolenElsewhere = false;  // recovery code 3: no recovered value here
    // Only automobiles with Code2 "V*" or "RV" count in the vehicle columns. RecvrdCode 1 to 3
    // maps to columns 0 to 2; for example, " 2 " is trimmed to 2 and goes to column 1. Code 3 also
    // stops the value count below.
    if ((item.Code2 == u"V*" || item.Code2 == u"RV") && item.Automobile()) {
        bool ok = false;
        const int code = item.RecvrdCode.trimmed().toInt(&ok);
        if (ok && code >= 1 && code <= 3) {
            if (!report.Vehicle.empty()) tally.Add(static_cast<EVehicleColumn>(code - 1), 1);
            stolenElsewhere = code == 3;
        } else {
            tally.Messages << QStringLiteral("Vehicle Recovery code invalid");
        }
    }
    // Vehicles skipped by the block above fall through to this check, which decides by
    // IsRecoveredCode alone.
    if (stolenElsewhere || !item.IsRecoveredCode()) return tally;
    if (item.ReportingCode == 0) {
        tally.Messages << QStringLiteral("No Vehicle Type");
        return tally;
    }
    const qint64 recovered = ItemDollars(item.ValRecover, EMoney::Amount, "OFF_Veh", "ValRecover",
                                         item.UniqueKey, tally.Messages);
    // Unlike property items, a zero or negative value is still added to the line after the
    // message.
    if (recovered <= 0)
        tally.Messages << QStringLiteral("Vehicle marked recovered, no recovery value");
    if (report.Properties.Contains(item.ReportingCode))
        tally.Add(item.ReportingCode, EPropertyColumn::Recovered_Value, recovered);
    return tally;
}
