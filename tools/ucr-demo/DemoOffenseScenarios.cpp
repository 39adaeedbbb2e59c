/*
 * Generates one synthetic offense report at a time: charges, persons, property, vehicles, place,
 * lighting, time and clearance, all drawn from weighted tables. DemoOffenseScenarios::Build picks
 * an offense kind, either by weight from kKinds or from a coverage case through
 * DemoCommon::CoverageVariant. It then builds a TOffenseBuilder, runs Build for that kind and
 * moves the filled TDemoOffense out with Take. Each kind method calls the shared pieces (Charge,
 * Victims, Bystanders, Weapon, RandomPlace, Lighting, Loot, Clearance). These append rows to the
 * one offense the builder owns and draw from the same TDemoRandom, so the order of calls decides
 * every later value for a given seed. Many branches write values that the tables' own comments
 * mark as unmapped, non-numeric or missing, next to ordinary ones.
 */
#include "DemoOffenseScenarios.h"

#include <QStringList>
#include <cmath>
#include <iterator>

#include "DemoRecordCommon.h"
#include "DemoSeedKeys.h"

namespace {

namespace PT = DemoSeed::PropertyType;
namespace UT = DemoSeed::UcrType;
using DemoCommon::TChooser;

// Turns a Latin-1 code into a QVariant. A null pointer gives a null QVariant, so every nullptr in
// the tables below reaches the row as a null value, not as an empty string.
QVariant Text(const char* text) { return text ? QVariant(QString::fromLatin1(text)) : QVariant(); }
// Flags are stored as the integers 1 and 0, not as booleans.
QVariant Flag(bool on) { return QVariant(on ? 1 : 0); }
// Rounds to cents: 12.345 becomes round(1234.5) = 1235, then 12.35.
QVariant Money(double value) { return QVariant(std::round(value * 100.0) / 100.0); }

// Victim relationships to the offender that the domestic-violence columns
// know, then the non-domestic ones.
const int kDomesticRelations[] = {1,    2,    1001, 1002, 1003, 1004, 1005, 1006, 3,
                                  12,   1020, 1037, 1042, 4,    7,    1007, 1008, 1013,
                                  1014, 5,    1009, 1010, 6,    8,    1011, 1012, 1015,
                                  1016, 9,    10,   1017, 1018, 11,   1019, 1049};
// Non-domestic relations. RandomRelation leaves the relation empty at 150 per mille and otherwise
// takes one of these 8 codes by an index drawn below 8.
const int kOtherRelations[] = {13, 14, 15, 1021, 1022, 1025, 1030, 1050};

// Coarse kinds of place. RandomPlace turns each into a location-type code from its own list or
// range, and Place then derives the location category from that code.
enum class TPlace { Residence, Commercial, Public, OtherStructure, Highway, Open };

// One value per scenario method. Build dispatches on it, and kKinds gives each value its weight
// and coverage count.
enum class TKind {
    Murder,
    Manslaughter,
    Rape,
    OtherSexOffense,
    Robbery,
    AggravatedAssault,
    Burglary,
    Larceny,
    VehicleTheft,
    Arson,
    SimpleAssault,
    Intimidation,
    DomesticViolence,
    Kidnapping,
    PartTwo,
    NoUcrCode,
    LocalOrdinance,
    EdgeCase,
};

// Weight drives the random choice of kind in DemoOffenseScenarios::Build when no coverage case is
// given. Coverage is the count of variants the kind contributes to the coverage cases.
struct TKindInfo {
    TKind Kind;
    int Weight;    // per mille of random offenses
    int Coverage;  // coverage variants
};

// Edge cases are numbered 0 to 40. EdgeCase has explicit cases 0 to 39, and its default branch
// serves as the forty-first.
constexpr int kEdgeCases = 41;

// The weights add up to 995, with Larceny at 300 and PartTwo at 250 the most frequent. The
// coverage counts add up to 540. Build draws an index into this array, so reordering entries
// changes which kind a given seed produces.
constexpr TKindInfo kKinds[] = {
    {TKind::Murder, 3, 30},
    {TKind::Manslaughter, 1, 3},
    {TKind::Rape, 6, 12},
    {TKind::OtherSexOffense, 7, 5},
    {TKind::Robbery, 20, 150},
    {TKind::AggravatedAssault, 40, 35},
    {TKind::Burglary, 80, 49},
    {TKind::Larceny, 300, 45},
    {TKind::VehicleTheft, 45, 36},
    {TKind::Arson, 8, 25},
    {TKind::SimpleAssault, 150, 30},
    {TKind::Intimidation, 35, 6},
    {TKind::DomesticViolence, 30, 38},
    {TKind::Kidnapping, 3, 2},
    {TKind::PartTwo, 250, 25},
    {TKind::NoUcrCode, 10, 5},
    {TKind::LocalOrdinance, 5, 3},
    {TKind::EdgeCase, 2, kEdgeCases},
};

// One entry of a property pool. PickLoot chooses an entry by its Weight relative to the rest of
// its pool, and Price draws a dollar amount between Low and High. Entries with High of 0 always
// price to 0.
struct TLoot {
    const char* Type;
    int Low, High;  // dollars
    int Weight;
};

// Pool for residential burglary, drawn 1 to 4 times. Documents and credit cards carry 0 to 0
// dollars, so they are listed with a value of 0.
constexpr TLoot kResidentialLoot[] = {
    {PT::kTelevision, 150, 1800, 14},    {PT::kJewelry, 50, 6000, 16},
    {PT::kHandgun, 200, 900, 6},         {PT::kLonggun, 250, 1500, 3},
    {PT::kComputer, 300, 2500, 12},      {PT::kCellPhone, 100, 1200, 10},
    {PT::kCurrency, 20, 3000, 10},       {PT::kHouseholdGoods, 20, 800, 8},
    {PT::kCamera, 80, 1500, 4},          {PT::kTools, 40, 1200, 6},
    {PT::kPreciousMetals, 100, 4000, 2}, {PT::kAppliance, 80, 900, 3},
    {PT::kStereo, 50, 900, 4},           {PT::kClothing, 20, 500, 4},
    {PT::kDocuments, 0, 0, 1},           {PT::kCreditCard, 0, 0, 2},
    {PT::kBicycle, 60, 900, 2},          {PT::kDrugs, 20, 300, 1}};
// Pool for burglary of a non-residence, drawn 1 to 3 times when the victim is a business.
constexpr TLoot kCommercialLoot[] = {
    {PT::kCurrency, 50, 5000, 20},      {PT::kOfficeEquipment, 100, 3000, 10},
    {PT::kComputer, 300, 3000, 12},     {PT::kTools, 50, 2500, 12},
    {PT::kConsumables, 20, 900, 12},    {PT::kAlcoholTobacco, 40, 1500, 12},
    {PT::kMiscellaneous, 10, 1000, 10}, {PT::kCellPhone, 100, 1200, 6},
    {PT::kTelevision, 200, 2000, 4},    {PT::kAutoParts, 40, 900, 2},
    {PT::kLivestock, 200, 2500, 1}};
// Pool for robbery, drawn once or twice. Currency, at 45 of the 100 weight, is the most common
// item.
constexpr TLoot kRobberyLoot[] = {{PT::kCurrency, 5, 2500, 45},   {PT::kCellPhone, 100, 1200, 20},
                                  {PT::kPurseWallet, 5, 150, 15}, {PT::kJewelry, 40, 3000, 10},
                                  {PT::kCreditCard, 0, 0, 6},     {PT::kHandgun, 200, 800, 2},
                                  {PT::kMiscellaneous, 5, 200, 2}};
// Pool for theft from a vehicle. VehicleTheft also takes one item from it at 300 per mille.
constexpr TLoot kVehicleContents[] = {
    {PT::kStereo, 60, 900, 18},  {PT::kCellPhone, 100, 1200, 14}, {PT::kComputer, 300, 2500, 12},
    {PT::kHandgun, 200, 900, 8}, {PT::kTools, 40, 1500, 14},      {PT::kMiscellaneous, 5, 400, 12},
    {PT::kClothing, 20, 400, 8}, {PT::kCurrency, 5, 500, 8},      {PT::kPurseWallet, 5, 120, 4},
    {PT::kDocuments, 0, 0, 2}};
constexpr TLoot kShopliftingLoot[] = {
    {PT::kClothing, 10, 300, 30},      {PT::kConsumables, 3, 150, 25},
    {PT::kAlcoholTobacco, 8, 200, 20}, {PT::kTools, 15, 400, 8},
    {PT::kMiscellaneous, 3, 200, 10},  {PT::kCellPhone, 30, 900, 4},
    {PT::kHouseholdGoods, 5, 250, 3}};
constexpr TLoot kPocketLoot[] = {{PT::kCurrency, 5, 900, 50},
                                 {PT::kPurseWallet, 5, 120, 30},
                                 {PT::kCreditCard, 0, 0, 10},
                                 {PT::kCellPhone, 100, 1000, 10}};
constexpr TLoot kPurseLoot[] = {{PT::kPurseWallet, 10, 400, 50},
                                {PT::kCurrency, 5, 600, 25},
                                {PT::kCellPhone, 100, 1000, 15},
                                {PT::kCreditCard, 0, 0, 10}};
constexpr TLoot kBuildingLoot[] = {
    {PT::kTools, 30, 2500, 25},           {PT::kComputer, 200, 2500, 20},
    {PT::kOfficeEquipment, 50, 1500, 15}, {PT::kMiscellaneous, 5, 500, 15},
    {PT::kCellPhone, 100, 1000, 15},      {PT::kCurrency, 10, 800, 10}};
// A single-entry pool, so every theft from a coin machine lists currency of 2 to 400 dollars.
constexpr TLoot kCoinLoot[] = {{PT::kCurrency, 2, 400, 1}};
constexpr TLoot kAllOtherLoot[] = {
    {PT::kMiscellaneous, 5, 800, 25},  {PT::kHouseholdGoods, 10, 900, 15},
    {PT::kTools, 20, 2500, 20},        {PT::kJewelry, 30, 3000, 10},
    {PT::kCamera, 50, 1200, 5},        {PT::kLivestock, 100, 3000, 2},
    {PT::kCellPhone, 80, 1200, 12},    {PT::kClothing, 10, 400, 6},
    {PT::kCreditCard, 0, 0, 3},        {PT::kPager, 10, 60, 1},
    {PT::kFarmEquipment, 500, 5000, 1}};
// Pool for damaged property, used by Damage for arson and criminal mischief. Ranges run much
// higher than the stolen pools, up to 40000 dollars.
constexpr TLoot kDamageLoot[] = {
    {PT::kHouseholdGoods, 100, 25000, 30}, {PT::kAppliance, 100, 2500, 15},
    {PT::kClothing, 50, 3000, 15},         {PT::kTelevision, 200, 2500, 10},
    {PT::kMiscellaneous, 50, 40000, 20},   {PT::kOfficeEquipment, 100, 9000, 10}};

// A vehicle type with its value range in dollars. VehicleValue draws within the range and rounds
// down to a multiple of 50.
struct TVehicleKind {
    const char* Type;
    int Low, High;
};
// kAuto and kPickup are used by several kinds. The motorcycle, ATV, bus or van, golf cart, moped,
// watercraft, trailer and farm-equipment kinds appear only in VehicleTheft's sets.
constexpr TVehicleKind kAuto{PT::kAutomobile, 1500, 32000};
constexpr TVehicleKind kPickup{PT::kPickupTruck, 2500, 45000};
constexpr TVehicleKind kBusVan{PT::kBusVan, 3000, 38000};
constexpr TVehicleKind kMotorcycle{PT::kMotorcycle, 800, 18000};
constexpr TVehicleKind kMoped{PT::kMoped, 300, 2500};
constexpr TVehicleKind kAtv{PT::kAtv, 1200, 9000};
constexpr TVehicleKind kGolfCart{PT::kGolfCart, 800, 6000};
constexpr TVehicleKind kTrailer{PT::kTrailer, 400, 6500};
constexpr TVehicleKind kWatercraft{PT::kWatercraft, 1500, 40000};
constexpr TVehicleKind kFarmEquipment{PT::kFarmEquipment, 4000, 60000};
constexpr TVehicleKind kTag{PT::kLicensePlate, 10, 50};

// Builds one TDemoOffense in place. The constructor sets the report date and geography, Build runs
// one kind method and fills in a time if none was set, and Take moves the result out, so Take
// belongs after a single Build. The random source and the context are held by reference and must
// outlive the builder.
class TOffenseBuilder {
public:
    // The chooser is built from the same random source and the variant. Geography is drawn here,
    // so it consumes random values before any kind method does.
    TOffenseBuilder(TDemoRandom& random, const TDemoOffenseContext& context, int variant)
        : FR(random), FCtx(context), FC(random, variant), FV(variant) {
        TDemoOffenseRow& o = FO.Offense;
        o.RepDate = context.RepDate;
        const DemoCommon::TGeography g = DemoCommon::Geography(random);
        o.County = g.County;
        o.Zone = g.Zone;
        o.District = g.District;
    }

    void Build(TKind kind);
    // Moves the offense out. The builder's copy is left moved-from, so only the first call returns
    // the built rows.
    TDemoOffense Take() { return std::move(FO); }

private:
    void Murder();
    void Manslaughter();
    void Rape();
    void OtherSexOffense();
    void Robbery();
    void AggravatedAssault();
    void Burglary();
    void Larceny();
    void VehicleTheft();
    void Arson();
    void SimpleAssault();
    void Intimidation();
    void DomesticViolence();
    void Kidnapping();
    void PartTwo();
    void NoUcrCode();
    void LocalOrdinance();
    void EdgeCase();

    // Index into weights, chosen by the chooser that was built with this builder's variant. The
    // stride is passed on unchanged.
    int Vary(std::initializer_list<int> weights, int stride = 1) {
        return FC.Vary(weights, stride);
    }
    // A rate in parts per thousand, passed straight to the random source.
    bool Chance(int perMille) { return FR.Chance(perMille); }

    void Describe(const char* text) { FO.Offense.OffDesc = QString::fromLatin1(text); }
    // Appends a charge through ChargeValues and then overwrites its count, which ChargeValues
    // always sets to 1. With goc left at nullptr, the charge has no general offense character.
    void Charge(int ucrType, const char* fsn, const char* goc = nullptr, int counts = 1,
                bool dv = false, bool hc = false);
    // Takes QVariants so that callers can write a UCR type of 0, a null UCR type or a null FSN,
    // which the int and char-pointer overload cannot express.
    void ChargeValues(const QVariant& ucrType, const QVariant& fsn, const QVariant& goc, bool dv,
                      bool hc);
    // A committed charge's general offense character: mostly none.
    const char* CommittedGoc();

    // A null vicStat means a status drawn at random.
    void Victim(const QVariant& relation, const char* vicStat = nullptr);
    void DomesticVictim() { Victim(RandomRelation(true)); }
    void StrangerVictim() { Victim(RandomRelation(false)); }
    void BusinessVictim();
    QVariant RandomRelation(bool domestic);
    // The first victim takes the domestic setting as given; later ones are drawn again (see
    // Victims).
    void Victims(int count, bool domestic);
    void Bystanders(int suspects);

    // Weapon flags: 0 firearm, 1 knife, 2 other, 3 hands, 4 none.
    void Weapon(int index);

    // Sets the lighting code and also draws the report time within the band of the day that the
    // code implies.
    void Lighting(const char* code);
    void RandomLighting(bool night);
    void Place(int locationType);
    void PlaceText(const char* locationType);
    void RandomPlace(TPlace place);
    void Status(const char* status) { FO.Offense.LocationStatus = Text(status); }

    // ratePerMille applies only to ordinary records. Coverage cases and offenses reported before
    // the period take their own paths.
    void Clearance(int ratePerMille);
    void SetClearance(const char* type, const char* aj, int count, bool cleared = true);
    void NotCleared();
    QDate ClearDateFor();

    // Draws a dollar amount, either whole or with cents.
    double Price(int low, int high);
    void Item(const char* type, const QVariant& value, const char* code,
              const QVariant& valRecover = {});
    void Stolen(const char* type, double value);
    template <size_t N>
    void Loot(const TLoot (&pool)[N], int items);
    template <size_t N>
    const TLoot& PickLoot(const TLoot (&pool)[N]) {
        return PickLoot(pool, N);
    }
    // The pointer form serves Larceny, whose pool is chosen at run time; the array form forwards
    // to it with the array's size.
    const TLoot& PickLoot(const TLoot* pool, size_t count);

    void Vehicle(const TVehicleKind& kind, int value, const char* code2, const char* recvrd,
                 const QVariant& valRecover = {});
    // For example, a draw of 12345 becomes 12345 / 50 * 50 = 12300.
    int VehicleValue(const TVehicleKind& kind) { return FR.Between(kind.Low, kind.High) / 50 * 50; }
    void StolenVehicle(const TVehicleKind& kind);
    void Damage(int items, const char* code);

    // The shared random source. Every piece draws from it in call order.
    TDemoRandom& FR;
    // Report date and period of the run. ClearDateFor reads it to keep clear dates inside the
    // period.
    const TDemoOffenseContext& FCtx;
    TChooser FC;
    // The variant number. DomesticViolence, PartTwo and EdgeCase take it modulo their table sizes
    // when the chooser reports a coverage case.
    int FV;
    // The offense being filled. Each piece appends rows to it or overwrites its fields.
    TDemoOffense FO;
};

// --- pieces -----------------------------------------------------------------

const char* TOffenseBuilder::CommittedGoc() {
    // Weights 900, 50, 30 and 20 over 1000. Index 0 gives no character; indexes 1 to 3 give P, C
    // or S.
    switch (FR.Weighted({900, 50, 30, 20})) {
        case 1:
            return "P";
        case 2:
            return "C";
        case 3:
            return "S";
        default:
            return nullptr;
    }
}

void TOffenseBuilder::ChargeValues(const QVariant& ucrType, const QVariant& fsn,
                                   const QVariant& goc, bool dv, bool hc) {
    TDemoChargeRow c;
    c.FSN = fsn;
    c.GOC = goc;
    c.UCRType = ucrType;
    // Counts starts at 1, and Charge overwrites it afterwards.
    c.Counts = 1;
    // A set flag is 1. An unset flag is empty at 300 per mille and 0 otherwise, so readers of
    // these rows meet both forms of "not set".
    c.HC = hc ? Flag(true) : (Chance(300) ? QVariant() : Flag(false));
    c.DV = dv ? Flag(true) : (Chance(300) ? QVariant() : Flag(false));
    FO.Charges.push_back(c);
}

void TOffenseBuilder::Charge(int ucrType, const char* fsn, const char* goc, int counts, bool dv,
                             bool hc) {
    ChargeValues(ucrType, Text(fsn), Text(goc), dv, hc);
    // back() is the row that ChargeValues just pushed.
    FO.Charges.back().Counts = counts;
}

QVariant TOffenseBuilder::RandomRelation(bool domestic) {
    // A domestic relation is drawn from all 35 codes by an index below 35. A non-domestic one is
    // empty at 150 per mille.
    if (domestic) {
        return QString::number(kDomesticRelations[FR.Below(std::size(kDomesticRelations))]);
    }
    if (Chance(150)) return {};
    return QString::number(kOtherRelations[FR.Below(std::size(kOtherRelations))]);
}

void TOffenseBuilder::Victim(const QVariant& relation, const char* vicStat) {
    TDemoPersonRow p;
    p.Code = QStringLiteral("V");
    // Status 1 at 880 per mille and 3 otherwise, unless the caller fixes it.
    p.VicStat = vicStat ? QString::fromLatin1(vicStat)
                        : (Chance(880) ? QStringLiteral("1") : QStringLiteral("3"));
    p.VicRelToOff = relation;
    // The sex only steers the choice of first name; it is not stored on the row.
    const QString sex = Chance(500) ? QStringLiteral("M") : QStringLiteral("F");
    p.LName = DemoCommon::LastName(FR);
    p.FName = DemoCommon::FirstName(FR, sex);
    FO.Persons.push_back(p);
}

// A business victim has status 1 and a business name in the last-name field, with no first name
// and no relation.
void TOffenseBuilder::BusinessVictim() {
    TDemoPersonRow p;
    p.Code = QStringLiteral("V");
    p.VicStat = QStringLiteral("1");
    p.LName = DemoCommon::BusinessName(FR);
    FO.Persons.push_back(p);
}

// A count of 0 adds no victim, which several kinds draw on purpose. For example, Victims(2, true)
// makes the first victim domestic and the second domestic only at 600 per mille.
void TOffenseBuilder::Victims(int count, bool domestic) {
    for (int i = 0; i < count; ++i) {
        // A second victim of a domestic offense is often a stranger.
        const bool dom = domestic && (i == 0 || Chance(600));
        Victim(RandomRelation(dom));
    }
}

// Adds suspects with code S, male at 800 per mille, whose last name is the literal UNKNOWN at 150
// per mille. It then adds other persons.
void TOffenseBuilder::Bystanders(int suspects) {
    for (int i = 0; i < suspects; ++i) {
        TDemoPersonRow p;
        p.Code = QStringLiteral("S");
        const QString sex = Chance(800) ? QStringLiteral("M") : QStringLiteral("F");
        p.LName =
            Chance(150) ? QVariant(QStringLiteral("UNKNOWN")) : QVariant(DemoCommon::LastName(FR));
        p.FName = DemoCommon::FirstName(FR, sex);
        FO.Persons.push_back(p);
    }
    // The Weighted index is itself the count: 0 extra persons at 550 of 1000, then 1, 2 or 3 at
    // 250, 120 and 80.
    const int extra = FR.Weighted({550, 250, 120, 80});
    for (int i = 0; i < extra; ++i) {
        TDemoPersonRow p;
        // Witnesses, complainants and now and then a victim whose status is
        // not counted.
        switch (FR.Weighted({600, 300, 100})) {
            case 0:
                p.Code = QStringLiteral("W");
                break;
            case 1:
                p.Code = QStringLiteral("C");
                break;
            default:
                p.Code = QStringLiteral("V");
                p.VicStat = QStringLiteral("2");
                break;
        }
        p.LName = DemoCommon::LastName(FR);
        // An empty sex string is passed for these roles, leaving the first-name choice to
        // LastName's sibling without a sex.
        p.FName = DemoCommon::FirstName(FR, QString());
        FO.Persons.push_back(p);
    }
}

void TOffenseBuilder::Weapon(int index) {
    // Unset flags are stored as 0 on most records and left empty on some.
    const bool empty = Chance(300);
    // Only flags 0 to 3 exist. Index 4 matches none of them, so "no weapon" leaves all four unset,
    // as 0 or empty.
    for (int i = 0; i < 4; ++i) {
        FO.Offense.Weapon[i] = i == index ? Flag(true) : (empty ? QVariant() : Flag(false));
    }
    // Now and then a second weapon is marked as well; the first one counts.
    if (index >= 0 && index < 3 && Chance(40)) FO.Offense.Weapon[3] = Flag(true);
}

void TOffenseBuilder::Lighting(const char* code) {
    FO.Offense.LightingCond = Text(code);
    const QString c = QString::fromLatin1(code ? code : "");
    // Bounds read as minutes of the day: 420 to 1049 is 07:00 to 17:29. Codes not listed here,
    // such as 5007 or null, get the whole day, 0 to 1439.
    int from = 0, to = 1439;
    if (c == u"5001")
        from = 420, to = 1049;  // daylight
    else if (c == u"5002")
        from = 330, to = 419;  // dawn
    else if (c == u"5003")
        from = 1050, to = 1199;  // dusk
    else if (c == u"5004" || c == u"5005" || c == u"5006")
        from = 1200, to = 329;  // dark
    // For the dark codes, from exceeds to, giving a band that runs past midnight from 20:00 to
    // 05:29; TimeOfDay receives it as is.
    FO.Offense.RepTime = DemoCommon::TimeOfDay(FR, from, to);
}

void TOffenseBuilder::RandomLighting(bool night) {
    static const char* const codes[] = {"5001", "5002", "5003", "5004",
                                        "5007", "5005", "5006", nullptr};
    // Index i picks from codes in the same order as the weights, and the eighth weight selects
    // null, which leaves the lighting empty and the time unrestricted. Night weights favour 5004
    // at 520; day weights favour 5001 at 560.
    const int i = night ? FR.Weighted({200, 50, 100, 520, 80, 30, 10, 10})
                        : FR.Weighted({560, 40, 90, 220, 60, 15, 5, 10});
    Lighting(codes[i]);
}

void TOffenseBuilder::Place(int locationType) {
    TDemoOffenseRow& o = FO.Offense;
    o.LocationType = QString::number(locationType);
    // The category follows the code. 26000 to 26999 gives 3001; 4007, 4010, 4019, 4023 and 4024
    // give 3003; 27000 and up, or 4014, 4028 and 4029, give 3004; anything else gives 3002. For
    // example, 27003 gives 3004 and 4017 gives 3002.
    const char* category = "3002";
    if (locationType >= 26000 && locationType <= 26999)
        category = "3001";
    else if (locationType == 4007 || locationType == 4010 || locationType == 4019 ||
             locationType == 4023 || locationType == 4024)
        category = "3003";
    else if (locationType >= 27000 || locationType == 4014 || locationType == 4028 ||
             locationType == 4029)
        category = "3004";
    // At 100 per mille the category is left empty even though the type is set.
    o.LocationCategory = Chance(100) ? QVariant() : Text(category);
}

// For location types that are not numbers, or are null. The category is 3002, or empty at 500 per
// mille, with no derivation from the code.
void TOffenseBuilder::PlaceText(const char* locationType) {
    FO.Offense.LocationType = Text(locationType);
    FO.Offense.LocationCategory = Chance(500) ? QVariant() : Text("3002");
}

void TOffenseBuilder::RandomPlace(TPlace place) {
    switch (place) {
        case TPlace::Residence: {
            static const int codes[] = {26001, 26002, 26003, 26004, 26005, 26006, 26007,
                                        26008, 26009, 26010, 26011, 26012, 26013};
            // The weights follow the codes one to one. 26001, at 45 of 100, is the most common
            // residence.
            Place(codes[FR.Weighted({45, 20, 5, 5, 5, 3, 3, 4, 3, 2, 1, 2, 2})]);
            break;
        }
        case TPlace::Commercial: {
            static const int codes[] = {4001, 4002, 4003, 4004, 4005, 4006, 4008, 4009, 4011,
                                        4012, 4015, 4016, 4017, 4018, 4020, 4025, 4026, 4027};
            Place(codes[FR.Weighted({14, 12, 8, 6, 8, 6, 2, 2, 6, 1, 3, 4, 10, 10, 1, 2, 1, 4})]);
            break;
        }
        case TPlace::Public: {
            static const int codes[] = {4007, 4010, 4019, 4023, 4024};
            // All five public codes fall into category 3003 in Place.
            Place(codes[FR.Below(5)]);
            break;
        }
        case TPlace::OtherStructure: {
            static const int codes[] = {4014, 4028, 4029, 4013};
            // 4014, 4028 and 4029 map to category 3004 in Place, while 4013 falls to 3002.
            Place(codes[FR.Weighted({4, 3, 4, 1})]);
            break;
        }
        case TPlace::Highway:
            // Highway codes 27001 to 27004 and open codes 28001 to 28013 both map to category 3004
            // in Place.
            Place(27001 + static_cast<int>(FR.Below(4)));
            break;
        case TPlace::Open:
            Place(28001 + static_cast<int>(FR.Below(13)));
            break;
    }
}

QDate TOffenseBuilder::ClearDateFor() {
    int delay = 0;
    // Delay buckets: the same day at 200 per mille, 1 to 7 days at 350, 8 to 30 days at 300, and
    // 31 to 120 days at 150.
    switch (FR.Weighted({200, 350, 300, 150})) {
        case 0:
            delay = 0;
            break;
        case 1:
            delay = FR.Between(1, 7);
            break;
        case 2:
            delay = FR.Between(8, 30);
            break;
        default:
            delay = FR.Between(31, 120);
            break;
    }
    QDate date = FCtx.RepDate.addDays(delay);
    // A report dated ten days before PeriodFrom with a delay of 5 still lands before the period,
    // so the date moves to PeriodFrom plus 0 to 30 days, capped at PeriodTo for a short period.
    if (FCtx.ReportedBeforePeriod && date < FCtx.PeriodFrom) {
        date = FCtx.PeriodFrom.addDays(FR.Between(0, 30));
        if (date > FCtx.PeriodTo) date = FCtx.PeriodTo;
    }
    return date;
}

void TOffenseBuilder::SetClearance(const char* type, const char* aj, int count, bool cleared) {
    TDemoOffenseRow& o = FO.Offense;
    o.ClearDate = ClearDateFor();
    o.ClearanceType = Text(type);
    o.LCleared = Flag(cleared);
    o.NumOfClearances = count;
    o.ClearAJ = Text(aj);
}

void TOffenseBuilder::NotCleared() {
    TDemoOffenseRow& o = FO.Offense;
    o.ClearDate = QVariant();
    // Uncleared rows vary in form. The clearance type is an empty string at 200 per mille and null
    // otherwise; the cleared flag and the count are sometimes null and sometimes 0.
    o.ClearanceType = Chance(200) ? QVariant(QStringLiteral("")) : QVariant();
    o.LCleared = Chance(300) ? QVariant() : Flag(false);
    o.NumOfClearances = Chance(500) ? QVariant() : QVariant(0);
    o.ClearAJ = QVariant();
}

void TOffenseBuilder::Clearance(int ratePerMille) {
    int kind = 0;
    // Coverage cases step through all 13 kinds, from "not cleared" (0) to the non-numeric ARR
    // (12).
    if (FC.IsCoverage()) {
        kind = Vary({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    } else if (FCtx.ReportedBeforePeriod) {
        // Offenses reported before the period are always cleared: by 9001 A at 800 per mille, or
        // else by 9003 A.
        kind = Chance(800) ? 1 : 3;
    } else if (Chance(30)) {
        // Unfounded (kind 6) is tried first, at 30 per mille, before ratePerMille is applied to
        // the rest. For example, Clearance(650) clears about 650 of the remaining 970 in 1000.
        kind = 6;
    } else if (Chance(ratePerMille)) {
        // The weight at index 5 is 0, so this draw gives kinds 1 to 5 and 7 to 12 only. Kind 6
        // comes from the branch above, and 9001 A, at 620, is the usual result.
        kind = 1 + FR.Weighted({620, 130, 90, 40, 15, 0, 10, 8, 25, 5, 45, 5});
    }
    switch (kind) {
        case 0:
            NotCleared();
            break;
        case 1:
            SetClearance("9001", "A", 1);
            break;
        case 2:
            SetClearance("9001", "J", 1);
            break;
        case 3:
            SetClearance("9003", "A", 1);
            break;
        case 4:
            SetClearance("9004", "J", 1);
            break;
        case 5:
            SetClearance("9003", "", 1);  // adult/juvenile not marked
            break;
        case 6:
            SetClearance("9002", nullptr, 0);  // unfounded
            break;
        case 7:
            SetClearance("9005", "A", 1);  // no such clearance type
            break;
        case 8:
            SetClearance("9001", nullptr, 1);  // adult/juvenile not marked
            break;
        case 9:
            SetClearance("9001", "A", 1, false);  // clear date, not marked cleared
            break;
        case 10:
            SetClearance("9001", "a", 1);  // lower case
            break;
        case 11:
            SetClearance("9001", "A", 2);  // two offenders
            break;
        default:
            SetClearance("ARR", "A", 1);  // not a number
            break;
    }
}

double TOffenseBuilder::Price(int low, int high) {
    // A High of 0 or less returns 0, which prices the 0-to-0 documents and credit cards.
    if (high <= 0) return 0.0;
    // At 600 per mille the amount is whole dollars. Otherwise the draw runs over cents: Price(5,
    // 600) draws from 500 to 60000 and divides by 100, giving amounts such as 123.45.
    if (Chance(600)) return FR.Between(low, high);
    return FR.Between(low * 100, high * 100) / 100.0;
}

void TOffenseBuilder::Item(const char* type, const QVariant& value, const char* code,
                           const QVariant& valRecover) {
    TDemoPropertyRow p;
    p.Value = value;
    p.Code = Text(code);
    const QString c = QString::fromLatin1(code ? code : "");
    // Recovered is 1 for codes * and R. For any other code it is 0, or empty at 400 per mille.
    p.Recovered = (c == u"*" || c == u"R") ? Flag(true) : (Chance(400) ? QVariant() : Flag(false));
    p.ValRecover = valRecover;
    p.PropertyType = Text(type);
    FO.Property.push_back(p);
}

void TOffenseBuilder::Stolen(const char* type, double value) {
    // At 120 per mille the item is marked recovered with 30 to 100 percent of its value. For
    // example, 800 dollars with a draw of 75 gives 600.00. A few of these get 0 or an empty
    // recovery instead.
    if (Chance(120)) {
        // Stolen and recovered; a few carry no recovery value.
        QVariant recovered = Money(value * FR.Between(30, 100) / 100.0);
        if (Chance(50)) recovered = Chance(500) ? QVariant(0.0) : QVariant();
        Item(type, Money(value), "*", recovered);
    } else if (Chance(10)) {
        // The remaining items are plain stolen, apart from a few at 10 per mille that carry half
        // their value as recovery.
        Item(type, Money(value), "S", Money(value / 2));  // a recovery value on a stolen item
    } else {
        Item(type, Money(value), "S");
    }
}

const TLoot& TOffenseBuilder::PickLoot(const TLoot* pool, size_t count) {
    // Copies the pool's weights into a vector so that one Weighted call serves pools of any size.
    std::vector<int> weights(count);
    for (size_t i = 0; i < count; ++i) weights[i] = pool[i].Weight;
    return pool[FR.Weighted(weights.data(), static_cast<int>(count))];
}

template <size_t N>
void TOffenseBuilder::Loot(const TLoot (&pool)[N], int items) {
    // Each item is an independent pick, so one offense can list the same type more than once.
    for (int i = 0; i < items; ++i) {
        const TLoot& l = PickLoot(pool);
        Stolen(l.Type, Price(l.Low, l.High));
    }
}

void TOffenseBuilder::Damage(int items, const char* code) {
    for (int i = 0; i < items; ++i) {
        const TLoot& l = PickLoot(kDamageLoot);
        // Damaged items take the code given by the caller (D or B in this file) and no recovery
        // value.
        Item(l.Type, Money(Price(l.Low, l.High)), code);
    }
}

void TOffenseBuilder::Vehicle(const TVehicleKind& kind, int value, const char* code2,
                              const char* recvrd, const QVariant& valRecover) {
    TDemoVehicleRow v;
    v.Value = value;
    v.Code2 = Text(code2);
    v.RecvrdCode = Text(recvrd);
    const QString c = QString::fromLatin1(code2 ? code2 : "");
    // Recovered follows the code alone: 1 for V*, RV, T* and RT, and 0 otherwise. Unlike Item's
    // flag, it is never left empty.
    v.Recovered = (c == u"V*" || c == u"RV" || c == u"T*" || c == u"RT") ? Flag(true) : Flag(false);
    v.ValRecover = valRecover;
    v.PropertyType = Text(kind.Type);
    FO.Vehicles.push_back(v);
}

void TOffenseBuilder::StolenVehicle(const TVehicleKind& kind) {
    const int value = VehicleValue(kind);
    // At 350 per mille the vehicle is recovered with code 1, 2 or X and 40 to 100 percent of its
    // value in whole dollars. For example, 12300 with a draw of 55 gives 676500 / 100 = 6765.
    if (Chance(350)) {
        static const char* const codes[] = {"1", "2", "X"};
        Vehicle(kind, value, "V*", codes[FR.Weighted({700, 250, 50})],
                value * FR.Between(40, 100) / 100);
    } else {
        Vehicle(kind, value, "SV", nullptr);
    }
}

// --- kinds ------------------------------------------------------------------

void TOffenseBuilder::Build(TKind kind) {
    switch (kind) {
        case TKind::Murder:
            Murder();
            break;
        case TKind::Manslaughter:
            Manslaughter();
            break;
        case TKind::Rape:
            Rape();
            break;
        case TKind::OtherSexOffense:
            OtherSexOffense();
            break;
        case TKind::Robbery:
            Robbery();
            break;
        case TKind::AggravatedAssault:
            AggravatedAssault();
            break;
        case TKind::Burglary:
            Burglary();
            break;
        case TKind::Larceny:
            Larceny();
            break;
        case TKind::VehicleTheft:
            VehicleTheft();
            break;
        case TKind::Arson:
            Arson();
            break;
        case TKind::SimpleAssault:
            SimpleAssault();
            break;
        case TKind::Intimidation:
            Intimidation();
            break;
        case TKind::DomesticViolence:
            DomesticViolence();
            break;
        case TKind::Kidnapping:
            Kidnapping();
            break;
        case TKind::PartTwo:
            PartTwo();
            break;
        case TKind::NoUcrCode:
            NoUcrCode();
            break;
        case TKind::LocalOrdinance:
            LocalOrdinance();
            break;
        case TKind::EdgeCase:
            EdgeCase();
            break;
    }
    // Kinds that never set lighting, such as Manslaughter, SimpleAssault, Kidnapping and PartTwo,
    // get a lighting code and a time here from the daytime weights.
    if (FO.Offense.RepTime.isEmpty()) RandomLighting(false);
}

void TOffenseBuilder::Murder() {
    static const char* const gocs[] = {nullptr, "A", "L", "M", "Q", "a"};
    // Index 5, the lower-case a, is a coverage value of its own.
    const char* goc = gocs[Vary({70, 22, 2, 2, 2, 2})];
    static const int victimCounts[] = {1, 2, 0};
    // The third variant gives a murder with no victim row.
    const int victims = victimCounts[Vary({85, 10, 5})];
    const int weapon = Vary({62, 20, 10, 5, 3});
    const bool dv = Vary({80, 20}, 5) == 1;
    // Only the characters A, L, M and Q count as an attempt. The lower-case a is described as a
    // murder.
    const bool attempted =
        goc && (goc[0] == 'A' || goc[0] == 'L' || goc[0] == 'M' || goc[0] == 'Q');
    Describe(attempted ? "ATTEMPTED MURDER" : "HOMICIDE - MURDER");
    Charge(UT::kMurder, Chance(600) ? "782.04(1)(A)1" : "782.04(2)", goc, 1, dv);
    if (Chance(300)) Charge(UT::kWeaponLaw, "790.07(2)", CommittedGoc());
    Victims(victims, dv);
    Bystanders(FR.Between(0, 2));
    Weapon(weapon);
    // A residence at 550 per mille; otherwise a highway or a commercial place at 500 per mille
    // each.
    RandomPlace(Chance(550) ? TPlace::Residence
                            : (Chance(500) ? TPlace::Highway : TPlace::Commercial));
    RandomLighting(true);
    Clearance(650);
}

void TOffenseBuilder::Manslaughter() {
    static const int weapons[] = {2, 0, 3};
    // Maps the chosen index to weapon flags 2, 0 or 3.
    const int weapon = weapons[Vary({50, 30, 20})];
    const bool dv = Chance(100);
    Describe("MANSLAUGHTER");
    Charge(UT::kNegligentManslaughter, "782.07(1)", CommittedGoc(), 1, dv);
    Victims(1, dv);
    Bystanders(1);
    Weapon(weapon);
    RandomPlace(Chance(500) ? TPlace::Highway : TPlace::Residence);
    Clearance(700);
}

void TOffenseBuilder::Rape() {
    static const char* const gocs[] = {nullptr, "A", "L", "M", "Q", "a"};
    const char* goc = gocs[Vary({75, 15, 3, 3, 2, 2})];
    const bool dv = Vary({70, 30}, 6) == 1;
    const int weapon = Vary({8, 10, 5, 70, 7});
    // Here any character except lower-case a is described as an attempt, unlike Murder's explicit
    // list.
    Describe(goc && goc[0] != 'a' ? "ATTEMPTED SEXUAL BATTERY" : "SEXUAL BATTERY");
    Charge(UT::kForcibleRape, "794.011(5)(B)", goc, 1, dv);
    if (Chance(150)) Charge(UT::kAggravatedAssault, "784.045(1)(A)1", CommittedGoc());
    // Index 0 gives one victim and index 1 none.
    Victims(Vary({95, 5}, 2) == 0 ? 1 : 0, dv);
    Bystanders(1);
    Weapon(weapon);
    RandomPlace(Chance(700) ? TPlace::Residence : TPlace::Open);
    RandomLighting(true);
    Clearance(450);
}

void TOffenseBuilder::OtherSexOffense() {
    // Index 3 is the only attempt and index 4 the only domestic variant. dv then makes its
    // victim's relation domestic.
    const int v = Vary({25, 45, 10, 5, 15});
    bool dv = false;
    switch (v) {
        case 0:
            Describe("SEXUAL BATTERY - SODOMY");
            Charge(UT::kForcibleSodomy, "794.011(5)(B)", CommittedGoc());
            break;
        case 1:
            Describe("LEWD OR LASCIVIOUS MOLESTATION");
            Charge(UT::kForcibleFondling, "800.04(5)(C)2", CommittedGoc());
            break;
        case 2:
            Describe("SEXUAL BATTERY - OBJECT");
            Charge(UT::kSexualAssaultObject, "794.011(5)(B)", CommittedGoc());
            break;
        case 3:
            Describe("ATTEMPTED SEXUAL BATTERY");
            Charge(UT::kAttemptedRape, "794.011(5)(B)", "A");
            break;
        default:
            dv = true;
            Describe("LEWD OR LASCIVIOUS MOLESTATION - FAMILY");
            Charge(UT::kForcibleFondling, "800.04(5)(C)2", CommittedGoc(), 1, true);
            break;
    }
    Victims(1, dv);
    Bystanders(1);
    Weapon(Chance(900) ? 3 : 4);
    RandomPlace(TPlace::Residence);
    Clearance(400);
}

void TOffenseBuilder::Robbery() {
    // Robbery places: the lines 310 to 370, then values no line takes.
    static const char* const places[] = {
        "27001", "27003", "28005", "4002",  "4003",  "4004", "4006", "4011", "4017",  "4018",
        "4005",  "4001",  "26001", "26002", "26500", "4008", "4026", "4007", "4010",  "4014",
        "4015",  "4023",  "4024",  "4025",  "4027",  "4028", "4009", "ABC",  nullptr, "4029"};
    // 30 weights for the 30 places, in the same order.
    const int place = Vary({120, 40, 20, 30, 20, 15, 10, 10, 20, 20, 70, 110, 80, 40, 2,
                            10,  5,  20, 10, 10, 10, 10, 10, 10, 10, 10, 8,   2,  5,  5});
    const int weapon = Vary({40, 20, 15, 20, 5}, 30);
    const bool carjacking = Vary({90, 10}, 7) == 1;
    const bool attempted = Vary({92, 8}, 11) == 1;
    // Numeric codes go through Place, which derives the category. ABC parses to 0, and the null
    // entry skips parsing, so both go to PlaceText.
    if (places[place] && QString::fromLatin1(places[place]).toInt() > 0) {
        Place(QString::fromLatin1(places[place]).toInt());
    } else {
        PlaceText(places[place]);
    }
    Describe(carjacking ? "CARJACKING" : (attempted ? "ATTEMPTED ROBBERY" : "ROBBERY"));
    // A firearm (weapon 0) selects statute 812.13(2)(A), and any other weapon 812.13(2)(C).
    // Carjacking replaces both the UCR type and the statute.
    Charge(carjacking ? UT::kCarjacking : UT::kRobbery,
           carjacking ? "812.133(2)(B)" : (weapon == 0 ? "812.13(2)(A)" : "812.13(2)(C)"),
           attempted ? "A" : CommittedGoc());
    if (Chance(150)) Charge(UT::kAggravatedAssault, "784.021(1)(A)", CommittedGoc());
    // The business victim comes on top of the one or two person victims.
    if (Chance(200)) BusinessVictim();
    Victims(Chance(900) ? 1 : 2, false);
    Bystanders(FR.Between(1, 2));
    Weapon(weapon);
    Loot(kRobberyLoot, FR.Between(1, 2));
    if (carjacking) StolenVehicle(Chance(800) ? kAuto : kPickup);
    RandomLighting(true);
    Clearance(300);
}

void TOffenseBuilder::AggravatedAssault() {
    static const char* const statutes[] = {"784.021(1)(A)", "784.045(1)(A)1", "784.048(3)",
                                           "784.048(4)",    "784.041(1)",     "784.07(2)(C)",
                                           "784.048(3)"};
    const int statute = Vary({45, 35, 5, 2, 5, 5, 3});
    const int weapon = Vary({40, 25, 20, 8, 7});
    static const int victimCounts[] = {1, 2, 3, 0};
    // Index 3 gives an assault with no victim row.
    const int victims = victimCounts[Vary({80, 10, 3, 7})];
    const bool dv = Vary({70, 30}, 3) == 1;
    // Indexes 2 and 6 carry the same statute. Both are described as stalking, but only index 6 is
    // charged with the aggravated-stalking UCR type; 2 and 3 keep aggravated assault.
    const bool stalking = statute == 2 || statute == 3 || statute == 6;
    Describe(stalking ? "AGGRAVATED STALKING"
                      : (statute == 1 ? "AGGRAVATED BATTERY" : "AGGRAVATED ASSAULT"));
    Charge(statute == 6 ? UT::kAggravatedStalking : UT::kAggravatedAssault, statutes[statute],
           CommittedGoc(), 1, dv);
    if (Chance(150)) Charge(UT::kWeaponLaw, "790.10", CommittedGoc());
    Victims(victims, dv);
    Bystanders(FR.Between(1, 2));
    Weapon(weapon);
    RandomPlace(Chance(500) ? TPlace::Residence
                            : (Chance(500) ? TPlace::Commercial : TPlace::Open));
    RandomLighting(true);
    Clearance(550);
}

void TOffenseBuilder::Burglary() {
    static const char* const categories[] = {"3001", "3002", "3003", "3004",
                                             "3005", "RES",  nullptr};
    static const char* const lighting[] = {"5001", "5002", "5003", "5004", "5007", "5005", nullptr};
    // Category indexes 0 to 3 fix the place kind. Indexes 4 to 6 (3005, RES and null) choose a
    // residence or a commercial place at 500 per mille through residence.
    const int category = Vary({55, 20, 8, 10, 3, 1, 3});
    const int light = Vary({40, 5, 8, 35, 8, 2, 2}, 7);
    const int entry = Vary({45, 35, 10, 3, 2, 5});
    static const int premises[] = {1, 2, 3, 0, -1};
    const int prem = premises[Vary({85, 5, 3, 4, 3})];
    const bool residence = category == 0 || (category >= 4 && Chance(500));

    TDemoOffenseRow& o = FO.Offense;
    switch (category) {
        case 0:
            RandomPlace(TPlace::Residence);
            break;
        case 2:
            RandomPlace(TPlace::Public);
            break;
        case 3:
            RandomPlace(TPlace::OtherStructure);
            break;
        case 1:
            RandomPlace(TPlace::Commercial);
            break;
        default:
            RandomPlace(residence ? TPlace::Residence : TPlace::Commercial);
            break;
    }
    // Overwrites the category that Place derived, so values such as RES or null reach the row.
    o.LocationCategory = Text(categories[category]);
    Status(Chance(800) ? "7001" : (Chance(500) ? "7002" : nullptr));
    Lighting(lighting[light]);
    const bool empty = Chance(300);
    // Entry variants: 0 is M04, 1 is M02, 2 is M01, 3 is M04 and M02, 4 is M04 and M01, and 5 sets
    // none. All unset methods share one choice between empty and 0.
    o.EntryM04 =
        (entry == 0 || entry == 3 || entry == 4) ? Flag(true) : (empty ? QVariant() : Flag(false));
    o.EntryM02 = (entry == 1 || entry == 3) ? Flag(true) : (empty ? QVariant() : Flag(false));
    o.EntryM01 = (entry == 2 || entry == 4) ? Flag(true) : (empty ? QVariant() : Flag(false));
    // The premises value -1 is passed to IntOrNull with its first argument true; the others are 0
    // to 3.
    o.OcNoPrim = DemoCommon::IntOrNull(prem < 0, prem);

    // Only entry variant 2, M01 alone, can be an attempt.
    const bool attempted = entry == 2 && Chance(600);
    // Domestic burglary is never drawn for a coverage case.
    const bool dv = !FC.IsCoverage() && Chance(20);
    Describe(residence ? "BURGLARY OF DWELLING" : "BURGLARY OF STRUCTURE");
    Charge(UT::kBurglary, residence ? "810.02(3)(B)" : "810.02(4)(B)",
           attempted ? "A" : CommittedGoc(), 1, dv);
    if (Chance(250)) Charge(UT::kAllOtherLarceny, "812.014(2)(C)1", CommittedGoc());
    if (Chance(100)) Charge(UT::kVandalism, "806.13(1)(B)2", CommittedGoc());
    if (Chance(40)) Charge(UT::kTrespass, "810.09(1)(A)1", CommittedGoc());
    if (residence) {
        Victims(FR.Between(1, 2), dv);
    } else {
        BusinessVictim();
    }
    Bystanders(Chance(300) ? 1 : 0);
    // Loot is skipped for attempts, and also at 80 per mille for committed burglaries.
    if (!attempted && !Chance(80)) {
        if (residence) {
            Loot(kResidentialLoot, FR.Between(1, 4));
        } else {
            Loot(kCommercialLoot, FR.Between(1, 3));
        }
    }
    if (Chance(20)) Vehicle(kAuto, VehicleValue(kAuto), "SV", nullptr);
    Clearance(130);
}

void TOffenseBuilder::Larceny() {
    // One row of the larceny table. The pool is kept as a pointer and size so that kinds of
    // different pools fit one array.
    struct TLarcenyKind {
        int UcrType;
        const char* Fsn;
        const char* Desc;
        const TLoot* Pool;
        size_t PoolSize;
        const char* Special[2];  // items the kind always lists first
        bool Tag;                // a stolen license plate (OFF_Veh "ST")
    };
    static const TLarcenyKind kinds[] = {
        {UT::kPocketPicking,
         "812.014(2)(C)1",
         "THEFT - PICKPOCKET",
         kPocketLoot,
         std::size(kPocketLoot),
         {},
         false},
        {UT::kPurseSnatching,
         "812.131(2)(B)",
         "ROBBERY BY SUDDEN SNATCHING",
         kPurseLoot,
         std::size(kPurseLoot),
         {},
         false},
        {UT::kShoplifting,
         "812.015(2)",
         "RETAIL THEFT",
         kShopliftingLoot,
         std::size(kShopliftingLoot),
         {},
         false},
        {UT::kTheftFromVehicle,
         "812.014(2)(C)1",
         "THEFT FROM VEHICLE",
         kVehicleContents,
         std::size(kVehicleContents),
         {},
         false},
        {UT::kTheftFromBuilding,
         "812.014(2)(C)1",
         "THEFT FROM BUILDING",
         kBuildingLoot,
         std::size(kBuildingLoot),
         {},
         false},
        {UT::kCoinMachine,
         "812.014(3)(A)",
         "THEFT FROM VENDING MACHINE",
         kCoinLoot,
         std::size(kCoinLoot),
         {},
         false},
        {UT::kAllOtherLarceny,
         "812.014(2)(C)1",
         "GRAND THEFT",
         kAllOtherLoot,
         std::size(kAllOtherLoot),
         {},
         false},
        {UT::kAllOtherLarceny,
         "812.014(2)(C)1",
         "THEFT OF AUTO PARTS",
         kAllOtherLoot,
         std::size(kAllOtherLoot),
         {PT::kAutoParts, nullptr},
         false},
        {UT::kAllOtherLarceny,
         "812.014(3)(A)",
         "THEFT OF BICYCLE",
         kAllOtherLoot,
         std::size(kAllOtherLoot),
         {PT::kBicycle, nullptr},
         false},
        {UT::kAllOtherLarceny,
         "812.014(2)(C)1",
         "GRAND THEFT",
         kAllOtherLoot,
         std::size(kAllOtherLoot),
         {PT::kAutoParts, PT::kBicycle},
         false},
        {UT::kAllOtherLarceny,
         "812.014(3)(A)",
         "THEFT OF LICENSE PLATE",
         kAllOtherLoot,
         std::size(kAllOtherLoot),
         {},
         true},
        {UT::kVehicleParts,
         "812.014(2)(C)1",
         "THEFT OF VEHICLE PARTS",
         kAllOtherLoot,
         std::size(kAllOtherLoot),
         {PT::kAutoParts, nullptr},
         false},
        {UT::kBicycleTheft,
         "812.014(3)(A)",
         "BICYCLE THEFT",
         kAllOtherLoot,
         std::size(kAllOtherLoot),
         {PT::kBicycle, nullptr},
         false},
    };
    // 13 weights for the 13 kinds. Grand theft at 300 and retail theft at 250 are the most common.
    const int type = Vary({20, 15, 250, 150, 80, 15, 300, 25, 30, 5, 10, 10, 15});
    // Value bands: 0 no property, 1 zero value, 2 up to 25 dollars, 3 from 55 to 120, 4 from 210
    // to 2500, 5 exactly 50, 6 exactly 200, 7 three fixed small amounts, 8 negative.
    const int band = Vary({40, 40, 300, 250, 340, 5, 5, 2, 3});
    // Indexes 0 to 2 are committed, 3 is an attempt with property, and 4 is an attempt with none.
    const int attempt = Vary({300, 300, 330, 40, 30});
    const bool attempted = attempt >= 3;
    const bool noProperty = attempt == 4;
    const TLarcenyKind& kind = kinds[type];
    const TLoot* pool = kind.Pool;
    const size_t poolSize = kind.PoolSize;
    const char* const* special = kind.Special;
    const bool tag = kind.Tag;
    const char* desc = kind.Desc;
    const int ucr = kind.UcrType;
    const char* fsn = kind.Fsn;
    Describe(desc);
    Charge(ucr, fsn, attempted ? "A" : CommittedGoc());
    if (Chance(30)) Charge(UT::kTrespass, "810.09(1)(A)1", CommittedGoc());

    // Stolen items whose rounded values fall in the value band.
    std::vector<double> values;
    // noProperty forces band 0, so an attempt without property lists no items whatever band was
    // drawn.
    switch (noProperty ? 0 : band) {
        case 0:
            break;  // no property listed
        case 1:
            values = {0.0};  // listed without a value
            break;
        case 2:
            values = {Price(1, 25)};
            if (Chance(400)) values.push_back(Price(1, 20));
            break;
        case 3:
            values = {Price(55, 120)};
            if (Chance(400)) values.push_back(Price(1, 60));
            break;
        case 4:
            values = {Price(210, 2500)};
            if (Chance(300)) values.push_back(Price(5, 600));
            break;
        case 5:
            values = {50.0};
            break;
        case 6:
            values = {200.0};
            break;
        case 7:
            values = {49.50, 0.40, 0.60};
            break;
        default:
            values = {-25.0};  // entered as a negative value
            break;
    }
    for (size_t i = 0; i < values.size(); ++i) {
        // The first two items take the kind's special types when present; the rest come from its
        // pool.
        const char* item = i < 2 && special[i] ? special[i] : PickLoot(pool, poolSize).Type;
        // The fixed bands 5 to 7 and negative amounts bypass Stolen, so the exact amounts stay and
        // no recovery is added.
        if (values[i] < 0 || band == 7 || band == 5 || band == 6)
            Item(item, Money(values[i]), "S");
        else
            Stolen(item, values[i]);
    }
    // With two specials and a single value, the second special is added as its own stolen item, so
    // both types appear. With two values, the loop has already used both.
    if (special[1] && values.size() == 1) Stolen(special[1], Price(40, 400));
    if (tag && !noProperty) Vehicle(kTag, VehicleValue(kTag), "ST", nullptr);

    // Retail theft (2), theft from a building (4) and coin machines (5) get a business victim;
    // every other kind gets one person.
    if (type == 2 || type == 5 || type == 4) {
        BusinessVictim();
    } else {
        Victims(1, false);
    }
    Bystanders(type == 2 ? 1 : (Chance(200) ? 1 : 0));
    switch (type) {
        case 2:
        case 5:
            RandomPlace(TPlace::Commercial);
            break;
        case 3:
        case 7:
        case 9:
        case 10:
        case 11:
            RandomPlace(Chance(500) ? TPlace::Residence : TPlace::Open);
            break;
        case 4:
            RandomPlace(Chance(500) ? TPlace::Commercial : TPlace::Public);
            break;
        default:
            RandomPlace(Chance(600) ? TPlace::Residence : TPlace::Commercial);
            break;
    }
    // Retail theft is cleared at 700 per mille; every other larceny at 120.
    Clearance(type == 2 ? 700 : 120);
}

void TOffenseBuilder::VehicleTheft() {
    // Index 8 lists no vehicle at all, while 4 and 5 list two or three.
    const int set = Vary({450, 150, 80, 40, 40, 10, 20, 40, 20, 40, 30, 30});
    const int recovery = Vary({550, 150, 60, 30, 30, 30, 40, 30, 30}, 1);
    const bool attempted = Vary({95, 5}, 13) == 1;

    std::vector<const TVehicleKind*> kinds;
    switch (set) {
        case 0:
            kinds = {&kAuto};
            break;
        case 1:
            kinds = {&kPickup};
            break;
        case 2:
            kinds = {&kMotorcycle};
            break;
        case 3:
            kinds = {&kAtv};
            break;
        case 4:
            kinds = {&kAuto, &kAuto};
            break;
        case 5:
            kinds = {&kAuto, &kAuto, &kPickup};
            break;
        case 6:
            kinds = {&kFarmEquipment};  // no Florida vehicle type
            break;
        case 7:
            kinds = {&kTrailer};  // not a motor vehicle
            break;
        case 8:
            break;  // no vehicle listed
        case 9:
            kinds = {&kBusVan};
            break;
        case 10:
            kinds = {&kGolfCart};
            break;
        default:
            kinds = {Chance(500) ? &kMoped : &kWatercraft};
            break;
    }
    Describe(attempted ? "ATTEMPTED MOTOR VEHICLE THEFT" : "GRAND THEFT MOTOR VEHICLE");
    Charge(UT::kVehicleTheft, "812.014(2)(C)6", attempted ? "A" : CommittedGoc());
    if (Chance(100)) Charge(UT::kAllOtherLarceny, "812.014(2)(C)1", CommittedGoc());
    for (size_t i = 0; i < kinds.size(); ++i) {
        const TVehicleKind& k = *kinds[i];
        const int value = VehicleValue(k);
        // Recovery is 40 to 100 percent in whole dollars. For example, 9000 with a draw of 60
        // gives 5400.
        const int back = value * FR.Between(40, 100) / 100;
        // Only the first vehicle follows the recovery variant. Later ones are stolen at 700 per
        // mille, or else recovered with code 1.
        switch (i == 0 ? recovery : (Chance(700) ? 0 : 1)) {
            case 0:
                Vehicle(k, value, "SV", nullptr);
                break;
            case 1:
                Vehicle(k, value, "V*", "1", back);
                break;
            case 2:
                Vehicle(k, value, "V*", "2", back);
                break;
            case 3:
                Vehicle(k, value, "V*", "3", back);
                break;
            case 4:
                Vehicle(k, value, "RV", "3", back);
                break;
            case 5:
                Vehicle(k, value, "V*", "X", back);
                break;
            case 6:
                Vehicle(k, value, "V*", "1", 0);
                break;
            case 7:
                Vehicle(k, value, "V*", nullptr, back);
                break;
            default:
                Vehicle(k, value, "V*", "2", QVariant());
                break;
        }
    }
    if (Chance(300)) Loot(kVehicleContents, 1);
    Victims(1, false);
    Bystanders(Chance(200) ? 1 : 0);
    switch (FR.Weighted({45, 30, 15, 10})) {
        case 0:
            RandomPlace(TPlace::Residence);
            break;
        case 1:
            RandomPlace(TPlace::Commercial);
            break;
        case 2:
            RandomPlace(TPlace::Highway);
            break;
        default:
            RandomPlace(TPlace::Open);
            break;
    }
    RandomLighting(true);
    Clearance(120);
}

void TOffenseBuilder::Arson() {
    // Places of the arson lines 100 to 1000, then values no line takes.
    static const char* const places[] = {
        "26001", "26009", "26012", "26002", "26005", "26008", "4029", "4025", "4001",
        "4006",  "4016",  "4027",  "4007",  "4019",  "4024",  "4014", "4028", "27001",
        "27004", "28010", "26013", "28003", "28012", "4009",  "ABC"};
    // 25 weights for the 25 places, in the same order.
    const int place = Vary({200, 20, 10, 60, 20,  20, 20, 10, 30, 20, 20, 10, 20,
                            10,  10, 20, 20, 150, 30, 20, 20, 30, 20, 10, 5});
    static const char* const statuses[] = {"7001", "7002", "7003", nullptr, "OCC"};
    const int status = Vary({60, 25, 5, 5, 5});
    // Damage variants: 0 is 1 to 3 items with code D, 1 is one or two items with code B, 2 is a
    // damaged car, 3 is an item and a pickup, and 4 is nothing.
    const int damage = Vary({35, 25, 20, 10, 10});
    static const int counts[] = {1, 2, 3};
    const int count = counts[Vary({85, 10, 5})];
    const bool attempted = Vary({85, 15}, 3) == 1;

    const QString p = QString::fromLatin1(places[place]);
    // ABC parses to 0 and goes to PlaceText.
    if (p.toInt() > 0)
        Place(p.toInt());
    else
        PlaceText(places[place]);
    Status(statuses[status]);
    Describe(attempted ? "ATTEMPTED ARSON" : "ARSON");
    Charge(UT::kArson, Chance(700) ? "806.01(1)(A)" : "806.01(2)", attempted ? "A" : CommittedGoc(),
           count);
    if (Chance(60)) Charge(UT::kBurglary, "810.02(3)(B)", CommittedGoc());
    switch (damage) {
        case 0:
            Damage(FR.Between(1, 3), "D");
            break;
        case 1:
            Damage(FR.Between(1, 2), "B");
            break;
        case 2:
            Vehicle(kAuto, VehicleValue(kAuto), "DV", nullptr);
            break;
        case 3:
            Damage(1, "B");
            Vehicle(kPickup, VehicleValue(kPickup), "DV", nullptr);
            break;
        default:
            break;  // no damaged property listed
    }
    // Residential codes start with 26, so they get person victims. Every other place, including
    // ABC, gets a business victim.
    if (p.startsWith(u"26"))
        Victims(FR.Between(1, 2), false);
    else
        BusinessVictim();
    Bystanders(Chance(300) ? 1 : 0);
    RandomLighting(true);
    Clearance(150);
}

void TOffenseBuilder::SimpleAssault() {
    static const char* const statutes[] = {"784.03(1)(A)1", "784.011(1)", "784.048(2)",
                                           "784.0485(1)",   "784.048(2)", "784.03(1)(A)2"};
    const int statute = Vary({55, 30, 5, 2, 3, 5});
    static const int weapons[] = {3, 1, 4, 2, 0};
    const int weapon = weapons[Vary({85, 4, 6, 3, 2})];
    static const int victimCounts[] = {1, 2, 0};
    const int victims = victimCounts[Vary({90, 6, 4})];
    const bool dv = Vary({55, 45}, 6) == 1;
    // Only index 4 is charged as simple stalking. Indexes 2 and 3 are described as stalking but
    // charged as simple assault.
    const bool stalking = statute >= 2 && statute <= 4;
    Describe(stalking ? "STALKING" : (statute == 1 ? "ASSAULT" : "BATTERY"));
    Charge(statute == 4 ? UT::kSimpleStalking : UT::kSimpleAssault, statutes[statute],
           CommittedGoc(), 1, dv);
    if (Chance(80)) Charge(UT::kDisorderlyConduct, "877.03", CommittedGoc());
    Victims(victims, dv);
    Bystanders(FR.Between(0, 2));
    Weapon(weapon);
    // Domestic batteries always happen at a residence.
    RandomPlace(dv ? TPlace::Residence : (Chance(500) ? TPlace::Commercial : TPlace::Open));
    Clearance(450);
}

void TOffenseBuilder::Intimidation() {
    static const char* const statutes[] = {"836.10(1)", "836.10", "790.163(1)"};
    const int statute = Vary({60, 30, 10});
    const bool dv = Vary({60, 40}, 3) == 1;
    const bool hc = Vary({95, 5}) == 1;
    Describe(hc ? "WRITTEN THREATS - BIAS MOTIVATED" : "WRITTEN THREATS TO KILL OR INJURE");
    Charge(UT::kIntimidation, statutes[statute], CommittedGoc(), 1, dv, hc);
    Victims(Chance(970) ? 1 : 0, dv);
    Bystanders(1);
    // Index 4 sets none of the four weapon flags.
    Weapon(4);
    RandomPlace(Chance(600) ? TPlace::Residence : TPlace::Commercial);
    Clearance(300);
}

void TOffenseBuilder::DomesticViolence() {
    struct TDvCharge {
        int UcrType;
        const char* Fsn;
        const char* Desc;
    };
    static const TDvCharge charges[] = {
        {UT::kMurder, "782.04(2)", "HOMICIDE - DOMESTIC"},
        {UT::kNegligentManslaughter, "782.07(1)", "MANSLAUGHTER - DOMESTIC"},
        {UT::kForcibleRape, "794.011(5)(B)", "SEXUAL BATTERY - DOMESTIC"},
        {UT::kForcibleSodomy, "794.011(5)(B)", "SEXUAL BATTERY - DOMESTIC"},
        {UT::kForcibleFondling, "800.04(5)(C)2", "LEWD MOLESTATION - DOMESTIC"},
        {UT::kAggravatedAssault, "784.021(1)(A)", "AGGRAVATED ASSAULT - DOMESTIC"},
        {UT::kSimpleAssault, "784.03(1)(A)1", "BATTERY - DOMESTIC"},
        {UT::kIntimidation, "836.10(1)", "THREATS - DOMESTIC"},
        {UT::kSimpleAssault, "784.048(2)", "STALKING - DOMESTIC"},
        {UT::kAggravatedAssault, "784.048(3)", "AGGRAVATED STALKING - DOMESTIC"}};
    // Battery at 60 of the 100 weight is the most common domestic charge.
    const TDvCharge& c = charges[Vary({2, 1, 3, 1, 2, 20, 60, 6, 3, 2})];
    // Relationships: every code of the domestic-violence columns, then an
    // unmapped one, one that is no number and none.
    int weights[std::size(kDomesticRelations) + 3];
    // Each of the 35 domestic codes weighs 10, for 350 in all. The unmapped 13 weighs 8, and XX
    // and "none" weigh 1 each, for 360 in total.
    for (int& w : weights) w = 10;
    weights[std::size(kDomesticRelations)] = 8;
    weights[std::size(kDomesticRelations) + 1] = 1;
    weights[std::size(kDomesticRelations) + 2] = 1;
    int relation = 0;
    if (FC.IsCoverage()) {
        // For a coverage case the variant steps through the 38 slots in order.
        relation = FV % static_cast<int>(std::size(weights));
    } else {
        relation = FR.Weighted(weights, static_cast<int>(std::size(weights)));
    }
    // Slot 37 falls through every branch and leaves rel null.
    QVariant rel;
    if (relation < static_cast<int>(std::size(kDomesticRelations)))
        rel = QString::number(kDomesticRelations[relation]);
    else if (relation == static_cast<int>(std::size(kDomesticRelations)))
        rel = QStringLiteral("13");
    else if (relation == static_cast<int>(std::size(kDomesticRelations)) + 1)
        rel = QStringLiteral("XX");
    // Variant 0 is one victim, 1 adds a second domestic victim, 2 adds a victim with relation 13,
    // and 3 writes no victim.
    const int victims = Vary({80, 10, 6, 4}, 38);

    Describe(c.Desc);
    Charge(c.UcrType, c.Fsn, CommittedGoc(), 1, true);
    if (victims < 3) Victim(rel);
    if (victims == 1) DomesticVictim();
    if (victims == 2) Victim(QStringLiteral("13"));
    Bystanders(1);
    // Murder always uses a firearm and threats no weapon; the other charges draw a weapon.
    Weapon(c.UcrType == UT::kMurder
               ? 0
               : (c.UcrType == UT::kIntimidation ? 4 : Vary({7, 10, 10, 70, 3}, 2)));
    RandomPlace(TPlace::Residence);
    RandomLighting(true);
    Clearance(500);
}

void TOffenseBuilder::Kidnapping() {
    const bool withAssault = Vary({60, 40}) == 1;
    Describe("KIDNAPPING");
    Charge(UT::kKidnapping, "787.01(1)(A)", CommittedGoc());
    if (withAssault) Charge(UT::kAggravatedAssault, "784.021(1)(A)", CommittedGoc());
    // The victim's relation is domestic at 300 per mille, although the charge is never marked DV.
    Victims(1, Chance(300));
    Bystanders(1);
    Weapon(Chance(500) ? 0 : 3);
    RandomPlace(TPlace::Residence);
    Clearance(500);
}

void TOffenseBuilder::PartTwo() {
    struct TPartTwo {
        int UcrType;
        const char* Fsn;
        const char* Desc;
        int Weight;
        char Property;  // 'D' damaged, 'E' evidence, 'R' recovered, 'S' stolen, 0 none
    };
    static const TPartTwo offenses[] = {
        {UT::kDrugSale, "893.13(1)(A)1", "SALE OF CONTROLLED SUBSTANCE", 30, 'E'},
        {UT::kDrugPossession, "893.13(6)(A)", "POSSESSION OF CONTROLLED SUBSTANCE", 120, 'E'},
        {UT::kDrugEquipment, "893.147(1)", "POSSESSION OF PARAPHERNALIA", 50, 'E'},
        {UT::kBribery, "838.015(1)", "BRIBERY", 2, 0},
        {UT::kForgery, "831.01", "FORGERY", 20, 0},
        {UT::kFalsePretenses, "817.034(4)(A)3", "SCHEME TO DEFRAUD", 40, 'S'},
        {UT::kCreditCardFraud, "817.61", "FRAUDULENT USE OF CREDIT CARD", 40, 'S'},
        {UT::kImpersonation, "817.568(2)(A)", "IDENTITY THEFT", 30, 0},
        {UT::kWelfareFraud, "414.39(1)", "PUBLIC ASSISTANCE FRAUD", 3, 0},
        {UT::kWireFraud, "817.034(4)(A)1", "COMMUNICATIONS FRAUD", 8, 'S'},
        {UT::kEmbezzlement, "812.014(2)(C)1", "EMBEZZLEMENT", 10, 'S'},
        {UT::kExtortion, "836.05", "EXTORTION", 3, 0},
        {UT::kStolenProperty, "812.019(1)", "DEALING IN STOLEN PROPERTY", 20, 'R'},
        {UT::kIncest, "826.04", "INCEST", 1, 0},
        {UT::kStatutoryRape, "794.05(1)", "UNLAWFUL SEXUAL ACTIVITY WITH MINOR", 4, 0},
        {UT::kPornography, "847.0135(2)", "COMPUTER PORNOGRAPHY", 4, 'E'},
        {UT::kVandalism, "806.13(1)(B)2", "CRIMINAL MISCHIEF", 200, 'D'},
        {UT::kWeaponLaw, "790.01(2)", "CARRYING CONCEALED FIREARM", 40, 'E'},
        {UT::kBetting, "849.08", "GAMBLING", 3, 'E'},
        {UT::kProstitution, "796.07(2)(E)", "PROSTITUTION", 10, 0},
        {UT::kDui, "316.193(1)", "DRIVING UNDER THE INFLUENCE", 80, 0},
        {UT::kAllOther, "843.02", "RESISTING OFFICER WITHOUT VIOLENCE", 60, 0},
        {UT::kTrespass, "810.09(1)(A)1", "TRESPASS ON PROPERTY", 120, 0},
        {UT::kDisorderlyConduct, "877.03", "DISORDERLY CONDUCT", 60, 0},
        {UT::kLiquorLaw, "562.111(1)", "POSSESSION OF ALCOHOL UNDER 21", 30, 'E'},
    };
    // The weights come from the table itself, so adding a row also adds its weight.
    int weights[std::size(offenses)];
    for (size_t i = 0; i < std::size(offenses); ++i) weights[i] = offenses[i].Weight;
    // A coverage case takes the variant modulo the 25 rows.
    const int which = FC.IsCoverage() ? FV % static_cast<int>(std::size(offenses))
                                      : FR.Weighted(weights, static_cast<int>(std::size(offenses)));
    const TPartTwo& p = offenses[which];
    // Only criminal mischief can carry the hate-crime mark, at 30 per mille.
    const bool hc = p.UcrType == UT::kVandalism && Chance(30);
    Describe(p.Desc);
    Charge(p.UcrType, p.Fsn, CommittedGoc(), 1, false, hc);
    if (Chance(150)) Charge(UT::kAllOther, "843.02", CommittedGoc());
    switch (p.Property) {
        case 'D':
            Damage(FR.Between(1, 2), "D");
            break;
        case 'E':
            Item(p.UcrType == UT::kWeaponLaw ? PT::kHandgun : PT::kDrugs, Money(Price(5, 400)),
                 "E");
            break;
        case 'R':
            // The recovery value is drawn separately from the item's value, from the same range.
            Item(PT::kJewelry, Money(Price(50, 2000)), "R", Money(Price(50, 2000)));
            break;
        case 'S':
            Stolen(p.UcrType == UT::kCreditCardFraud ? PT::kCreditCard : PT::kCurrency,
                   Price(100, 9000));
            break;
        default:
            break;
    }
    // Only damaged or stolen property brings a victim, either a person or a business at 500 per
    // mille each.
    if (p.Property == 'D' || p.Property == 'S') {
        if (Chance(500))
            Victims(1, false);
        else
            BusinessVictim();
    }
    Bystanders(FR.Between(0, 2));
    RandomPlace(Chance(400) ? TPlace::Highway
                            : (Chance(500) ? TPlace::Residence : TPlace::Commercial));
    // Offenses with evidence, and DUI, are cleared at 950 per mille; the rest at 250.
    Clearance(p.Property == 'E' || p.UcrType == UT::kDui ? 950 : 250);
}

void TOffenseBuilder::NoUcrCode() {
    Describe("INFORMATION REPORT");
    switch (Vary({30, 30, 15, 15, 10})) {
        case 0:
            // The int 0 converts to a QVariant holding 0, which is distinct from the null UCR type
            // written in case 3.
            ChargeValues(0, QStringLiteral("316.1935(1)"), {}, false, false);
            break;
        case 1:
            Charge(UT::kNotReportable, "856.011(1)");
            break;
        case 2:
            Charge(UT::kNonCriminal, "394.463(1)");
            break;
        case 3:
            ChargeValues({}, QStringLiteral("316.061(1)"), {}, false, false);
            break;
        default:
            ChargeValues(0, QStringLiteral("322.34(2)"), {}, false, false);
            Charge(UT::kNotReportable, "316.1935(1)");
            break;
    }
    Bystanders(1);
    RandomPlace(TPlace::Highway);
    // These reports are never cleared.
    NotCleared();
}

void TOffenseBuilder::LocalOrdinance() {
    Describe("CITY ORDINANCE VIOLATION");
    switch (Vary({50, 40, 10})) {
        case 0:
            // These charges carry a UCR type but a null FSN.
            ChargeValues(UT::kNotReportable, {}, {}, false, false);
            break;
        case 1:
            ChargeValues(UT::kAllOther, {}, {}, false, false);
            break;
        default:
            break;  // no charge at all
    }
    Bystanders(1);
    RandomPlace(TPlace::Commercial);
    NotCleared();
}

// Offenses for the rules' own edge cases, one per variant.
void TOffenseBuilder::EdgeCase() {
    TDemoOffenseRow& o = FO.Offense;
    // A coverage case takes the variant modulo 41, so variants 0 to 40 reach each case once; a
    // random draw may pick any case.
    const int edge = FC.IsCoverage() ? FV % kEdgeCases : static_cast<int>(FR.Below(kEdgeCases));
    // Always marks the offense cleared, unlike a direct SetClearance with cleared set to false.
    auto cleared = [this](const char* type, const char* aj, int n) { SetClearance(type, aj, n); };
    switch (edge) {
        case 0:  // rape marked DV wins over an aggravated assault that is not
            Describe("SEXUAL BATTERY AND AGGRAVATED ASSAULT");
            Charge(UT::kForcibleRape, "794.011(5)(B)", nullptr, 1, true);
            Charge(UT::kAggravatedAssault, "784.021(1)(A)", nullptr, 1, false);
            Victim(QStringLiteral("1"));
            Weapon(1);
            break;
        case 1:  // attempted murder counts as 400, a committed rape wins
            Describe("ATTEMPTED MURDER AND SEXUAL BATTERY");
            Charge(UT::kMurder, "782.04(1)(A)1", "A");
            Charge(UT::kForcibleRape, "794.011(5)(B)");
            Victims(1, false);
            Weapon(0);
            break;
        case 2:  // tie of equal codes: the last row's DV mark decides (not DV)
            Describe("BATTERY - TWO COUNTS");
            Charge(UT::kSimpleAssault, "784.03(1)(A)1", nullptr, 1, true);
            Charge(UT::kSimpleAssault, "784.03(1)(A)1", nullptr, 1, false);
            Victim(QStringLiteral("2"));
            Weapon(3);
            break;
        case 3:  // the same in the other order (DV)
            Describe("BATTERY - TWO COUNTS");
            Charge(UT::kSimpleAssault, "784.03(1)(A)1", nullptr, 1, false);
            Charge(UT::kSimpleAssault, "784.03(1)(A)1", nullptr, 1, true);
            Victim(QStringLiteral("2"));
            Weapon(3);
            break;
        case 4:  // only arson: two charges of 1 and 2 counts, the second attempted
            Describe("ARSON - TWO FIRES");
            Place(26001);
            Status("7001");
            Charge(UT::kArson, "806.01(1)(A)", nullptr, 1);
            Charge(UT::kArson, "806.01(1)(A)", "A", 2);
            Damage(1, "B");
            Victims(1, false);
            break;
        case 5:  // burglary with arson
            Describe("BURGLARY AND ARSON OF DWELLING");
            Place(26002);
            o.LocationCategory = Text("3001");
            Status("7001");
            Lighting("5004");
            o.EntryM04 = Flag(true);
            o.OcNoPrim = 1;
            Charge(UT::kBurglary, "810.02(3)(B)");
            Charge(UT::kArson, "806.01(1)(A)");
            Loot(kResidentialLoot, 1);
            Damage(1, "B");
            Victims(1, false);
            break;
        case 6:  // hate-crime mark on the first charge only: not marked
            Describe("BATTERY AND CRIMINAL MISCHIEF");
            Charge(UT::kSimpleAssault, "784.03(1)(A)1", nullptr, 1, false, true);
            Charge(UT::kVandalism, "806.13(1)(B)1", nullptr, 1, false, false);
            Victims(1, false);
            Weapon(3);
            Damage(1, "D");
            break;
        case 7:  // hate-crime mark on the last charge
            Describe("BATTERY AND CRIMINAL MISCHIEF - BIAS");
            Charge(UT::kSimpleAssault, "784.03(1)(A)1", nullptr, 1, false, false);
            Charge(UT::kVandalism, "806.13(1)(B)1", nullptr, 1, false, true);
            Victims(1, false);
            Weapon(3);
            Damage(1, "D");
            break;
        case 8:  // hate crime on an offense no line counts
            Describe("CRIMINAL MISCHIEF - BIAS");
            Charge(UT::kVandalism, "806.13(1)(B)2", nullptr, 1, false, true);
            Damage(2, "D");
            BusinessVictim();
            break;
        case 9:  // robbery wins over aggravated assault
            Describe("ROBBERY WITH FIREARM");
            Place(4001);
            Charge(UT::kAggravatedAssault, "784.021(1)(A)");
            Charge(UT::kRobbery, "812.13(2)(A)");
            BusinessVictim();
            Weapon(0);
            Stolen(PT::kCurrency, 640);
            break;
        case 10:  // threat not marked DV, cleared by arrest
            Describe("WRITTEN THREATS");
            Charge(UT::kIntimidation, "836.10(1)", nullptr, 1, false);
            Victims(1, false);
            cleared("9001", "A", 1);
            break;
        case 11:  // DV aggravated assault without victims
            Describe("AGGRAVATED ASSAULT - DOMESTIC");
            Charge(UT::kAggravatedAssault, "784.021(1)(A)", nullptr, 1, true);
            Weapon(1);
            break;
        case 12:  // DV burglary without victims: one message for three lines
            Describe("BURGLARY - DOMESTIC");
            Place(26001);
            o.LocationCategory = Text("3001");
            Lighting("5001");
            o.EntryM04 = Flag(true);
            o.OcNoPrim = 1;
            Charge(UT::kBurglary, "810.02(3)(B)", nullptr, 1, true);
            Stolen(PT::kTelevision, 400);
            break;
        case 13:  // murder of two victims with a firearm
            Describe("HOMICIDE - DOUBLE");
            Charge(UT::kMurder, "782.04(1)(A)1");
            Victims(2, false);
            Weapon(0);
            break;
        case 14:  // a stolen car on a burglary report
            Describe("BURGLARY OF DWELLING - VEHICLE TAKEN");
            Place(26001);
            o.LocationCategory = Text("3001");
            Lighting("5004");
            o.EntryM02 = Flag(true);
            o.OcNoPrim = 1;
            Charge(UT::kBurglary, "810.02(3)(B)");
            Vehicle(kAuto, 8500, "SV", nullptr);
            Stolen(PT::kJewelry, 900);
            Victims(1, false);
            break;
        case 15:  // larceny of 49.50, 0.40 and 0.60 dollars: 52
            Describe("PETIT THEFT");
            Charge(UT::kAllOtherLarceny, "812.014(3)(A)");
            // Item is used rather than Stolen, so the amounts stay exact and no recovery is added.
            Item(PT::kMiscellaneous, 49.50, "S");
            Item(PT::kMiscellaneous, 0.40, "S");
            Item(PT::kMiscellaneous, 0.60, "S");
            Victims(1, false);
            break;
        case 16:  // attempted shoplifting with a listed value
            Describe("ATTEMPTED RETAIL THEFT");
            Charge(UT::kShoplifting, "812.015(2)", "A");
            Item(PT::kClothing, 120.0, "S");
            BusinessVictim();
            break;
        case 17:  // DV aggravated assault on a wife and a son
            Describe("AGGRAVATED ASSAULT - DOMESTIC");
            Charge(UT::kAggravatedAssault, "784.021(1)(A)", nullptr, 1, true);
            Victim(QStringLiteral("1"));
            Victim(QStringLiteral("6"));
            Weapon(1);
            break;
        case 18:  // DV offense whose only victim has an unmapped relationship
            Describe("BATTERY - DOMESTIC");
            Charge(UT::kSimpleAssault, "784.03(1)(A)1", nullptr, 1, true);
            Victim(QStringLiteral("13"));
            Weapon(3);
            break;
        case 19:  // DV arrest for a victim of relationship 1049
            Describe("AGGRAVATED BATTERY - DOMESTIC");
            Charge(UT::kAggravatedAssault, "784.045(1)(A)1", nullptr, 1, true);
            Victim(QStringLiteral("1049"));
            Weapon(2);
            cleared("9001", "A", 1);
            break;
        case 20:  // two cars and a radio
            Describe("GRAND THEFT MOTOR VEHICLE - TWO VEHICLES");
            Charge(UT::kVehicleTheft, "812.014(2)(C)6");
            Vehicle(kAuto, 5000, "SV", nullptr);
            Vehicle(kAuto, 7000, "SV", nullptr);
            Item(PT::kStereo, 300.0, "S");
            Victims(1, false);
            break;
        case 21:  // a car stolen elsewhere, recovered here
            Describe("RECOVERED STOLEN VEHICLE");
            Charge(UT::kVehicleTheft, "812.014(2)(C)6");
            Vehicle(kAuto, 9000, "V*", "3", 9000);
            break;
        case 22:  // a television of 350.50 and a bicycle of 0.25 dollars
            Describe("BURGLARY OF DWELLING");
            Place(26001);
            o.LocationCategory = Text("3001");
            Lighting("5001");
            o.EntryM04 = Flag(true);
            o.OcNoPrim = 1;
            Charge(UT::kBurglary, "810.02(3)(B)");
            Item(PT::kTelevision, 350.50, "S");
            Item(PT::kBicycle, 0.25, "S");
            Victims(1, false);
            break;
        case 23:  // recovered without a value; stolen with a recovery value
            Describe("BURGLARY OF STRUCTURE");
            Place(4017);
            o.LocationCategory = Text("3002");
            Lighting("5004");
            o.EntryM04 = Flag(true);
            o.OcNoPrim = 1;
            Charge(UT::kBurglary, "810.02(4)(B)");
            Item(PT::kTools, 800.0, "*", QVariant());
            Item(PT::kComputer, 1200.0, "S", 600.0);
            BusinessVictim();
            break;
        case 24:  // robbery at a bank, two adults arrested
            Describe("ROBBERY - BANK");
            Place(4008);
            Charge(UT::kRobbery, "812.13(2)(A)");
            BusinessVictim();
            Weapon(0);
            Stolen(PT::kCurrency, 500);
            cleared("9001", "A", 2);
            break;
        case 25:  // a clear date but not marked cleared
            Describe("AGGRAVATED ASSAULT");
            Charge(UT::kAggravatedAssault, "784.021(1)(A)");
            Victims(1, false);
            Weapon(2);
            // Called directly rather than through cleared, so that the cleared flag can be false.
            SetClearance("9001", "A", 1, false);
            break;
        case 26:  // arson of 2 counts at 4001, inhabited, a burned car of 4000
            Describe("ARSON - CONVENIENCE STORE");
            Place(4001);
            Status("7001");
            Charge(UT::kArson, "806.01(1)(A)", nullptr, 2);
            Vehicle(kAuto, 4000, "DV", nullptr);
            BusinessVictim();
            break;
        case 27:  // arson at a place no line takes, cleared
            Describe("ARSON");
            Place(4009);
            Status("7001");
            Charge(UT::kArson, "806.01(1)(A)");
            Damage(1, "B");
            BusinessVictim();
            cleared("9001", "A", 1);
            break;
        case 28:  // cleared arson of 3 counts by a juvenile
            Describe("ARSON - JUVENILE");
            Place(26009);
            Status("7002");
            Charge(UT::kArson, "806.01(2)", nullptr, 3);
            Damage(1, "D");
            Victims(1, false);
            cleared("9001", "J", 1);
            break;
        case 29:  // robbery at a residence code inside 26000 to 26999
            Describe("HOME INVASION ROBBERY");
            Place(26500);
            Charge(UT::kRobbery, "812.135(2)(A)");
            Victims(1, false);
            Weapon(0);
            Stolen(PT::kJewelry, 1500);
            break;
        case 30:  // all other larceny with a bicycle and an auto part: 650
            Describe("GRAND THEFT");
            Charge(UT::kAllOtherLarceny, "812.014(2)(C)1");
            Item(PT::kBicycle, 450.0, "S");
            Item(PT::kAutoParts, 300.0, "S");
            Victims(1, false);
            break;
        case 31:  // every charge of UCR type 0
            Describe("SUSPICIOUS INCIDENT");
            ChargeValues(0, QStringLiteral("316.1935(1)"), {}, false, false);
            ChargeValues(0, QStringLiteral("322.03(1)"), {}, false, false);
            break;
        case 32:  // a car recovered elsewhere with 6000 dollars recovered
            Describe("GRAND THEFT MOTOR VEHICLE");
            Charge(UT::kVehicleTheft, "812.014(2)(C)6");
            Vehicle(kAuto, 9000, "V*", "2", 6000);
            Victims(1, false);
            break;
        case 33:  // DV aggravated assault cleared, a spouse and a stranger
            Describe("AGGRAVATED ASSAULT - DOMESTIC");
            Charge(UT::kAggravatedAssault, "784.021(1)(A)", nullptr, 1, true);
            Victim(QStringLiteral("1"));
            Victim(QStringLiteral("13"));
            Weapon(0);
            cleared("9001", "A", 1);
            break;
        case 34:  // theft of two cars cleared with one clearance
            Describe("GRAND THEFT MOTOR VEHICLE - TWO VEHICLES");
            Charge(UT::kVehicleTheft, "812.014(2)(C)6");
            Vehicle(kAuto, 6000, "SV", nullptr);
            Vehicle(kAuto, 11000, "SV", nullptr);
            Victims(1, false);
            cleared("9001", "A", 1);
            break;
        case 35:  // burglary of 3 premises, forced, residence, daylight
            Describe("BURGLARY OF DWELLINGS - THREE UNITS");
            Place(26002);
            o.LocationCategory = Text("3001");
            Lighting("5001");
            o.EntryM04 = Flag(true);
            o.OcNoPrim = 3;
            Charge(UT::kBurglary, "810.02(3)(B)");
            Stolen(PT::kTelevision, 700);
            Stolen(PT::kJewelry, 1300);
            Victims(3, false);
            break;
        case 36:  // attempted robbery with stolen property, one item unmapped
            Describe("ATTEMPTED ROBBERY");
            Place(4005);
            Charge(UT::kRobbery, "812.13(2)(C)", "A");
            Item(PT::kCurrency, 200.0, "S");
            Item(PT::kCreditCard, 0.0, "S");
            BusinessVictim();
            Weapon(1);
            break;
        case 37:  // arson of a structure neither inhabited nor abandoned
            Describe("ARSON");
            Place(4016);
            Status("7003");
            Charge(UT::kArson, "806.01(1)(A)");
            Damage(1, "B");
            BusinessVictim();
            break;
        case 38:  // arson without damaged property
            Describe("ARSON");
            Place(26005);
            Status("7001");
            Charge(UT::kArson, "806.01(1)(A)");
            Victims(1, false);
            break;
        case 39:  // theft of livestock
            Describe("GRAND THEFT - LIVESTOCK");
            Charge(UT::kAllOtherLarceny, "812.014(2)(C)4");
            Stolen(PT::kLivestock, 1800);
            Victims(1, false);
            RandomPlace(TPlace::Open);
            break;
        default:  // robbery at a place no robbery line takes
            Describe("ROBBERY");
            Place(4009);
            Charge(UT::kRobbery, "812.13(2)(C)");
            Victims(1, false);
            Weapon(3);
            Stolen(PT::kCurrency, 60);
            break;
    }
    // Cases that set no place get a residence, and those without lighting get a daytime time.
    // Cases that set no clearance get the uncleared forms from NotCleared.
    if (o.LocationType.isNull()) RandomPlace(TPlace::Residence);
    if (o.RepTime.isEmpty()) RandomLighting(false);
    if (o.ClearDate.isNull() && o.ClearanceType.isNull()) NotCleared();
}

}  // namespace

namespace DemoOffenseScenarios {

// The coverage count as DemoCommon computes it from kKinds.
int CoverageCount() { return DemoCommon::CoverageCount(kKinds); }

TDemoOffense Build(TDemoRandom& random, const TDemoOffenseContext& context, int coverageCase) {
    // For a negative case, only the variant from CoverageVariant is kept, and the kind is redrawn
    // below by weight.
    auto [kind, variant] = DemoCommon::CoverageVariant(kKinds, coverageCase, TKind::PartTwo);
    if (coverageCase < 0) {
        int weights[std::size(kKinds)];
        for (size_t i = 0; i < std::size(kKinds); ++i) weights[i] = kKinds[i].Weight;
        kind = kKinds[random.Weighted(weights, static_cast<int>(std::size(kKinds)))].Kind;
    }
    // The constructor already draws geography, so it uses random values before the kind method
    // runs.
    TOffenseBuilder builder(random, context, variant);
    builder.Build(kind);
    return builder.Take();
}

}  // namespace DemoOffenseScenarios
