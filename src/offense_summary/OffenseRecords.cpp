#include "offense_summary/OffenseRecords.h"

#include "data_access/QmErrors.h"
#include "data_access/QmMSAccess.h"

namespace {

bool OneOf(const QString& value, std::initializer_list<const char16_t*> codes) {
    for (const char16_t* code : codes)
        if (value == QStringView(code)) return true;
    return false;
}

}  // namespace

bool TOffensePerson::IsVictim() const {
    return Code == u"V" && (VicStat == u"1" || VicStat == u"3");
}

bool TOffenseProperty::IsStolen() const { return Code == u"S" || Code == u"*"; }
bool TOffenseProperty::IsRecovered() const { return Code == u"*"; }
bool TOffenseProperty::IsDamaged() const { return Code == u"D" || Code == u"B"; }

bool TOffenseVehicle::IsStolen() const {
    return RecvrdCode != u"3" && OneOf(Code2, {u"SV", u"V*", u"RV", u"ST", u"T*", u"RT"});
}

bool TOffenseVehicle::IsStolenMotorVehicle() const {
    return RecvrdCode != u"3" && IsMotorVehicleCode();
}

bool TOffenseVehicle::IsMotorVehicleCode() const { return OneOf(Code2, {u"SV", u"V*", u"RV"}); }
bool TOffenseVehicle::IsTruckPartCode() const { return OneOf(Code2, {u"ST", u"T*"}); }
bool TOffenseVehicle::IsRecoveredCode() const { return OneOf(Code2, {u"V*", u"RV", u"RT", u"T*"}); }
bool TOffenseVehicle::IsDamaged() const { return Code2 == u"DV"; }

bool TOffenseRecord::IsUnfounded() const {
    bool ok = false;
    const int type = ClearanceType.trimmed().toInt(&ok);
    return ok && type == 9002;
}

void TOffenseRecord::ClearDetails() {
    Charges.clear();
    Persons.clear();
    Property.clear();
    Vehicles.clear();
}

int WholeNumber(const QVariant& value) { return TQmField({}, value, true).AsInteger(); }

double Amount(const QVariant& value) { return TQmField({}, value, true).AsFloat(); }

int CodeNumber(const QString& code) {
    const QString text = code.trimmed();
    if (text.isEmpty()) return 0;
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok) throw EQmError(QStringLiteral("'%1' is not a valid integer value").arg(code));
    return number;
}
