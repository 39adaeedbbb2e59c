// Keys and codes of the configuration seed (schema/seed/cfg-ucrtypes.sql and
// schema/seed/arrest.sql) that the synthetic records refer to. They must
// name rows of those files.
#pragma once

namespace DemoSeed {

// CFG.CfgPropertyType.UniqueKey of the local property types. Farm
// equipment, credit cards, drugs, documents and pagers have no Florida UCR
// property type; license plates and auto parts map to the auto-parts type.
namespace PropertyType {
// Each key is a char array declared inline constexpr, so every translation unit that includes this
// header shares one object fixed at compile time. The text must equal the UniqueKey of a seed row
// character for character, letter case and the signs | and { included, or a property row written
// with it refers to no row of that table.
inline constexpr char kAutomobile[] = "0{Q1olkE3BckjV9O0QtKgP";
inline constexpr char kPickupTruck[] = "2JjL|96DWNSgF0zhrSJeav";
inline constexpr char kBusVan[] = "3FbAOJedPghg72WVpu|hLV";
inline constexpr char kMotorcycle[] = "1vIuT2vzYPuuNbtiufgjTd";
inline constexpr char kMoped[] = "27cdqhdcn4w5yghYKqFIFO";
inline constexpr char kAtv[] = "2pKR7W7Nbg6Akv5qIxvWP3";
inline constexpr char kGolfCart[] = "2fFuQqu9gPGQfuvoCnSJRT";
inline constexpr char kTrailer[] = "2wenJWuVpvMtJY4hr7Q|q1";
inline constexpr char kWatercraft[] = "1MXEdyPKslTTir3kznsyxB";
inline constexpr char kFarmEquipment[] = "2LYGAGk4zWj1Ijq27d3XRh";
inline constexpr char kLicensePlate[] = "0RlZksPJNbz3R{T5tNoEeS";
inline constexpr char kCurrency[] = "2rKxfvSuhpYlto5HHsU32J";
inline constexpr char kJewelry[] = "22V1V91l4osjaC52birIn3";
inline constexpr char kPreciousMetals[] = "0Gwjg0wIOTvx3Bvw3ux019";
inline constexpr char kClothing[] = "1|ZEiOdJ3U94xec7S9l5ZO";
inline constexpr char kOfficeEquipment[] = "33rFzHMuVwhrFjFPoFJQga";
inline constexpr char kComputer[] = "3E3H8mzymOapPvoqZTkXWu";
inline constexpr char kCellPhone[] = "3VH|DkjGpoSJxnk8lcWhSs";
inline constexpr char kTelevision[] = "3mLiJjKDKwtWu1NTwv2KmI";
inline constexpr char kStereo[] = "2|EPRtJ7at54l5WsWMO3pt";
inline constexpr char kCamera[] = "1sMR{jtoMcH4c2vro{L8k7";
inline constexpr char kHandgun[] = "0WMLOIMctgRWg11oVC4JCK";
inline constexpr char kLonggun[] = "0EvfjdzW3L1fLvu8e84GGw";
inline constexpr char kHouseholdGoods[] = "36jTQlF4w5jeFktkzP1uD6";
inline constexpr char kAppliance[] = "3FZ0GE9MkaCUMnTygQhy42";
inline constexpr char kConsumables[] = "3nCOzozcqFnQR5U0K9Q{T0";
inline constexpr char kAlcoholTobacco[] = "0Ps5ml{sGyevqmoB8q{XxS";
inline constexpr char kLivestock[] = "3GWolxZjmh2gYCT{X{SPTE";
inline constexpr char kBicycle[] = "1N5SWUukjbA64uqiGJfeqU";
inline constexpr char kAutoParts[] = "3Qu1blazSvNqt04dciG2jC";
inline constexpr char kTools[] = "15IHl9|xXKLwM|4fVgJc0G";
inline constexpr char kPurseWallet[] = "2KXAP71736zhoFu1VCpnmv";
inline constexpr char kMiscellaneous[] = "1FaMjWyZLpXvo{MQlcMlxr";
inline constexpr char kCreditCard[] = "0fVA7AOzKDx{bdxk2gJkoB";
inline constexpr char kDrugs[] = "31Bk85PT0e5nbMzpd4No|Z";
inline constexpr char kDocuments[] = "0K8SIl3bDxLad4YAEXj5aD";
// No code in this namespace depends on the order of the keys, which are sorted neither by key text
// nor by name, so a new key can go anywhere in it.
inline constexpr char kPager[] = "0gam6Do4VH20QUEuDBhwvy";
}  // namespace PropertyType

// CFG.CfgUcrNibrsChoices.CodeID of the Florida UCR types (a charge's
// UCRType), with their UCR offense code in the comment.
namespace UcrType {
// The CodeIDs run from 570 to 626 with no gap, one per line in declaration order, 57 in all. The
// trailing number is the UCR offense code of the type, not its CodeID, and as a comment it is
// never checked against the seed by the compiler.
inline constexpr int kMurder = 570;                 // 110
inline constexpr int kNegligentManslaughter = 571;  // 120
inline constexpr int kForcibleRape = 572;           // 210
inline constexpr int kForcibleSodomy = 573;         // 220
inline constexpr int kForcibleFondling = 574;       // 230
inline constexpr int kRobbery = 575;                // 300
// Lines follow CodeID, not UCR code: kidnapping at 576 carries code 800 between robbery (300) and
// aggravated assault (400), and intimidation (602, code 1700) comes before embezzlement (603, code
// 1500).
inline constexpr int kKidnapping = 576;             // 800
inline constexpr int kAggravatedAssault = 577;      // 400
inline constexpr int kBurglary = 578;               // 500
inline constexpr int kPocketPicking = 579;          // 610
inline constexpr int kPurseSnatching = 580;         // 620
inline constexpr int kShoplifting = 581;            // 630
inline constexpr int kTheftFromVehicle = 582;       // 640
inline constexpr int kVehicleParts = 583;           // 650
inline constexpr int kBicycleTheft = 584;           // 660
inline constexpr int kTheftFromBuilding = 585;      // 670
inline constexpr int kCoinMachine = 586;            // 680
inline constexpr int kAllOtherLarceny = 587;        // 690
inline constexpr int kVehicleTheft = 588;           // 700
inline constexpr int kArson = 589;                  // 900
inline constexpr int kSimpleAssault = 590;          // 1000
// Shares UCR code 220 with kForcibleSodomy. Other shared codes are 1120 (drug possession, drug
// equipment), 1800 (prostitution, promoting prostitution), 2200 (betting, gambling) and 2600
// (pornography, all other, trespass, disorderly conduct, family nonviolent). Only the UCRType
// tells these apart.
inline constexpr int kSexualAssaultObject = 591;    // 220
inline constexpr int kDrugSale = 592;               // 1110
inline constexpr int kDrugPossession = 593;         // 1120
inline constexpr int kDrugEquipment = 594;          // 1120
inline constexpr int kBribery = 595;                // 1200
inline constexpr int kForgery = 596;                // 1300
inline constexpr int kFalsePretenses = 597;         // 1410
inline constexpr int kCreditCardFraud = 598;        // 1420
inline constexpr int kImpersonation = 599;          // 1430
inline constexpr int kWelfareFraud = 600;           // 1440
inline constexpr int kWireFraud = 601;              // 1450
inline constexpr int kIntimidation = 602;           // 1700
inline constexpr int kEmbezzlement = 603;           // 1500
inline constexpr int kExtortion = 604;              // 1600
inline constexpr int kStolenProperty = 605;         // 2000
inline constexpr int kIncest = 606;                 // 1910
inline constexpr int kStatutoryRape = 607;          // 1920
inline constexpr int kPornography = 608;            // 2600
inline constexpr int kVandalism = 609;              // 2100
inline constexpr int kWeaponLaw = 610;              // 2300
inline constexpr int kBetting = 611;                // 2200
inline constexpr int kProstitution = 612;           // 1800
inline constexpr int kDui = 613;                    // 2400
inline constexpr int kAllOther = 614;               // 2600
inline constexpr int kTrespass = 615;               // 2600
inline constexpr int kDisorderlyConduct = 616;      // 2600
inline constexpr int kLiquorLaw = 617;              // 2500
// Four types carry a code next to a plain one: carjacking 310 beside robbery 300, aggravated
// stalking 410 beside aggravated assault 400, simple stalking 1001 beside simple assault 1000, and
// attempted rape 211 beside forcible rape 210.
inline constexpr int kCarjacking = 618;             // 310
inline constexpr int kAggravatedStalking = 619;     // 410
inline constexpr int kSimpleStalking = 620;         // 1001
inline constexpr int kAttemptedRape = 621;          // 211
// These are the only two types without a positive UCR code: kNotReportable has 0 and kNonCriminal
// has none. A charge can therefore name a UCR type row and still carry no offense code.
inline constexpr int kNotReportable = 622;          // 0
inline constexpr int kNonCriminal = 623;            // none (NULL)
inline constexpr int kFamilyNonviolent = 624;       // 2600
inline constexpr int kPromotingProstitution = 625;  // 1800
// As with every constant here, the value must be the CodeID the seed gives this type; if the seed
// were renumbered without changing these values, charges would point at other types.
inline constexpr int kGambling = 626;               // 2200
}  // namespace UcrType

}  // namespace DemoSeed
