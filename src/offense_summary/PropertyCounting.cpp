// Counting of stolen property by UCR property type (pass 1) and of
// recovered property and vehicles (passes 3a and 3b).
#include "offense_summary/OffenseCounter.h"

namespace {

// The line of all motor vehicles.
constexpr int kMotorVehiclesLine = 4;

QString NotMappedMessage(const TOffenseProperty& item) {
    return QStringLiteral("Property type ") + item.PropertyDescription +
           QStringLiteral(" is not mapped to a valid Florida UCR Property Type.");
}

}  // namespace

void TOffenseCounter::CountStolenProperty() {
    for (const TOffenseProperty& item : FRecord->Property) {
        if (!item.IsStolen()) continue;
        const qint64 value =
            Attempted() ? 0 : ItemDollars(item.Value, EMoney::Amount, "OFF_Prp", "Value", item.UniqueKey);
        if (TPropertyLine* line = FReport.Properties.Find(item.ReportingCode)) {
            (*line)[EPropertyColumn::Stolen_Value] += value;
        } else {
            LogError(NotMappedMessage(item));
        }
    }
    for (const TOffenseVehicle& vehicle : FRecord->Vehicles) {
        if (!vehicle.IsStolen()) continue;
        const qint64 value = Attempted() ? 0
                                         : ItemDollars(vehicle.Value, EMoney::WholeDollars, "OFF_Veh",
                                                       "Value", vehicle.UniqueKey);
        if (vehicle.Automobile()) {
            if (TPropertyLine* all = FReport.Properties.Find(kMotorVehiclesLine)) {
                (*all)[EPropertyColumn::Stolen_Value] += value;
            } else {
                LogError(QStringLiteral("Vehicle tblUCRProperty Index Error!"));
            }
        }
        if (vehicle.ReportingCode == 0) {
            LogError(QStringLiteral("No Vehicle Type"));
            continue;
        }
        if (TPropertyLine* line = FReport.Properties.Find(vehicle.ReportingCode)) {
            (*line)[EPropertyColumn::Stolen_Value] += value;
        }
    }
}

void TOffenseCounter::CountRecoveredProperty(const TOffenseProperty& item) {
    if (!item.IsRecovered()) return;
    const qint64 recovered = ItemDollars(item.ValRecover, EMoney::Amount, "OFF_Prp", "ValRecover", item.UniqueKey);
    if (recovered == 0) {
        LogError(QStringLiteral("Property marked recovered, no recovery value"));
        return;
    }
    if (TPropertyLine* line = FReport.Properties.Find(item.ReportingCode)) {
        (*line)[EPropertyColumn::Recovered_Value] += recovered;
    } else {
        LogError(NotMappedMessage(item));
    }
}

void TOffenseCounter::CountRecoveredVehicle(const TOffenseVehicle& item) {
    bool stolenElsewhere = false;  // recovery code 3: no recovered value here
    if ((item.Code2 == u"V*" || item.Code2 == u"RV") && item.Automobile()) {
        bool ok = false;
        const int code = item.RecvrdCode.trimmed().toInt(&ok);
        TVehicleLine* line = FReport.VehicleLine();
        if (ok && code >= 1 && code <= 3) {
            if (line) (*line)[static_cast<EVehicleColumn>(code - 1)] += 1;
            stolenElsewhere = code == 3;
        } else {
            LogError(QStringLiteral("Vehicle Recovery code invalid"));
        }
    }
    if (stolenElsewhere || !item.IsRecoveredCode()) return;
    if (item.ReportingCode == 0) {
        LogError(QStringLiteral("No Vehicle Type"));
        return;
    }
    const qint64 recovered = ItemDollars(item.ValRecover, EMoney::Amount, "OFF_Veh", "ValRecover", item.UniqueKey);
    if (recovered <= 0) LogError(QStringLiteral("Vehicle marked recovered, no recovery value"));
    if (TPropertyLine* line = FReport.Properties.Find(item.ReportingCode)) {
        (*line)[EPropertyColumn::Recovered_Value] += recovered;
    }
}
