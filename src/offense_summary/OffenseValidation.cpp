/*
 * Builds the entries of the offense validation listing. It maps offense codes to listing
 * categories and, for a chosen category, works out a description, count and value for a reported
 * or cleared offense. TOffenseDescriber keeps the offense description table and builds one
 * TDescription per record. That TDescription classifies the offense, throwing away the
 * classification messages, and picks a description by category and code. An empty description
 * means the offense is not listed under that category. Reported entries pass their missing-fact
 * messages to the caller, while cleared entries pass only their clearance messages.
 */
#include "offense_summary/OffenseValidation.h"

#include "offense_summary/OffenseCounting.h"
#include "offense_summary/OffenseRules.h"

using OffenseRules::InRange;

namespace {

// A larceny type: its code, its category and the description's leading text.
struct TLarcenyType {
    int Code;
    const char* Category;
    const char* Text;
};

// Listing order of the larceny categories in Categories(). Each Text ends with a blank so that
// Attempt's words follow: an attempted 630 reads "Shoplifting Attempted Only".
constexpr TLarcenyType kLarcenyTypes[] = {
    {610, "Larceny - Pocket Picking", "Pocket Picking "},
    {620, "Larceny - Purse Snatching", "Purse Snatching "},
    {630, "Larceny - Shoplifting", "Shoplifting "},
    {640, "Larceny - From Motor Vehicle", "From Motor Vehicle "},
    {650, "Larceny - Motor Vehicle Parts", "Motor Vehicle Parts "},
    {660, "Larceny - Bicycles", "Bicycles "},
    {670, "Larceny - From Building", "From Building "},
    {680, "Larceny - Coin Operated Machine", "Coin Oper. Device "},
    {690, "Larceny - All Other", "All Other "},
};

// Linear search over the nine types; nullptr for any other code, which is how callers tell a
// larceny code.
const TLarcenyType* LarcenyType(int code) {
    for (const TLarcenyType& type : kLarcenyTypes)
        if (type.Code == code) return &type;
    return nullptr;
}

// The domestic-violence categories of one offense code each.
struct TDomesticCategory {
    const char* Category;
    int Code;
};

// The order here is the order of the individual DV categories in Categories(). Each category
// matches exactly one offense code.
constexpr TDomesticCategory kDomesticCategories[] = {
    {"DV - Homicide", 110},           {"DV - Manslaughter", 120},         {"DV - Forcible Rape Committed", 210},
    {"DV - Forcible Rape Attempted", 211}, {"DV - Forcible Sodomy", 220}, {"DV - Forcible Fondling", 230},
    {"DV - Aggravated Assault", 400}, {"DV - Aggravated Stalking", 410}, {"DV - Simple Assault", 1000},
    {"DV - Threat Intimidation", 1700}, {"DV - Simple Stalking", 1001},
};

const QString kDvAll = QStringLiteral("DV - All Categories");

// Wider than the individual DV categories: for example 120, 300 and 499 count here though no DV
// category names them.
bool IsDomesticAllCode(int code) {
    return InRange(code, 100, 299) || InRange(code, 400, 499) || InRange(code, 1000, 1099) || code == 1700;
}

// A category whose clearance entry keeps the description's count.
bool KeepsDescriptionCount(const QString& category) {
    // For these categories a cleared entry keeps the count its description produced (arsons,
    // own-agency vehicles, relationships). Every other category takes NumOfClearances instead.
    return category == u"Arson" || category == u"Motor Vehicle Theft" || category.startsWith(u"DV -");
}

QString Attempt(const TOffenseClass& offenseClass) {
    return offenseClass.Attempted() ? QStringLiteral("Attempted Only")
                                    : QStringLiteral("Committed");
}

}  // namespace

namespace OffenseValidation {

// Built once, on the first call, as a function-local static. Order: the all-categories entry, the
// ten main categories, each larceny type, vehicle theft, arson, DV all, each DV category, then
// Hate Crime: 35 entries.
const QStringList& Categories() {
    static const QStringList categories = [] {
        QStringList list = {kAllCategories,
                            QStringLiteral("Murder"),
                            QStringLiteral("Rape"),
                            QStringLiteral("Sodomy"),
                            QStringLiteral("Fondling"),
                            QStringLiteral("Robbery"),
                            QStringLiteral("Aggravated Assault/Stalking"),
                            QStringLiteral("Simple Assault"),
                            QStringLiteral("Threat/Intimidation/Stalking"),
                            QStringLiteral("Burglary"),
                            QStringLiteral("Larceny - All Categories")};
        for (const TLarcenyType& type : kLarcenyTypes) list << QLatin1String(type.Category);
        list << QStringLiteral("Motor Vehicle Theft") << QStringLiteral("Arson") << kDvAll;
        for (const TDomesticCategory& dv : kDomesticCategories) list << QLatin1String(dv.Category);
        list << QStringLiteral("Hate Crime");
        return list;
    }();
    return categories;
}

// An exact, case-sensitive match against the listed names.
bool IsCategory(const QString& category) { return Categories().contains(category); }

// Larceny codes resolve to their own type's category rather than "Larceny - All Categories", so an
// all-categories listing names the type. DV, hate-crime and DV-all categories never come from a
// code. kNoCode, the code of an offense without a countable charge, lists as Arson.
QString CategoryOfCode(int code) {
    if (const TLarcenyType* type = LarcenyType(code)) return QLatin1String(type->Category);
    switch (code) {
        case 110: case 120: return QStringLiteral("Murder");
        case 210: case 211: return QStringLiteral("Rape");
        case 220: return QStringLiteral("Sodomy");
        case 230: return QStringLiteral("Fondling");
        case 300: return QStringLiteral("Robbery");
        case 400: case 410: return QStringLiteral("Aggravated Assault/Stalking");
        case 500: return QStringLiteral("Burglary");
        case 700: return QStringLiteral("Motor Vehicle Theft");
        case 1000: return QStringLiteral("Simple Assault");
        case 1001: case 1700: return QStringLiteral("Threat/Intimidation/Stalking");
        case OffenseRules::kNoCode: return QStringLiteral("Arson");
        default: return kAllCategories;
    }
}

// Any line outside 310 to 370 still gives non-empty text, so the robbery is listed with the error
// wording as its description.
QString RobberyPlace(int line) {
    switch (line) {
        case 310: return QStringLiteral("Highway");
        case 320: return QStringLiteral("Commercial Other");
        case 330: return QStringLiteral("Gas Station");
        case 340: return QStringLiteral("Convenience");
        case 350: return QStringLiteral("Residence");
        case 360: return QStringLiteral("Bank");
        case 370: return QStringLiteral("Miscellaneous");
        default: return QStringLiteral("Error Cannot Determine");
    }
}

}  // namespace OffenseValidation

using namespace OffenseValidation;

namespace {

// The description rules over one offense; problems go to Messages.
class TDescription {
public:
    // Only references are held: the record, table and message list must outlive the object, as
    // they do inside ReportedEntry and ClearedEntry.
    TDescription(const TOffenseRecord& record, const QHash<int, QString>& offenseDescriptions,
                 QStringList& messages)
        : FRecord(record), FOffenseDescriptions(offenseDescriptions), FMessages(messages) {}

    // Classifies the offense quietly (its counting messages are not the
    // listing's) and describes it for Category; an "All Categories"
    // Category comes back as the category of the offense's code. Empty:
    // the offense is not listed under Category.
    QString DescribeOffense(QString& category, qint64& count);
    const TOffenseClass& Class() const { return FClass; }

private:
    void Message(const QString& text) { FMessages << text; }
    // The description of a classified offense of Code for Category.
    QString Describe(const QString& category, int code, qint64& count);
    // "Forced", "Not-Forced" or "Attempted Only", then ", To Residence" or
    // ",Non-Residence", then ",Daylight", ",Night" or ",Unknown Lighting";
    // each missing fact is left out with its message.
    QString DescribeBurglary();
    // The stolen motor vehicles by type ("1Other Agency Rec, 2Automobile(s)");
    // Count: the vehicles of the agency's own, by type.
    QString DescribeVehicles(qint64& count);
    // Listing-mode relationships ("," and each column name's short form)
    // for a domestic-violence category; empty (with its message) when no
    // victim has a mapped relationship.
    QString DomesticRelationships(qint64& count);
    // The relationships of a threat or stalking.
    QString RelationshipList(qint64& count);
    QString DescribeArson();

    const TOffenseRecord& FRecord;
    const QHash<int, QString>& FOffenseDescriptions;
    QStringList& FMessages;
    // Set by DescribeOffense; Class() reads a default TOffenseClass until then.
    TOffenseClass FClass;
};

// Forced (EntryM_04) wins over not forced (EntryM_02), which wins over attempted (EntryM_01).
// Forced, location 3001 and lighting 5004 give "Forced, To Residence,Night". With no entry method
// selected, the text starts at the location part.
QString TDescription::DescribeBurglary() {
    const TOffenseRecord& r = FRecord;
    QString text;
    if (r.EntryM_04) {
        text = QStringLiteral("Forced");
    } else if (r.EntryM_02) {
        text = QStringLiteral("Not-Forced");
    } else if (r.EntryM_01) {
        text = QStringLiteral("Attempted Only");
    } else {
        Message(QStringLiteral("Burglary - Required Entry-Method not selected"));
    }
    // An unparsable code and a parsed code outside the expected values get different messages.
    if (const std::optional<int> category = ParseCodeNumber(r.LocationCategory); !category) {
        Message(QStringLiteral("Cannot determine Residence/Non-Residence Status"));
    } else if (*category == 3001) {
        text += QStringLiteral(", To Residence");
    } else if (InRange(*category, 3002, 3004)) {
        text += QStringLiteral(",Non-Residence");
    } else {
        Message(QStringLiteral("Burglary - Required Residence/Non-Residence not selected"));
    }
    if (const std::optional<int> lighting = ParseCodeNumber(r.LightingCond); !lighting) {
        Message(QStringLiteral("Cannot determine Lighting Conditions"));
    } else if (InRange(*lighting, 5001, 5003)) {
        text += QStringLiteral(",Daylight");
    } else if (*lighting == 5004) {
        text += QStringLiteral(",Night");
    } else if (*lighting == 5007) {
        text += QStringLiteral(",Unknown Lighting");
    } else {
        Message(QStringLiteral("Burglary - Required Lighting Condition not selected"));
    }
    return text;
}

QString TDescription::DescribeVehicles(qint64& count) {
    count = 0;
    int otherAgency = 0;
    int byType[4] = {0, 0, 0, 0};  // reporting codes 5 to 8
    for (const TOffenseVehicle& vehicle : FRecord.Vehicles) {
        if (!vehicle.IsMotorVehicleCode()) continue;
        if (vehicle.RecvrdCode == u"3") {
            ++otherAgency;
        } else if (InRange(vehicle.ReportingCode, 5, 8)) {
            ++byType[vehicle.ReportingCode - 5];
            ++count;
        } else if (vehicle.ReportingCode == 0) {
            Message(QStringLiteral("Vehicle type not selected"));
        }
    }
    QString text;
    if (otherAgency > 0) text = QString::number(otherAgency) + QStringLiteral("Other Agency Rec");
    if (byType[0] > 0) {
        if (!text.isEmpty()) text += QStringLiteral(", ");
        text += QString::number(byType[0]) + QStringLiteral("Automobile(s)");
    }
    // labels[i - 1] belongs to byType[i], reporting code 5 + i.
    const char* const labels[] = {"Truck/Bus(s)", "Motorcycle(s)", "Other Vehicle(s)"};
    for (int i = 1; i < 4; ++i) {
        if (byType[i] > 0) text += QStringLiteral(", ") + QString::number(byType[i]) + QLatin1String(labels[i - 1]);
    }
    return text;
}

// Count is reset first, so a category that matches nothing leaves 0.
QString TDescription::DescribeOffense(QString& category, qint64& count) {
    count = 0;
    QStringList quiet;
    FClass = ClassifyOffense(FRecord, quiet);
    const int code = FClass.Code;
    if (category == kAllCategories) category = CategoryOfCode(code);
    return Describe(category, code, count);
}

// A branch is chosen by category alone, and then the code must match too; otherwise it falls
// through to the empty result. The victims helper sets Count from CountVictims, whose messages go
// to FMessages.
QString TDescription::Describe(const QString& category, int code, qint64& count) {
    const auto victims = [&](const char* text) {
        count = CountVictims(FRecord, FMessages);
        return QLatin1String(text);
    };
    if (category == u"Murder") {
        if (code == 110) return victims("Criminal Homicide");
        if (code == 120) return victims("Manslaughter");
    } else if (category == u"Rape") {
        if (code == 210) return victims("Committed");
        if (code == 211) return victims("Attempted");
    } else if (category == u"Sodomy") {
        if (code == 220) return victims("Sodomy");
    } else if (category == u"Fondling") {
        if (code == 230) return victims("Fondling");
    } else if (category == u"Robbery") {
        if (code == 300) {
            // A robbery counts once per offense, whatever the number of victims.
            count = 1;
            return RobberyPlace(RobberyLocationCode(FRecord, FMessages));
        }
    } else if (category == u"Aggravated Assault/Stalking") {
        if (code == 400) return victims("Aggravated Assault");
        if (code == 410) return victims("Aggravated Stalking");
    } else if (category == u"Simple Assault") {
        if (code == 1000) return victims("Assault");
    } else if (category == u"Burglary") {
        if (code == 500) {
            // The burglary count comes from the record's OC_NoPrim, converted by
            // SourceWholeNumber, which reports its problems to FMessages.
            count = SourceWholeNumber(FRecord.OC_NoPrim, "Offense", "OC_NoPrim", FMessages);
            return DescribeBurglary();
        }
    } else if (category == u"Larceny - All Categories") {
        if (const TLarcenyType* type = LarcenyType(code)) {
            count = 1;
            return QLatin1String(type->Text) + Attempt(FClass);
        }
    } else if (const TLarcenyType* type = LarcenyType(code); type && category == QLatin1String(type->Category)) {
        count = 1;
        return Attempt(FClass);
    } else if (category == u"Motor Vehicle Theft") {
        if (code == 700) return DescribeVehicles(count);
    } else if (category == u"Threat/Intimidation/Stalking") {
        if (code == 1001 || code == 1700) {
            const QString list = RelationshipList(count);
            return (code == 1001 ? QStringLiteral("Stalking: ") : QStringLiteral("Threat/Int: ")) + list;
        }
    } else if (category == u"Arson") {
        // Arson is chosen by the classification's ArsonStatus, not by the code; Count is the
        // classified number of arsons.
        if (FClass.ArsonStatus != 0) {
            count = FClass.Arsons;
            return DescribeArson();
        }
    } else if (category == kDvAll) {
        // QHash::value gives an empty string for a code missing from the table, so the text is
        // then the relationship list alone. An empty list drops the offense and leaves its
        // message.
        if (FClass.DomesticViolence && IsDomesticAllCode(code)) {
            const QString list = DomesticRelationships(count);
            return list.isEmpty() ? QString() : FOffenseDescriptions.value(code) + list;
        }
    } else if (category == u"Hate Crime") {
        // Chosen by the hate-crime flag for any code.
        if (FClass.HateCrime) {
            count = 1;
            return QStringLiteral("Review Report");
        }
    } else {
        // The remaining categories are the individual DV ones: the name, the DV flag and that
        // category's single code must all match.
        for (const TDomesticCategory& dv : kDomesticCategories) {
            if (category == QLatin1String(dv.Category) && FClass.DomesticViolence &&
                code == dv.Code)
                return DomesticRelationships(count);
        }
    }
    return {};
}

// Each relationship adds "," and up to ten characters of its column name starting at index 3.
// Count is the number of relationship columns. Unlike DomesticRelationships, an empty list adds no
// message here.
QString TDescription::RelationshipList(qint64& count) {
    const std::vector<EOffenseColumn> columns = DomesticRelations(FRecord, FMessages);
    count = static_cast<qint64>(columns.size());
    QString list;
    for (const EOffenseColumn column : columns)
        list += u',' + QString::fromLatin1(OffenseColumnName(column)).mid(3, 10);
    return list;
}

QString TDescription::DomesticRelationships(qint64& count) {
    const QString list = RelationshipList(count);
    if (list.isEmpty()) Message(QStringLiteral("No UCR DV Relationship found"));
    return list;
}

// Only 7001 and 7002 describe an arson; anything else gives an empty description, so the offense
// is not listed and a message says why.
QString TDescription::DescribeArson() {
    const std::optional<int> status = ParseCodeNumber(FRecord.LocationStatus);
    if (!status) {
        Message(QStringLiteral("Cannot determine Arson Location Status"));
        return {};
    }
    if (*status == 7001) return QStringLiteral("Inhabited");
    if (*status == 7002) return QStringLiteral("Abandoned");
    Message(QStringLiteral("Arson Location Status not Inhabited or Abandoned"));
    return {};
}

}  // namespace

TOffenseDescriber::TOffenseDescriber(const QHash<int, QString>& offenseDescriptions)
    : FOffenseDescriptions(offenseDescriptions) {}

// All messages, both from the description and from the value, go to Messages. Abandoned or
// Inhabited marks an arson, whose value is the damaged value. A burglary takes the stolen value
// with 500 as its code argument, and any other offense takes it with -1.
std::optional<TValidationEntry> TOffenseDescriber::ReportedEntry(const TOffenseRecord& record,
                                                                 const QString& category,
                                                                 QStringList& messages) const {
    TDescription description(record, FOffenseDescriptions, messages);
    QString entryCategory = category;
    TValidationEntry entry;
    entry.Description = description.DescribeOffense(entryCategory, entry.Count);
    if (entry.Description.isEmpty()) return std::nullopt;
    if (entry.Description == u"Abandoned" || entry.Description == u"Inhabited") {
        entry.Value = DamagedValue(record, messages);
    } else if (entryCategory == u"Burglary") {
        entry.Value = StolenValue(record, description.Class(), true, 500, messages);
    } else {
        entry.Value = StolenValue(record, description.Class(), true, -1, messages);
    }
    if (const std::optional<EOffenseColumn> weapon = WeaponColumn(record))
        entry.Weapon = QLatin1String(OffenseColumnName(*weapon));
    // Tested against the category as asked, because DescribeOffense has replaced entryCategory
    // with the code's own. An all-categories entry reads, for example, "Burglary -
    // Forced,Non-Residence,Daylight".
    if (category == kAllCategories) entry.Description = entryCategory + QStringLiteral(" - ") + entry.Description;
    entry.OffNo = record.OffenseNo;
    entry.DateRep = record.RepDate;
    return entry;
}

// The description's messages are discarded here; only the clearance-type and clearance-count
// messages reach Messages. No value or weapon is set.
std::optional<TValidationEntry> TOffenseDescriber::ClearedEntry(const TOffenseRecord& record,
                                                                const QString& category,
                                                                QStringList& messages) const {
    QStringList quiet;
    TDescription description(record, FOffenseDescriptions, quiet);
    QString entryCategory = category;
    TValidationEntry entry;
    entry.Description = description.DescribeOffense(entryCategory, entry.Count);
    if (entry.Description.isEmpty()) return std::nullopt;
    // An empty ClearAJ is listed as "*".
    entry.AJ = record.ClearAJ.isEmpty() ? QStringLiteral("*") : record.ClearAJ;
    // Stays "Error" for unreadable, unfounded and other clearance kinds; of these, only the
    // unreadable kind adds a message.
    entry.Clearance = QStringLiteral("Error");
    switch (ClearanceKindOf(record.ClearanceType)) {
        case EClearanceKind::Unreadable:
            messages << QStringLiteral("Cannot determine Clearance Type");
            break;
        case EClearanceKind::Arrest:
            entry.Clearance = QStringLiteral("Arrest");
            break;
        case EClearanceKind::Exceptional:
            entry.Clearance = QStringLiteral("Exceptional");
            break;
        case EClearanceKind::Unfounded:
        case EClearanceKind::Other:
            break;
    }
    // entryCategory is the resolved category here, so in an all-categories listing the rule
    // follows the offense's own category.
    if (!KeepsDescriptionCount(entryCategory))
        entry.Count =
            SourceWholeNumber(record.NumOfClearances, "Offense", "NumOfClearances", messages);
    if (category == kAllCategories) entry.Description = entryCategory + QStringLiteral(" - ") + entry.Description;
    entry.OffNo = record.OffenseNo;
    entry.DateRep = record.RepDate;
    entry.ClearDate = record.ClearDate;
    return entry;
}
