/*
 * Gives the offense detail records their yes/no tests on codes and turns raw source values into
 * numbers. Codes are compared exactly, with case. Each parser gives 0 for null or blank text,
 * nothing for a value that holds no such number, and the number otherwise. ClearanceKindOf builds
 * on ParseCodeNumber.
 */
#include "offense_summary/OffenseRecords.h"

#include <cmath>

namespace {

// An empty list of codes gives false.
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
    // The Code2 set is the motor vehicle codes, the truck part codes and RT. So Code2 "RT" with
    // RecvrdCode "1" is stolen, yet it is neither a motor vehicle code nor a truck part code.
    return RecvrdCode != u"3" && OneOf(Code2, {u"SV", u"V*", u"RV", u"ST", u"T*", u"RT"});
}

bool TOffenseVehicle::IsStolenMotorVehicle() const {
    return RecvrdCode != u"3" && IsMotorVehicleCode();
}

bool TOffenseVehicle::IsMotorVehicleCode() const { return OneOf(Code2, {u"SV", u"V*", u"RV"}); }
bool TOffenseVehicle::IsTruckPartCode() const { return OneOf(Code2, {u"ST", u"T*"}); }
bool TOffenseVehicle::IsRecoveredCode() const { return OneOf(Code2, {u"V*", u"RV", u"RT", u"T*"}); }
bool TOffenseVehicle::IsDamaged() const { return Code2 == u"DV"; }

bool TOffenseRecord::IsUnfounded() const { return ClearanceKindOf(ClearanceType) == EClearanceKind::Unfounded; }

void TOffenseRecord::ClearDetails() {
    Charges.clear();
    Persons.clear();
    Property.clear();
    Vehicles.clear();
}

std::optional<qint64> ParseWholeNumber(const QVariant& value) {
    // Null of any type gives 0 before the type is checked, so it reads as nothing entered rather
    // than as an error.
    if (value.isNull()) return 0;
    bool ok = false;
    switch (value.metaType().id()) {
        case QMetaType::QString: {
            // Text is trimmed first: " 42 " gives 42. Text "4.6" fails toLongLong and gives
            // nothing, while the Double 4.6 is rounded to 5 below.
            const QString text = value.toString().trimmed();
            if (text.isEmpty()) return 0;
            const qint64 number = text.toLongLong(&ok);
            if (ok) return number;
            return std::nullopt;
        }
        case QMetaType::Double:
        case QMetaType::Float: {
            const double number = value.toDouble();
            // Within the range where rounding to 64 bits is defined.
            if (!std::isfinite(number) || std::fabs(number) >= 9.2e18) return std::nullopt;
            return qRound64(number);
        }
        default: {
            // Other types (integers, bool and so on) depend on QVariant's own conversion setting
            // ok.
            const qint64 number = value.toLongLong(&ok);
            if (ok) return number;
            return std::nullopt;
        }
    }
}

// Nothing is rounded here: the text "12.50" gives 12.5. A conversion that yields infinity or NaN
// gives nothing, just like text that fails to parse.
std::optional<double> ParseAmount(const QVariant& value) {
    if (value.isNull()) return 0.0;
    bool ok = false;
    double number = 0;
    if (value.metaType().id() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty()) return 0.0;
        number = text.toDouble(&ok);
    } else {
        number = value.toDouble(&ok);
    }
    if (!ok || !std::isfinite(number)) return std::nullopt;
    return number;
}

std::optional<int> ParseCodeNumber(const QString& code) {
    const QString text = code.trimmed();
    // Blank or all-space text gives 0. Text outside the int range fails toInt and gives nothing.
    if (text.isEmpty()) return 0;
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok) return std::nullopt;
    return number;
}

EClearanceKind ClearanceKindOf(const QString& clearanceType) {
    // " 9002 " trims to 9002, which is Unfounded. "90A2" is Unreadable. An empty type reads as 0,
    // which is Other.
    const std::optional<int> type = ParseCodeNumber(clearanceType);
    if (!type) return EClearanceKind::Unreadable;
    switch (*type) {
        case 9001:
            return EClearanceKind::Arrest;
        case 9002:
            return EClearanceKind::Unfounded;
        case 9003:
        case 9004:
            return EClearanceKind::Exceptional;
        default:
            return EClearanceKind::Other;
    }
}

QString UnreadableReportDateText() { return QStringLiteral("Report Date Is Not A Valid Date"); }
