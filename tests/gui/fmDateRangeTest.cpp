// The agency and date-range dialog on a demo installation: the agency list
// and its restore, the county in capitals, typed dates and the period's
// checks, choices kept between showings and the date-only prompt.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMetaObject>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

#include "data_access/QmMSAccess.h"
#include "data_access/QmSQLDatabase.h"
#include "gui/WhenModal.h"
#include "main_window/fmDateRange.h"
#include "master_config/dmMastCfg.h"
#include "support/TestInstallation.h"

namespace {

// Both names come from the demo installation's agency table, and they appear in the list after
// "All Agencies" in this order.
const QString kGpd = QStringLiteral("Greenfield Police Department");
const QString kHcso = QStringLiteral("Harbor County Sheriff's Office");

// The dialog reads its configuration through the global dtmMastCfg. SetUp therefore creates the
// module before the dialog. TearDown destroys the dialog first, then clears the global, then frees
// the module, so the dialog never outlives the module it uses.
class DateRangeDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite() { FInstall = new TTestInstallation(); }
    static void TearDownTestSuite() {
        delete FInstall;
        FInstall = nullptr;
    }

    void SetUp() override {
        FModule = std::make_unique<TdtmMastCfg>();
        dtmMastCfg = FModule.get();
        FDialog = std::make_unique<TfrmDateRange>();
    }
    void TearDown() override {
        FDialog.reset();
        dtmMastCfg = nullptr;
        FModule.reset();
    }

    // Collects the combo's item texts in index order, which is display order.
    static QStringList Items(const QComboBox* combo) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
        return items;
    }

    static TTestInstallation* FInstall;
    TRecordingMessages FMessages;
    std::unique_ptr<TdtmMastCfg> FModule;
    std::unique_ptr<TfrmDateRange> FDialog;
};

TTestInstallation* DateRangeDialog::FInstall = nullptr;

// The dialog's title is set when it is built, but the agency list is filled only when it is shown.
// The first showing selects "All Agencies", which has an empty abbreviation.
TEST_F(DateRangeDialog, FirstOpeningShowsAllAgencies) {
    EXPECT_EQ(FDialog->windowTitle(), u"Agency and Date Range");
    FDialog->show();
    EXPECT_TRUE(FMessages.Shown.empty()) << FMessages.Texts().join(u'|').toStdString();
    EXPECT_EQ(Items(FDialog->dlcAgency), QStringList({TfrmDateRange::AllAgencies(), kGpd, kHcso}));
    EXPECT_EQ(FDialog->AgencyName(), u"All Agencies");
    EXPECT_EQ(FDialog->AgencyAbbrev(), u"");
    EXPECT_EQ(FDialog->SavedAgency(), u"All Agencies");
    // The agency query is open only while the dialog is shown. reject() closes it again, as the
    // check after it confirms.
    EXPECT_TRUE(FDialog->qryCfgAgncy()->Active());
    EXPECT_EQ(FDialog->focusWidget(), FDialog->dlcAgency);
    FDialog->reject();
    EXPECT_FALSE(FDialog->qryCfgAgncy()->Active());
}

TEST_F(DateRangeDialog, ChosenAgencyGivesItsAbbreviationNameAndHint) {
    struct TCase {
        QString Name;
        QString Abbrev;
    };
    // The cases end on "All Agencies", so the last one also checks that its abbreviation goes back
    // to empty. The tooltip follows the chosen name.
    const TCase cases[] = {{kHcso, "HCSO"}, {kGpd, "GPD"}, {TfrmDateRange::AllAgencies(), ""}};
    FDialog->show();
    for (const TCase& c : cases) {
        FDialog->dlcAgency->setCurrentIndex(FDialog->dlcAgency->findText(c.Name));
        EXPECT_EQ(FDialog->AgencyName(), c.Name) << c.Name.toStdString();
        EXPECT_EQ(FDialog->AgencyAbbrev(), c.Abbrev) << c.Name.toStdString();
        EXPECT_EQ(FDialog->dlcAgency->toolTip(), c.Name) << c.Name.toStdString();
    }
    FDialog->accept();
}

TEST_F(DateRangeDialog, ClosingTheAgencyListRestoresTheSavedAgency) {
    FDialog->show();
    FDialog->dlcAgency->setCurrentIndex(FDialog->dlcAgency->findText(kHcso));
    // Accepting stores HCSO as the saved agency, which the next showing reports.
    FDialog->accept();
    FDialog->show();
    EXPECT_EQ(FDialog->SavedAgency(), kHcso);

    // Closing without choosing leaves the agency.
    FDialog->dlcAgency->showPopup();
    // Escape on the popup's view closes the list without choosing anything, so the agency shown
    // before stays.
    QTest::keyClick(static_cast<QWidget*>(FDialog->dlcAgency->view()), Qt::Key_Escape);
    EXPECT_EQ(FDialog->AgencyName(), kHcso);

    // An empty text gets the saved agency back.
    FDialog->dlcAgency->setCurrentIndex(-1);
    // After the text is emptied, closing the list is expected to restore the saved agency, and its
    // abbreviation with it.
    FDialog->dlcAgency->hidePopup();
    EXPECT_EQ(FDialog->AgencyName(), kHcso);
    EXPECT_EQ(FDialog->AgencyAbbrev(), u"HCSO");
    FDialog->reject();
}

TEST_F(DateRangeDialog, LabelsAndListsOfTheGeography) {
    // Before the first show, the geography names are still the defaults. The configured names
    // "Zone" and "District" appear only after show().
    EXPECT_EQ(FDialog->PrimaryGeoName(), u"PrimaryGeo");
    FDialog->show();
    EXPECT_EQ(FDialog->PrimaryGeoName(), u"Zone");
    EXPECT_EQ(FDialog->SubGeo1Name(), u"District");
    EXPECT_EQ(FDialog->lblPrimaryGEO->text(), u"Zone:");
    EXPECT_EQ(FDialog->lblSubGeo1->text(), u"District:");
    // The zone list starts with a real zone and has no empty item, so Zone() is empty only while
    // nothing is chosen.
    EXPECT_EQ(Items(FDialog->dlcPrimaryGeo), QStringList({"E", "N", "S", "W"}));
    EXPECT_EQ(FDialog->Zone(), u"");
    EXPECT_EQ(FDialog->District(), u"");
    EXPECT_EQ(FDialog->County(), u"");

    // The clear key empties an area choice.
    FDialog->dlcPrimaryGeo->setCurrentIndex(1);
    EXPECT_EQ(FDialog->Zone(), u"N");
    FDialog->dlcPrimaryGeo->setFocus();
    // The Delete key on the focused zone list clears the choice, so Zone() returns to empty.
    QTest::keyClick(FDialog->dlcPrimaryGeo, Qt::Key_Delete);
    EXPECT_EQ(FDialog->Zone(), u"");
    FDialog->reject();
}

TEST_F(DateRangeDialog, CountyIsTypedInCapitals) {
    struct TCase {
        QString Typed;
        QString County;
    };
    // Mixed or lower-case typing comes out in capitals, and an empty text stays empty.
    const TCase cases[] = {{"leon", "LEON"}, {"Miami-Dade", "MIAMI-DADE"}, {"", ""}};
    FDialog->show();
    EXPECT_TRUE(Items(FDialog->dlcCounty).contains(u"LEON"));
    for (const TCase& c : cases) {
        // The edit text is cleared before each case, so the typed text does not add to the
        // previous case's text.
        FDialog->dlcCounty->clearEditText();
        QTest::keyClicks(FDialog->dlcCounty->lineEdit(), c.Typed);
        EXPECT_EQ(FDialog->County(), c.County) << c.Typed.toStdString();
    }
    FDialog->reject();
}

// ReadDateText maps two-digit years into 2000 to 2099, so "12/31/99" gives 2099 and not 1999. A
// four-digit year is taken as it stands. An invalid month or an empty text gives a null QDate.
TEST(DateOnlyEdit, TwoDigitYearsFallIn2000To2099) {
    struct TCase {
        const char* Text;
        const char* Format;
        QDate Date;
    };
    const TCase cases[] = {
        {"5/1/24", "M/d/yy", QDate(2024, 5, 1)}, {"12/31/99", "M/d/yy", QDate(2099, 12, 31)},
        {"1/1/00", "M/d/yy", QDate(2000, 1, 1)}, {"2/3/1999", "M/d/yyyy", QDate(1999, 2, 3)},
        {"13/1/24", "M/d/yy", QDate()},          {"", "M/d/yy", QDate()},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(
            TDateOnlyEdit::ReadDateText(QString::fromLatin1(c.Text), QString::fromLatin1(c.Format)),
            c.Date)
            << c.Text << " as " << c.Format;
    }
}

// A date typed over the field, key by key, means what was typed: in the
// workstation's short format with a year of two or four digits, or in ISO
// form, in both locales; it is then shown with a four-digit year. Text that
// is no date keeps the dialog open with the reason under the fields.
TEST(DateOnlyEdit, TypedDatesMeanWhatWasTyped) {
    struct TCase {
        const char* Locale;
        const char* Typed;
        QDate Date;
        // Text that was not accepted stays as typed after leaving the field. Accepted text is
        // shown in the locale's form with a four-digit year.
        const char* Shown;  // after leaving the field
    };
    // ISO form is accepted in both locales and shown afterwards in the locale's own form.
    // Impossible dates such as 2/30/2025, month 13 and a three-digit year are refused. "12/31/25"
    // is refused in the C locale.
    const TCase cases[] = {
        {"en_US", "12/31/25", QDate(2025, 12, 31), "12/31/2025"},
        {"en_US", "12/31/2025", QDate(2025, 12, 31), "12/31/2025"},
        {"en_US", "1/5/2026", QDate(2026, 1, 5), "1/5/2026"},
        {"en_US", "2025-03-15", QDate(2025, 3, 15), "3/15/2025"},
        {"en_US", "2/30/2025", QDate(), "2/30/2025"},
        {"en_US", "13/1/2025", QDate(), "13/1/2025"},
        {"en_US", "12/31/225", QDate(), "12/31/225"},
        {"C", "31 Dec 2025", QDate(2025, 12, 31), "31 Dec 2025"},
        {"C", "15 Mar 2025", QDate(2025, 3, 15), "15 Mar 2025"},
        {"C", "2025-03-15", QDate(2025, 3, 15), "15 Mar 2025"},
        {"C", "12/31/25", QDate(), "12/31/25"},
    };
    // The current default locale is kept so it can be restored at the end, and later tests then
    // run with the workstation locale.
    const QLocale workstation;
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Locale) + " " + c.Typed);
        QLocale::setDefault(QLocale(QLatin1String(c.Locale)));
        QWidget window;
        auto* field = new TDateOnlyEdit(&window);
        // A second field gives focus somewhere to go, and leaving the date field is what makes it
        // redisplay its text.
        auto* next = new QLineEdit(&window);
        window.show();
        window.activateWindow();
        // Without an active window the focus changes would not take effect, so the test stops here
        // if the window never becomes active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // A known earlier date gives both ways of entering text something to replace.
        field->setDate(QDate(2024, 6, 30));
        // Typing over a selection and typing into a cleared field must give the same result.
        for (const bool selectFirst : {true, false}) {
            field->setFocus();
            if (selectFirst) {
                field->selectAll();
            } else {
                field->clear();
            }
            QTest::keyClicks(field, QLatin1String(c.Typed));
            // The date is checked right after typing and again after leaving the field, so leaving
            // the field must not change what the text meant.
            EXPECT_EQ(field->date(), c.Date);
            next->setFocus();
            EXPECT_EQ(field->text(), QLatin1String(c.Shown));
            EXPECT_EQ(field->date(), c.Date);
        }
    }
    QLocale::setDefault(workstation);
}

// A refused OK leaves the result untouched and the dialog open, and lblProblem states the reason.
// The reversed-period message gives both dates in long form. A one-day period and ISO dates are
// accepted.
TEST_F(DateRangeDialog, OkIsRefusedWithTheReasonUntilThePeriodIsRight) {
    struct TCase {
        const char* Name;
        const char* From;
        const char* To;
        const char* Problem;  // empty: accepted
    };
    const TCase cases[] = {
        {"not a date", "12/32/2025", "12/31/2025",
         "Date From: \"12/32/2025\" is not a date. Type dates as 12/31/2025 or 2025-12-31."},
        {"empty", "1/1/2025", "",
         "Date To: \"\" is not a date. Type dates as 12/31/2025 or 2025-12-31."},
        {"reversed", "1/1/2030", "6/30/2026",
         "The period starts after it ends (1 January 2030 to 30 June 2026). Make Date From the "
         "first day of the "
         "period and Date To its last day."},
        {"one day", "6/30/2026", "6/30/2026", ""},
        {"ISO", "2025-01-01", "2025-12-31", ""},
    };
    FDialog->show();
    // The dialog's dates use month/day/four-digit-year display, which the expected reasons in the
    // cases also follow.
    EXPECT_EQ(FDialog->edDateFrom->displayFormat(), u"M/d/yyyy");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // show() is called again on each pass, because an accepted case hides the dialog.
        FDialog->show();
        FDialog->edDateFrom->setText(QLatin1String(c.From));
        FDialog->edDateTo->setText(QLatin1String(c.To));
        // -1 is neither Accepted (1) nor Rejected (0), so a result still at -1 shows that OK was
        // refused without closing the dialog.
        FDialog->setResult(-1);
        QTest::mouseClick(FDialog->btnOK, Qt::LeftButton);
        // An empty Problem text marks a case that should be accepted.
        const bool accepted = QLatin1String(c.Problem).isEmpty();
        EXPECT_EQ(FDialog->result(), accepted ? QDialog::Accepted : -1);
        EXPECT_EQ(FDialog->isVisible(), !accepted);
        if (!accepted) {
            EXPECT_TRUE(FDialog->lblProblem->isVisible());
            EXPECT_EQ(FDialog->lblProblem->text(), QLatin1String(c.Problem));
        }
    }
}

TEST_F(DateRangeDialog, ChoicesStayForTheNextShowing) {
    FDialog->show();
    FDialog->dlcAgency->setCurrentIndex(FDialog->dlcAgency->findText(kGpd));
    FDialog->SetDates(QDate(2024, 1, 1), QDate(2024, 6, 30));
    FDialog->dlcPrimaryGeo->setCurrentIndex(FDialog->dlcPrimaryGeo->findText("S"));
    FDialog->dlcSub1GEO->setCurrentIndex(FDialog->dlcSub1GEO->findText("D3"));
    // The county is typed in lower case, and the next showing is expected to report it in
    // capitals.
    QTest::keyClicks(FDialog->dlcCounty->lineEdit(), QStringLiteral("leon"));
    QTest::mouseClick(FDialog->btnOK, Qt::LeftButton);
    EXPECT_EQ(FDialog->result(), QDialog::Accepted);

    // Showing the same dialog object again must bring back every choice from the accepted showing.
    FDialog->show();
    EXPECT_EQ(FDialog->AgencyName(), kGpd);
    EXPECT_EQ(FDialog->AgencyAbbrev(), u"GPD");
    EXPECT_EQ(FDialog->SavedAgency(), kGpd);
    EXPECT_EQ(FDialog->DateFrom(), QDate(2024, 1, 1));
    EXPECT_EQ(FDialog->DateTo(), QDate(2024, 6, 30));
    // The To date's text uses the display format, with no leading zeros in month or day.
    EXPECT_EQ(FDialog->DateToText(), u"6/30/2024");
    EXPECT_EQ(FDialog->Zone(), u"S");
    EXPECT_EQ(FDialog->District(), u"D3");
    EXPECT_EQ(FDialog->County(), u"LEON");
    // Escape rejects the dialog, which shows that the restored choices do not depend on accepting
    // it again.
    QTest::keyClick(FDialog.get(), Qt::Key_Escape);
    EXPECT_EQ(FDialog->result(), QDialog::Rejected);
}

// The dialog is shown and hidden once so its layout is settled before positions are recorded. Both
// OK and Escape must leave the full layout restored afterwards.
TEST_F(DateRangeDialog, DateOnlyPromptMovesAndRestoresTheControls) {
    struct TAnswer {
        const char* Name;
        bool Ok;
    };
    FDialog->show();
    FDialog->hide();
    // The positions are recorded again on each pass, so the Escape pass also starts from the
    // layout the OK pass restored.
    for (const TAnswer answer : {TAnswer{"OK", true}, TAnswer{"Escape", false}}) {
        SCOPED_TRACE(answer.Name);
        const QPoint agency = FDialog->dlcAgency->pos();
        const QPoint agencyLabel = FDialog->lblAgency->pos();
        const QPoint dateFrom = FDialog->edDateFrom->pos();
        const QPoint dateTo = FDialog->edDateTo->pos();
        const QPoint labelFrom = FDialog->lblDateFrom->pos();
        const QPoint labelTo = FDialog->lblDateTo->pos();
        const QPoint ok = FDialog->btnOK->pos();
        const QPoint cancel = FDialog->btnCancel->pos();
        const QSize size = FDialog->size();
        // The rest of the test relies on the agency row lying above the dates, so the dates can be
        // seen to move up into its place.
        ASSERT_LT(agency.y(), dateFrom.y());

        bool checked = false;
        WhenModal<TfrmDateRange>([&](TfrmDateRange* d) {
            EXPECT_EQ(d->windowTitle(), u"Enter Date Range");
            // The dates move up into the agency's and the first date's places.
            EXPECT_EQ(d->edDateFrom->y(), agency.y());
            EXPECT_EQ(d->lblDateFrom->y(), agencyLabel.y());
            // Within the difference of a date picker's height and a combo's.
            EXPECT_NEAR(d->edDateTo->y(), dateFrom.y(), 2);
            EXPECT_NEAR(d->lblDateTo->y(), labelFrom.y(), 2);
            // The buttons sit below the To field but higher than before, and the dialog shrinks
            // while still containing them.
            EXPECT_GT(d->btnOK->y(), d->edDateTo->geometry().bottom());
            EXPECT_EQ(d->btnCancel->y(), d->btnOK->y());
            EXPECT_LT(d->btnOK->y(), ok.y());
            EXPECT_LT(d->height(), size.height());
            EXPECT_LE(d->btnOK->geometry().bottom(), d->height());
            // The prompt hides the agency and geography controls with their labels, and the bevel
            // as well.
            for (QWidget* w :
                 {static_cast<QWidget*>(d->Bevel1), static_cast<QWidget*>(d->lblAgency),
                  static_cast<QWidget*>(d->dlcAgency), static_cast<QWidget*>(d->lblPrimaryGEO),
                  static_cast<QWidget*>(d->dlcPrimaryGeo), static_cast<QWidget*>(d->lblSubGeo1),
                  static_cast<QWidget*>(d->dlcSub1GEO), static_cast<QWidget*>(d->lblCounty),
                  static_cast<QWidget*>(d->dlcCounty)})
                EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
            // Set inside the callback, so the check after the call proves the expectations in it
            // really ran.
            checked = true;
            if (answer.Ok)
                QTest::mouseClick(d->btnOK, Qt::LeftButton);
            else
                QTest::keyClick(d, Qt::Key_Escape);
        });
        // PromptDateRangeOnly returns true when the prompt is ended with OK and false when it is
        // ended with Escape.
        EXPECT_EQ(FDialog->PromptDateRangeOnly(), answer.Ok);
        EXPECT_TRUE(checked);

        FDialog->show();
        EXPECT_EQ(FDialog->windowTitle(), u"Agency and Date Range");
        // After a normal show, the size and positions must equal the ones recorded before the
        // prompt.
        EXPECT_EQ(FDialog->size(), size);
        EXPECT_EQ(FDialog->edDateFrom->pos(), dateFrom);
        EXPECT_EQ(FDialog->edDateTo->pos(), dateTo);
        EXPECT_EQ(FDialog->lblDateFrom->pos(), labelFrom);
        EXPECT_EQ(FDialog->lblDateTo->pos(), labelTo);
        EXPECT_EQ(FDialog->btnOK->pos(), ok);
        EXPECT_EQ(FDialog->btnCancel->pos(), cancel);
        for (QWidget* w :
             {static_cast<QWidget*>(FDialog->Bevel1), static_cast<QWidget*>(FDialog->dlcAgency),
              static_cast<QWidget*>(FDialog->dlcSub1GEO),
              static_cast<QWidget*>(FDialog->dlcCounty)})
            EXPECT_TRUE(w->isVisibleTo(FDialog.get())) << w->objectName().toStdString();
        FDialog->hide();
    }
}

// The period is one of the halves January to June or July to December, whichever last ended before
// Today. On 30 June 2026 the first half of 2026 is not over yet, so July to December 2025 is
// returned. From 1 July 2026 on, January to June 2026 is returned.
TEST(LastCompleteHalfYear, IsTheStateReportingPeriodBeforeToday) {
    struct TCase {
        QDate Today, From, To;
    };
    const TCase cases[] = {
        {QDate(2026, 1, 1), QDate(2025, 7, 1), QDate(2025, 12, 31)},
        {QDate(2026, 6, 30), QDate(2025, 7, 1), QDate(2025, 12, 31)},
        {QDate(2026, 7, 1), QDate(2026, 1, 1), QDate(2026, 6, 30)},
        {QDate(2026, 12, 31), QDate(2026, 1, 1), QDate(2026, 6, 30)},
    };
    for (const TCase& c : cases) {
        const auto [from, to] = LastCompleteHalfYear(c.Today);
        EXPECT_EQ(from, c.From) << c.Today.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(to, c.To) << c.Today.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(DateRangeDialog, FirstOpeningProposesTheLastHalfYearLaterOnesKeepTheChoice) {
    // The expected period is computed from today's date, so the test holds on any day it runs.
    const auto [from, to] = LastCompleteHalfYear(QDate::currentDate());
    FDialog->show();
    EXPECT_EQ(FDialog->DateFrom(), from);
    EXPECT_EQ(FDialog->DateTo(), to);
    // After a change to Date To, hiding and showing again keeps the change instead of proposing
    // the half year again.
    FDialog->edDateTo->setDate(to.addDays(1));
    FDialog->hide();
    FDialog->show();
    EXPECT_EQ(FDialog->DateFrom(), from);
    EXPECT_EQ(FDialog->DateTo(), to.addDays(1));
}

}  // namespace
