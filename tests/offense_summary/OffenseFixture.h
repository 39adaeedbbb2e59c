// Small offense records for counting tests, written into a test
// installation, and the stored lines and messages of the reports run over
// them.
#pragma once

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <vector>

#include "offense_summary/OffenseSubmissionRun.h"

class TTestInstallation;
class TdtmUCR;

// Local property types of the seeded configuration (Florida line in brackets).
namespace PropertyTypes {
inline const QString Currency = QStringLiteral("2rKxfvSuhpYlto5HHsU32J");    // [1]
inline const QString Automobile = QStringLiteral("0{Q1olkE3BckjV9O0QtKgP");  // [5]
inline const QString Pickup = QStringLiteral("2JjL|96DWNSgF0zhrSJeav");      // [6]
inline const QString Television = QStringLiteral("3mLiJjKDKwtWu1NTwv2KmI");  // [10]
inline const QString Bicycle = QStringLiteral("1N5SWUukjbA64uqiGJfeqU");     // [15], bicycles
inline const QString AutoParts = QStringLiteral("3Qu1blazSvNqt04dciG2jC");   // [15], auto parts
// Added by the fixture, mapped to nothing; described "Widget".
inline const QString Unmapped = QStringLiteral("TESTUNMAPPEDPROPTYPE01");
}  // namespace PropertyTypes

// UCR types (charge UCRType) of the seeded configuration.
namespace UcrTypes {
constexpr int Murder = 570, Manslaughter = 571, Rape = 572, Robbery = 575, AggAssault = 577,
              Burglary = 578, Shoplifting = 581, AllOtherLarceny = 587, VehicleTheft = 588,
              Arson = 589, SimpleAssault = 590, Intimidation = 602, Drugs = 592;
}

struct TFixtureCharge {
    int UcrType = 0;
    QString Goc = QStringLiteral("C");
    QString Fsn = QStringLiteral("810.02");
    bool Dv = false;
    bool Hc = false;
    int Counts = 1;
};

struct TFixturePerson {
    QString Relation = QStringLiteral("13");
    QString Code = QStringLiteral("V");
    QString VicStat = QStringLiteral("1");
};

struct TFixtureItem {
    QString Code = {};
    double Value = 0;
    QString Type = {};
    double ValRecover = 0;
};

struct TFixtureVehicle {
    QString Code2 = {};
    int Value = 0;
    QString Type = {};
    QString RecvrdCode = {};
    double ValRecover = 0;
};

struct TFixtureOffense {
    QString OffenseNo = {};
    QDate RepDate = {};
    // Other Offense columns by name (LocationType, Weapon_01, ClearDate, ...).
    QVariantMap Columns = {};
    std::vector<TFixtureCharge> Charges = {};
    std::vector<TFixturePerson> Persons = {};
    std::vector<TFixtureItem> Items = {};
    std::vector<TFixtureVehicle> Vehicles = {};
    // The detail rows spell the offense number in lower case.
    bool DetailsInLowerCase = false;
};

// Writes Offense (and its detail rows, keys in the given order) into the
// installation's offense database.
void WriteFixtureOffense(TTestInstallation& site, const TFixtureOffense& offense);
// Adds the property type PropertyTypes::Unmapped.
void AddUnmappedPropertyType(TTestInstallation& site);

// Every count of a stored offense report, as "TABLE.code.Column" -> value
// (UCRVeh cells as "UCRVeh.0.Column"), zero counts left out.
std::map<QString, qint64> StoredCounts(TdtmUCR& ucr, const QString& reportNo);
// The stored messages of a report, sorted.
QStringList StoredMessages(TdtmUCR& ucr, const QString& reportNo);
// Rows of every UCR table holding ReportNo (all reports when empty).
int StoredRows(TdtmUCR& ucr, const QString& reportNo = {});

// A progress that shows nothing and cancels before row CancelAt, or at the
// first row of pass CancelInPass (1 to 4); 0: never.
class TQuietProgress : public IOffenseRunProgress {
public:
    explicit TQuietProgress(int cancelAt = 0, int cancelInPass = 0)
        : FCancelAt(cancelAt), FCancelInPass(cancelInPass) {}
    void BeginPass(const QString& caption, int maximum, bool show, TRunPass pass) override;
    void Step(const QString& panelText, int position) override;
    void SetPanelText(const QString& text) override { Panel = text; }
    bool CancelRequested() override {
        return (FCancelAt > 0 && Rows >= FCancelAt) ||
               (FCancelInPass > 0 && Captions.size() >= FCancelInPass);
    }

    QStringList Captions;
    // Each pass as "Number of Count", and the first 11 characters of each
    // new pass's panel texts ("Pass 3 of 4").
    QStringList Passes;
    QStringList PassTexts;
    QString Panel;
    int Rows = 0;
    bool Shown = false;

private:
    int FCancelAt;
    int FCancelInPass;
};
