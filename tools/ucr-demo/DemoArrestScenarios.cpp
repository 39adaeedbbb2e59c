/*
 * Builds the synthetic arrests of one demo scenario per call. Build maps a coverage case, through
 * DemoCommon::CoverageVariant and kKinds, to a kind and a variant number. TArrestBuilder then
 * assembles one or more TDemoArrest records, drawing a person, the paper (arrest type, warrant
 * status, booking) and the charges. Person and booking numbers come from counters in the shared
 * TDemoArrestRunState, so every call of one run must pass the same state for those numbers to stay
 * unique. Category scenarios draw by weight, while Person, Paper and EdgeCase scenarios step
 * through fixed variants.
 */
#include "DemoArrestScenarios.h"

#include <iterator>

#include "DemoRandom.h"
#include "DemoRecordCommon.h"
#include "DemoSeedKeys.h"

namespace {

namespace UT = DemoSeed::UcrType;
using DemoCommon::TChooser;

// A null pointer gives a null QVariant, so a nullptr entry in a table stands for a missing value,
// distinct from "", which gives an empty string.
QVariant Text(const char* text) { return text ? QVariant(QString::fromLatin1(text)) : QVariant(); }

struct TCategory {
    int UcrType;
    const char* Fsn;
    int Weight;  // per 10000 random arrests
};

// One arrest category per line of the Florida arrest report.
constexpr TCategory kCategories[] = {
    {UT::kMurder, "782.04(1)(A)1", 2},
    {UT::kNegligentManslaughter, "782.07(1)", 1},
    {UT::kForcibleRape, "794.011(5)(B)", 4},
    {UT::kForcibleSodomy, "794.011(5)(B)", 1},
    {UT::kForcibleFondling, "800.04(5)(C)2", 3},
    {UT::kSexualAssaultObject, "794.011(5)(B)", 1},
    {UT::kRobbery, "812.13(2)(C)", 15},
    {UT::kCarjacking, "812.133(2)(B)", 2},
    {UT::kAggravatedAssault, "784.021(1)(A)", 50},
    {UT::kAggravatedStalking, "784.048(3)", 2},
    {UT::kBurglary, "810.02(3)(B)", 30},
    {UT::kPocketPicking, "812.014(2)(C)1", 1},
    {UT::kPurseSnatching, "812.131(2)(B)", 1},
    {UT::kShoplifting, "812.015(2)", 60},
    {UT::kTheftFromVehicle, "812.014(2)(C)1", 10},
    {UT::kVehicleParts, "812.014(2)(C)1", 2},
    {UT::kBicycleTheft, "812.014(3)(A)", 3},
    {UT::kTheftFromBuilding, "812.014(2)(C)1", 8},
    {UT::kCoinMachine, "812.014(3)(A)", 1},
    {UT::kAllOtherLarceny, "812.014(2)(C)1", 30},
    {UT::kVehicleTheft, "812.014(2)(C)6", 12},
    {UT::kKidnapping, "787.01(1)(A)", 2},
    {UT::kArson, "806.01(1)(A)", 2},
    {UT::kSimpleAssault, "784.03(1)(A)1", 120},
    {UT::kSimpleStalking, "784.048(2)", 2},
    {UT::kDrugSale, "893.13(1)(A)1", 30},
    {UT::kDrugPossession, "893.13(6)(A)", 120},
    {UT::kDrugEquipment, "893.147(1)", 30},
    {UT::kBribery, "838.015(1)", 1},
    {UT::kForgery, "831.01", 5},
    {UT::kFalsePretenses, "817.034(4)(A)3", 10},
    {UT::kCreditCardFraud, "817.61", 7},
    {UT::kImpersonation, "817.568(2)(A)", 3},
    {UT::kWelfareFraud, "414.39(1)", 1},
    {UT::kWireFraud, "817.034(4)(A)1", 1},
    {UT::kEmbezzlement, "812.014(2)(C)1", 3},
    {UT::kExtortion, "836.05", 1},
    {UT::kIntimidation, "836.10(1)", 10},
    {UT::kStolenProperty, "812.019(1)", 10},
    {UT::kIncest, "826.04", 1},
    {UT::kStatutoryRape, "794.05(1)", 1},
    {UT::kPornography, "847.0135(2)", 1},
    {UT::kVandalism, "806.13(1)(B)2", 20},
    {UT::kWeaponLaw, "790.01(2)", 25},
    {UT::kBetting, "849.08", 1},
    {UT::kGambling, "849.01", 1},
    {UT::kProstitution, "796.07(2)(E)", 8},
    {UT::kPromotingProstitution, "796.07(2)(A)", 1},
    {UT::kDui, "316.193(1)", 100},
    {UT::kLiquorLaw, "562.111(1)", 30},
    {UT::kAllOther, "843.02", 150},
    {UT::kTrespass, "810.09(1)(A)1", 50},
    {UT::kDisorderlyConduct, "877.03", 40},
    {UT::kFamilyNonviolent, "827.04(1)(A)", 3},
};

// Lesser charges that come with an arrest.
constexpr TCategory kSecondary[] = {
    {UT::kAllOther, "843.02", 40},          {UT::kDrugPossession, "893.13(6)(B)", 25},
    {UT::kDrugEquipment, "893.147(1)", 20}, {UT::kTrespass, "810.09(1)(A)1", 10},
    {UT::kDisorderlyConduct, "877.03", 10}, {UT::kWeaponLaw, "790.01(1)", 8},
    {UT::kVandalism, "806.13(1)(B)1", 8},   {UT::kNotReportable, "322.34(2)", 15},
    {UT::kAllOther, "901.31", 6},
};

// Arrest types of the seed by base paper type, then one the seed lacks.
const char* const kArrestTypes[] = {"A", "B", "K", "N", "S", "J", "W", "R",    "F",
                                    "D", "H", "T", "U", "C", "V", "Z", nullptr};
// Six entries, the last one giving a null status; the six-entry weight lists in RandomPaper line
// up with them index by index.
const char* const kWarrantStatuses[] = {"A", "S", "6", "N", "R", nullptr};

enum class TKind { Category, Person, Paper, EdgeCase };

// These entries are passed to DemoCommon::CoverageCount and CoverageVariant. Only Category has a
// nonzero Weight, and its Coverage equals the number of categories.
struct TKindInfo {
    TKind Kind;
    int Weight;
    int Coverage;
};

// Matches the switch in EdgeCase: cases 0 to 30 plus the default, which catches 31.
constexpr int kEdgeCases = 32;
constexpr TKindInfo kKinds[] = {
    {TKind::Category, 1000, static_cast<int>(std::size(kCategories))},
    {TKind::Person, 0, 30},
    {TKind::Paper, 0, 34},
    {TKind::EdgeCase, 0, kEdgeCases},
};

// Completed years. For a birth date of 2007-06-15 and an arrest on 2025-06-14, 2025 - 2007 = 18,
// then the earlier day in the same month makes it 17.
int Age(const QDate& dob, const QDate& on) {
    int years = on.year() - dob.year();
    if (on.month() < dob.month() || (on.month() == dob.month() && on.day() < dob.day())) --years;
    return years;
}

// Each builder serves one scenario: arrests accumulate in FArrests, and Build moves them out, so a
// builder is used once.
class TArrestBuilder {
public:
    TArrestBuilder(TDemoRandom& random, const TDemoArrestContext& context,
                   TDemoArrestRunState& state, int variant)
        : FR(random), FCtx(context), FState(state), FC(random, variant), FV(variant) {}

    std::vector<TDemoArrest> Build(TKind kind);

private:
    void CategoryCase();
    void PersonCase();
    void PaperCase();
    void EdgeCase();

    int Vary(std::initializer_list<int> weights, int stride = 1) {
        return FC.Vary(weights, stride);
    }
    bool Chance(int perMille) { return FR.Chance(perMille); }

    // A new arrest of Person on the context's date at a random time, mostly
    // reported by the context's agency.
    TDemoArrest& NewArrest(const TDemoArrestee& person);
    // Consumes the next index of FState.Persons; regular person numbers are 100000000 plus that
    // index.
    TDemoArrestee NewPerson();
    TDemoArrestee RepeatOrNewPerson();
    // A person whose facts the scenario changes; never arrested again.
    TDemoArrestee SpecialPerson();
    TDemoArrestee PersonNumber(qint64 index, qint64 number) const;
    void Charge(int ucrType, const char* fsn, const char* goc = nullptr);
    void ChargeValues(const QVariant& ucrType, const QVariant& fsn, const QVariant& goc);
    void CategoryCharge(const TCategory& c);
    void SecondaryCharges();
    void RandomPaper(bool juvenile);
    void Paper(const char* arrestType, const char* warStatus);
    QVariant Booking();
    void Companion(bool sameBooking);

    TDemoRandom& FR;
    const TDemoArrestContext& FCtx;
    TDemoArrestRunState& FState;
    TChooser FC;
    int FV;
    std::vector<TDemoArrest> FArrests;
};

// The person drawn for Index, with the person number Number.
TDemoArrestee TArrestBuilder::PersonNumber(qint64 index, qint64 number) const {
    // The generator is derived from PersonSeed and the index alone, so the same index always
    // yields the same person. That is what makes a repeated person identical to the earlier
    // arrest. Fields are drawn from r in a fixed order, so reordering the draws changes every
    // person.
    TDemoRandom r = TDemoRandom(FCtx.PersonSeed).Derive(static_cast<quint64>(index));
    TDemoArrestee p;
    p.KVROID = QString::number(number);
    // Eleven entries for eleven weights, including a lowercase "w", an empty string and a null;
    // sexes likewise pairs five entries with five weights.
    static const char* const races[] = {"W", "B", "H", "A", "O", "I", "AA", "U", "w", "", nullptr};
    p.Race = Text(races[r.Weighted({540, 300, 110, 18, 8, 5, 4, 5, 3, 3, 4})]);
    static const char* const sexes[] = {"M", "F", "U", "", nullptr};
    p.Sex = Text(sexes[r.Weighted({750, 240, 4, 3, 3})]);
    int age = 0;
    switch (r.Weighted({130, 300, 350, 170, 50})) {
        case 0:
            age = r.Between(10, 17);
            break;
        case 1:
            age = r.Between(18, 25);
            break;
        case 2:
            age = r.Between(26, 40);
            break;
        case 3:
            age = r.Between(41, 60);
            break;
        default:
            age = r.Between(61, 85);
            break;
    }
    // With chance 10 per mille the birth date stays null. The date counts back from PeriodFrom,
    // not the arrest date: for age 17 it falls 17 years plus 0 to 364 days before PeriodFrom.
    if (!r.Chance(10)) p.DOB = FCtx.PeriodFrom.addYears(-age).addDays(-r.Between(0, 364));
    p.LName = DemoCommon::LastName(r);
    p.FName = DemoCommon::FirstName(r, p.Sex.toString());
    p.MName =
        r.Chance(300) ? QVariant() : QVariant(DemoCommon::FirstName(r, p.Sex.toString()).left(1));
    return p;
}

TDemoArrestee TArrestBuilder::NewPerson() {
    const qint64 index = FState.Persons++;
    return PersonNumber(index, 100000000 + index);
}

TDemoArrestee TArrestBuilder::SpecialPerson() {
    const qint64 index = FState.SpecialPersons++;
    // The 2^40 offset keeps special persons' derived generators apart from regular indexes, and
    // their numbers start at 900000000. RepeatOrNewPerson draws only below Persons, so a special
    // person is never arrested again.
    return PersonNumber((qint64(1) << 40) + index, 900000000 + index);
}

TDemoArrestee TArrestBuilder::RepeatOrNewPerson() {
    // About a quarter of the time an existing regular person is repeated, with an index drawn
    // uniformly below Persons; this consumes no counter.
    if (FState.Persons > 0 && Chance(250)) {
        const auto index = static_cast<qint64>(FR.Below(static_cast<quint32>(FState.Persons)));
        return PersonNumber(index, 100000000 + index);
    }
    return NewPerson();
}

// The time falls anywhere from minute 0 to 1439. The returned reference points into FArrests and
// is invalidated by the next push_back, so callers must finish with it before adding another
// arrest.
TDemoArrest& TArrestBuilder::NewArrest(const TDemoArrestee& person) {
    TDemoArrest a;
    a.ArrDate = FCtx.ArrDate;
    a.ArrTime = DemoCommon::TimeOfDay(FR, 0, 1439);
    a.Person = person;
    const DemoCommon::TGeography g = DemoCommon::Geography(FR);
    a.County = g.County;
    a.Zone = g.Zone;
    a.District = g.District;
    // Of 1000 arrests, about 960 carry the context's agency, 12 a null, 10 an empty string and 18
    // "FHP".
    switch (FR.Weighted({960, 12, 10, 18})) {
        case 0:
            a.RepOffAgency = FCtx.Agency;
            break;
        case 1:
            a.RepOffAgency = QVariant();
            break;
        case 2:
            a.RepOffAgency = QStringLiteral("");
            break;
        default:
            a.RepOffAgency = QStringLiteral("FHP");
            break;
    }
    FArrests.push_back(a);
    return FArrests.back();
}

// Appends to the last arrest, so NewArrest must have been called first.
void TArrestBuilder::ChargeValues(const QVariant& ucrType, const QVariant& fsn,
                                  const QVariant& goc) {
    TDemoChargeRow c;
    c.UCRType = ucrType;
    c.FSN = fsn;
    c.GOC = goc;
    FArrests.back().Charges.push_back(c);
}

void TArrestBuilder::Charge(int ucrType, const char* fsn, const char* goc) {
    ChargeValues(ucrType, Text(fsn), Text(goc));
}

void TArrestBuilder::CategoryCharge(const TCategory& c) {
    // GOC stays null for about 880 of 1000 charges.
    static const char* const gocs[] = {nullptr, "P", "C", "S", "A"};
    Charge(c.UcrType, c.Fsn, gocs[FR.Weighted({880, 40, 30, 20, 30})]);
}

void TArrestBuilder::SecondaryCharges() {
    // Adds 0, 1 or 2 lesser charges, weighted 550/300/150; each one has a 5 per mille chance of
    // being entirely empty.
    const int count = FR.Weighted({550, 300, 150});
    int weights[std::size(kSecondary)];
    for (size_t i = 0; i < std::size(kSecondary); ++i) weights[i] = kSecondary[i].Weight;
    for (int i = 0; i < count; ++i) {
        if (Chance(5)) {
            ChargeValues({}, {}, {});  // neither UCR type nor statute
            continue;
        }
        const TCategory& c =
            kSecondary[FR.Weighted(weights, static_cast<int>(std::size(kSecondary)))];
        Charge(c.UcrType, c.Fsn);
    }
}

void TArrestBuilder::Paper(const char* arrestType, const char* warStatus) {
    TDemoArrest& a = FArrests.back();
    a.ArrestType = Text(arrestType);
    a.WarStatus = Text(warStatus);
    const QString t = QString::fromLatin1(arrestType ? arrestType : "");
    // A null arrest type is treated as "" and so is never booked. Of the booked types, 15 per
    // mille still go without a booking number.
    const bool booked = t == u"A" || t == u"B" || t == u"K" || t == u"W" || t == u"R" ||
                        t == u"F" || t == u"D" || t == u"H";
    a.JailBookNo = booked && !Chance(15) ? Booking() : QVariant();
}

void TArrestBuilder::RandomPaper(bool juvenile) {
    int type = 0;
    if (juvenile) {
        static const int juvenileTypes[] = {2, 5, 13, 0, 6};  // K, J, C, A, W
        type = juvenileTypes[FR.Weighted({450, 250, 200, 60, 40})];
    } else {
        // Seventeen weights for the seventeen entries of kArrestTypes. K, J and C (indexes 2, 5,
        // 13) weigh 0, so adults never get them; only juvenileTypes does.
        type = FR.Weighted({450, 120, 0, 140, 40, 0, 90, 30, 10, 20, 10, 25, 3, 0, 15, 5, 5});
    }
    const QString t = QString::fromLatin1(kArrestTypes[type] ? kArrestTypes[type] : "");
    const char* war = nullptr;
    // Warrant types W, R and F are mostly S (800). Types A, B and K are mostly A (650) or null
    // (275), and the others mostly null (650) or N (300).
    if (t == u"W" || t == u"R" || t == u"F") {
        war = kWarrantStatuses[FR.Weighted({50, 800, 100, 0, 50, 0})];
    } else if (t == u"A" || t == u"B" || t == u"K") {
        war = kWarrantStatuses[FR.Weighted({650, 20, 5, 50, 0, 275})];
    } else {
        war = kWarrantStatuses[FR.Weighted({20, 20, 10, 300, 0, 650})];
    }
    Paper(kArrestTypes[type], war);
}

// "B", the two-digit year and a seven-digit running counter from the shared state: the 42nd
// booking in 2025 gives "B250000042".
QVariant TArrestBuilder::Booking() {
    return QStringLiteral("B%1%2")
        .arg(FCtx.ArrDate.year() % 100, 2, 10, QLatin1Char('0'))
        .arg(++FState.Bookings, 7, 10, QLatin1Char('0'));
}

void TArrestBuilder::Companion(bool sameBooking) {
    // Copied by value because NewArrest's push_back may reallocate and invalidate a reference to
    // the first arrest.
    const TDemoArrest first = FArrests.back();
    TDemoArrest& a = NewArrest(first.Person);
    // ArrTime is read as "HH:MM". The second arrest falls 5 to 180 minutes later, clamped to 1439:
    // after "23:58" (1438), both bounds become 1439.
    const int minute = first.ArrTime.left(2).toInt() * 60 + first.ArrTime.mid(3).toInt();
    a.ArrTime = DemoCommon::TimeOfDay(FR, std::min(minute + 5, 1439), std::min(minute + 180, 1439));
    a.RepOffAgency = first.RepOffAgency;
    a.ArrestType = first.ArrestType;
    a.WarStatus = first.WarStatus;
    // The companion shares the first booking, gets a new one, or stays null when the first had
    // none. Its charges are not copied; the caller adds them.
    a.JailBookNo =
        sameBooking ? first.JailBookNo : (first.JailBookNo.isNull() ? QVariant() : Booking());
    a.County = first.County;
    a.Zone = first.Zone;
    a.District = first.District;
}

void TArrestBuilder::CategoryCase() {
    int index = 0;
    // In coverage each variant takes the category at FV modulo the table size; otherwise a
    // category is drawn by weight.
    if (FC.IsCoverage()) {
        index = FV % static_cast<int>(std::size(kCategories));
    } else {
        int weights[std::size(kCategories)];
        for (size_t i = 0; i < std::size(kCategories); ++i) weights[i] = kCategories[i].Weight;
        index = FR.Weighted(weights, static_cast<int>(std::size(kCategories)));
    }
    const TDemoArrestee person = RepeatOrNewPerson();
    NewArrest(person);
    const QDate dob = person.DOB.toDate();
    // Counts as juvenile only when a valid birth date puts the person under 18 on the arrest date;
    // a missing birth date gives adult paper.
    RandomPaper(dob.isValid() && Age(dob, FCtx.ArrDate) < 18);
    CategoryCharge(kCategories[index]);
    SecondaryCharges();
    // Outside coverage, 30 per mille get a companion arrest (800 per mille sharing the booking)
    // with one more weighted category charge.
    if (!FC.IsCoverage() && Chance(30)) {
        // Arrested again later that day on another charge.
        Companion(Chance(800));
        int weights[std::size(kCategories)];
        for (size_t i = 0; i < std::size(kCategories); ++i) weights[i] = kCategories[i].Weight;
        CategoryCharge(kCategories[FR.Weighted(weights, static_cast<int>(std::size(kCategories)))]);
    }
}

void TArrestBuilder::PersonCase() {
    static const char* const races[] = {"W", "H", "B", "I", "AA",    "O",
                                        "A", "w", "U", "",  nullptr, "X"};
    static const char* const sexes[] = {"M", "F", "U", "", nullptr, "m"};
    // The special person's race, sex and birth date are overwritten from these tables by FV, which
    // include values the regular draws never produce ("X", "m"). The birth date cases cover an
    // adult, a juvenile, 18 today, 18 tomorrow and no date.
    TDemoArrestee p = SpecialPerson();
    p.Race = Text(races[FV % 12]);
    p.Sex = Text(sexes[FV % 6]);
    switch (FV % 5) {
        case 0:
            p.DOB = FCtx.ArrDate.addYears(-FR.Between(19, 70)).addDays(-FR.Between(0, 364));
            break;
        case 1:
            p.DOB = FCtx.ArrDate.addYears(-FR.Between(11, 17)).addDays(-FR.Between(0, 364));
            break;
        case 2:
            p.DOB = FCtx.ArrDate.addYears(-18);  // 18 today
            break;
        case 3:
            p.DOB = FCtx.ArrDate.addYears(-18).addDays(1);  // 18 tomorrow
            break;
        default:
            p.DOB = QVariant();
            break;
    }
    NewArrest(p);
    Paper("A", "A");
    // Drawn uniformly over the categories, not by weight.
    CategoryCharge(kCategories[FR.Below(std::size(kCategories))]);
}

void TArrestBuilder::PaperCase() {
    NewArrest(NewPerson());
    // FV % 17 reaches the null type at index 16, and FV % 6 the null status at index 5.
    Paper(kArrestTypes[FV % 17], kWarrantStatuses[FV % 6]);
    Charge(UT::kDrugPossession, "893.13(6)(A)");
}

void TArrestBuilder::EdgeCase() {
    const int edge = FC.IsCoverage() ? FV % kEdgeCases : static_cast<int>(FR.Below(kEdgeCases));
    TDemoArrestee person = SpecialPerson();
    // The person is normalised to a 30-year-old of race W and sex M (unless already M or F), with
    // the context's agency and paper A/A, so that only the field each case changes differs.
    if (!person.DOB.isValid() || person.DOB.isNull()) person.DOB = FCtx.ArrDate.addYears(-30);
    if (person.Race.isNull() || person.Race.toString() == u"U") person.Race = QStringLiteral("W");
    if (person.Sex.toString() != u"M" && person.Sex.toString() != u"F")
        person.Sex = QStringLiteral("M");
    TDemoArrest& a = NewArrest(person);
    a.RepOffAgency = FCtx.Agency;
    Paper("A", "A");
    switch (edge) {
        case 0:
            Charge(UT::kMurder, "782.04(1)(A)1", "A");  // counts as 400
            break;
        case 1:
            Charge(UT::kMurder, "782.04(1)(A)1", "L");
            break;
        case 2:
            Charge(UT::kMurder, "782.04(1)(A)1", "M");
            break;
        case 3:
            Charge(UT::kMurder, "782.04(1)(A)1", "Q");
            break;
        case 4:
            Charge(UT::kMurder, "782.04(1)(A)1", "a");  // lower case: 110
            break;
        case 5:
            Charge(UT::kMurder, "782.04(2)", "C");
            break;
        case 6:
            Charge(UT::kAggravatedAssault, "784.048(3)");  // 410
            break;
        case 7:
            Charge(UT::kSimpleAssault, "784.048(2)");  // 1001
            break;
        case 8:
            Charge(UT::kAggravatedAssault, "784.041(1)");  // stays 400
            break;
        case 9:  // the lower code wins
            Charge(UT::kAllOtherLarceny, "812.014(2)(C)1");
            Charge(UT::kRobbery, "812.13(2)(C)");
            break;
        case 10:
            break;  // no charges
        case 11:
            ChargeValues({}, {}, {});  // 9998
            break;
        case 12:
            Charge(UT::kDrugPossession, "893.13(6)(A)");
            ChargeValues({}, {}, {});
            break;
        case 13:
            ChargeValues({}, {}, {});
            Charge(UT::kDrugPossession, "893.13(6)(A)");
            break;
        case 14:
            Charge(UT::kNotReportable, "322.34(2)");  // no UCR code
            break;
        case 15:
            ChargeValues(0, QStringLiteral("316.1935(1)"), {});
            break;
        case 16:  // the same person twice on one date, one booking
            Charge(UT::kDui, "316.193(1)");
            Companion(true);
            Charge(UT::kAllOther, "843.02");
            break;
        case 17:  // the same person twice on one date, two bookings
            Charge(UT::kSimpleAssault, "784.03(1)(A)1");
            Companion(false);
            Charge(UT::kAggravatedAssault, "784.021(1)(A)");
            break;
        case 18:  // twice on one date without a booking
            Paper("N", "N");
            Charge(UT::kShoplifting, "812.015(2)");
            Companion(false);
            Charge(UT::kTrespass, "810.09(1)(A)1");
            break;
        case 19:
            a.RepOffAgency = QVariant();
            Charge(UT::kDrugPossession, "893.13(6)(A)");
            break;
        case 20:
            a.RepOffAgency = QStringLiteral("");
            Charge(UT::kTrespass, "810.09(1)(A)1");
            break;
        case 21:
            a.Person.KVROID = QStringLiteral("EXPUNGED");
            Charge(UT::kDrugPossession, "893.13(6)(A)");
            break;
        case 22:
            a.Person.KVROID = QStringLiteral("SEALED");
            Charge(UT::kShoplifting, "812.015(2)");
            break;
        case 23:  // no person number, twice on one date
            a.Person.KVROID = QStringLiteral("");
            Charge(UT::kDisorderlyConduct, "877.03");
            Companion(false);
            Charge(UT::kAllOther, "843.02");
            break;
        case 24:
            Paper("D", "S");  // selected by its warrant status
            Charge(UT::kSimpleAssault, "784.03(1)(A)1");
            break;
        case 25:
            Paper("T", "6");
            Charge(UT::kDui, "316.193(1)");
            break;
        case 26:
            Paper("Z", "S");  // an arrest type the table lacks
            Charge(UT::kDrugPossession, "893.13(6)(A)");
            break;
        case 27:  // served warrant without a reporting agency
            a.RepOffAgency = QVariant();
            Paper("W", "S");
            Charge(UT::kAllOther, "901.31");
            break;
        case 28:
            a.Person.DOB = FCtx.ArrDate.addYears(-18);
            Charge(UT::kShoplifting, "812.015(2)");
            break;
        case 29:
            a.Person.DOB = FCtx.ArrDate.addYears(-18).addDays(1);
            Charge(UT::kShoplifting, "812.015(2)");
            break;
        case 30:
            a.Person.Race = QStringLiteral("w");
            Charge(UT::kVandalism, "806.13(1)(B)1");
            break;
        default:
            a.Person.DOB = QVariant();
            Charge(UT::kSimpleAssault, "784.03(1)(A)1");
            break;
    }
}

std::vector<TDemoArrest> TArrestBuilder::Build(TKind kind) {
    switch (kind) {
        case TKind::Category:
            CategoryCase();
            break;
        case TKind::Person:
            PersonCase();
            break;
        case TKind::Paper:
            PaperCase();
            break;
        case TKind::EdgeCase:
            EdgeCase();
            break;
    }
    // Moves the arrests out and leaves FArrests empty in a valid state; the builder is not reused.
    return std::move(FArrests);
}

}  // namespace

namespace DemoArrestScenarios {

int CoverageCount() { return DemoCommon::CoverageCount(kKinds); }

// A fresh builder for each call. Only the shared state and the random generator carry over between
// calls.
std::vector<TDemoArrest> Build(TDemoRandom& random, const TDemoArrestContext& context,
                               TDemoArrestRunState& state, int coverageCase) {
    const auto [kind, variant] = DemoCommon::CoverageVariant(kKinds, coverageCase, TKind::Category);
    TArrestBuilder builder(random, context, state, variant);
    return builder.Build(kind);
}

}  // namespace DemoArrestScenarios
