// The About box: labels, configuration file, data access, module list and
// its sorting.
#include <gtest/gtest.h>

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

#include "WhenModal.h"
#include "data_access/QmApplicationInfo.h"
#include "data_access/QmVersionInfo.h"
#include "data_access/QuelmarkCfg.h"
#include "shell/fmAbout.h"

namespace {

// Clicks the header of Column as the user does.
void ClickHeader(TfrmAbout& box, int column) {
    // A click at the section's left edge could land on the border with the previous column, where
    // the header starts a resize instead of a sort. Ten pixels in, at half the header height, the
    // point falls inside the column's own section. Clicking the header's viewport sends the event
    // through the header's own mouse handling, so the sort changes exactly as it does for a user.
    QHeaderView* header = box.lvFileVersions->header();
    const QPoint at(header->sectionViewportPosition(column) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// Each test gets its own temporary directory, and the process configuration file name is pointed
// into it. The About box then reports a path known to the test. TearDown puts the previous name
// back and empties the application record, so settings from one test do not reach the next.
class AboutBox : public ::testing::Test {
protected:
    void SetUp() override {
        // Kept so that TearDown can restore the name exactly as it was before the test.
        FSavedIni = TQuelmarkIni::ProcessIniFileName();
        // The file is never created. The tests only compare this path with what the box shows.
        TQuelmarkIni::SetProcessIniFileName(FDir.filePath(QStringLiteral("Quelmark.ini")));
    }
    void TearDown() override {
        TQuelmarkIni::SetProcessIniFileName(FSavedIni);
        // NamesFromTheApplicationRecordWhenFilled fills the long names. Without this call, later
        // tests would see "UCR Module" instead of the default title.
        QmApplicationInfo().Clear();
    }

    // QTemporaryDir removes its directory when it is destroyed, which happens after TearDown at
    // the end of each test.
    QTemporaryDir FDir;
    QString FSavedIni;
};

TEST_F(AboutBox, ShowsTheProgramItsConfigurationAndSqlServer) {
    TfrmAbout box;
    box.show();
    // The size is checked after show(), when the box has taken its final geometry.
    EXPECT_EQ(box.size(), QSize(668, 360));
    // The module and the suite it belongs to, as the splash window names them.
    EXPECT_EQ(box.windowTitle().toStdString(), "About Uniform Crime Reporting");
    EXPECT_EQ(box.lblPROGRAM_GROUP->text().toStdString(), "Quelmark Records Management");
    EXPECT_EQ(box.lblMODULE_NAME->text().toStdString(), "Uniform Crime Reporting");
    // The version label joins the running test program's name with its version number.
    EXPECT_EQ(box.lblVERSION_NO->text().toStdString(), "ucr_gui_tests 1.0.0.0");
    // The tooltip holds the full path that SetUp gave, even when the label text itself is
    // shortened.
    EXPECT_EQ(box.lblQuelmarkIni->toolTip(), FDir.filePath(QStringLiteral("Quelmark.ini")));
    // The build stamp has no "DataAccessMethod" key.
    EXPECT_EQ(TQmVersionInfo().Value(QStringLiteral("DataAccessMethod")),
              TQmVersionInfo::kValueNotAvailable);
    // With no DataAccessMethod key in the build stamp, the label falls back to "SQL Server". A
    // named method such as "ODBC" passes through DBAccessTypeText unchanged.
    EXPECT_EQ(box.lblDBAccessTypes->text().toStdString(), "SQL Server");
    EXPECT_EQ(TfrmAbout::DBAccessTypeText(QStringLiteral("ODBC")).toStdString(), "ODBC");
    // A plain program is no module inside another program.
    EXPECT_TRUE(box.pnlParentAppInfo->isHidden());
    // The box always opens on the first page, whatever page was last used.
    EXPECT_EQ(box.pgcAbout->currentWidget(), box.tsAbout);
    // The warning text must fit on one line and contain no line break.
    EXPECT_FALSE(box.memWarning->toPlainText().contains(u'\n'));
}

// Names set in the application record take the place of the defaults in both the window title and
// the group label.
TEST_F(AboutBox, NamesFromTheApplicationRecordWhenFilled) {
    QmApplicationInfo().SetLongName(QStringLiteral("UCR Module"));
    QmApplicationInfo().SetLongGroupName(QStringLiteral("Records Suite"));
    TfrmAbout box;
    box.show();
    EXPECT_EQ(box.windowTitle().toStdString(), "About UCR Module");
    EXPECT_EQ(box.lblPROGRAM_GROUP->text().toStdString(), "Records Suite");
}

TEST_F(AboutBox, ConfigurationFileNotFoundIsSaid) {
    // Clearing the name with an empty value makes the box look for the configuration file itself.
    TQuelmarkIni::SetProcessIniFileName({});
    TfrmAbout box;
    box.show();
    // The test program has no Quelmark.App folder and no fixed file exists here.
    if (QFileInfo::exists(QStringLiteral("/Quelmark.Cfg/Quelmark.ini")) ||
        QFileInfo::exists(QStringLiteral("/etc/Quelmark.Cfg/Quelmark.ini"))) {
        // GTEST_SKIP returns from the test body, so the expectation below is not checked on a
        // machine that has a workstation file.
        GTEST_SKIP() << "a workstation configuration exists on this machine";
    }
    EXPECT_EQ(box.lblQuelmarkIni->text().toStdString(), "Quelmark.ini not found.");
}

// The three rows are chosen so that text order differs from number order in Version ("10.0" < "6"
// < "9.0"). They also make case matter in Name: "libB" falls between "liba" and "libc" only when
// case is ignored. The steps run in order, and each one depends on the state the previous step
// left behind. Clicking the current sort column reverses its direction. Clicking another column
// sorts that column ascending.
TEST_F(AboutBox, ModuleListSortsAsTextInBothDirections) {
    TfrmAbout box;
    box.show();
    box.btnFileVersions->click();
    box.FillFileVersions(
        {{QStringLiteral("libB.so.10.0"), QStringLiteral("10.0"),
          QStringLiteral("/b/libB.so.10.0")},
         {QStringLiteral("liba.so.9.0"), QStringLiteral("9.0"), QStringLiteral("/c/liba.so.9.0")},
         {QStringLiteral("libc.so.6"), QStringLiteral("6"), QStringLiteral("/a/libc.so.6")}});
    const struct {
        const char* Name;
        // A value of -1 only checks the state, which the first step uses to see the sort that
        // FillFileVersions leaves.
        int ClickColumn;  // -1: no click
        int Column;
        bool Descending;
        // Only the sorted column is compared, because ColumnTexts returns one column's texts in
        // display order.
        QStringList Texts;  // of the sorted column, top to bottom
    } steps[] = {
        {"created: name ascending, case ignored",
         -1,
         0,
         false,
         {QStringLiteral("liba.so.9.0"), QStringLiteral("libB.so.10.0"),
          QStringLiteral("libc.so.6")}},
        {"Version: ascending as text, 10.0 before 9.0",
         1,
         1,
         false,
         {QStringLiteral("10.0"), QStringLiteral("6"), QStringLiteral("9.0")}},
        {"Version again: descending",
         1,
         1,
         true,
         {QStringLiteral("9.0"), QStringLiteral("6"), QStringLiteral("10.0")}},
        {"Name: ascending",
         0,
         0,
         false,
         {QStringLiteral("liba.so.9.0"), QStringLiteral("libB.so.10.0"),
          QStringLiteral("libc.so.6")}},
        {"Full Path: ascending",
         2,
         2,
         false,
         {QStringLiteral("/a/libc.so.6"), QStringLiteral("/b/libB.so.10.0"),
          QStringLiteral("/c/liba.so.9.0")}},
        {"Full Path again: descending",
         2,
         2,
         true,
         {QStringLiteral("/c/liba.so.9.0"), QStringLiteral("/b/libB.so.10.0"),
          QStringLiteral("/a/libc.so.6")}},
    };
    for (const auto& s : steps) {
        // A click on the same column as the previous step flips the direction; a click on a new
        // column starts it ascending.
        if (s.ClickColumn >= 0) ClickHeader(box, s.ClickColumn);
        EXPECT_EQ(box.SortColumn(), s.Column) << s.Name;
        EXPECT_EQ(box.SortDescending(), s.Descending) << s.Name;
        EXPECT_EQ(box.ColumnTexts(s.Column), s.Texts) << s.Name;
    }
}

// The page lists the modules that are really loaded into the test process, so the Qt 6 Widgets
// library is expected among them. The regular expression accepts any version suffix after ".so.".
TEST_F(AboutBox, FileVersionsPageListsTheLoadedModules) {
    TfrmAbout box;
    box.show();
    box.btnFileVersions->click();
    EXPECT_EQ(box.pgcAbout->currentWidget(), box.tsFileVersions);
    const QStringList names = box.ColumnTexts(0);
    const QStringList versions = box.ColumnTexts(1);
    // indexOf returns -1 when no name matches. The ASSERT then ends the test before versions.at()
    // would be called with -1.
    const qsizetype widgets =
        names.indexOf(QRegularExpression(QStringLiteral("^libQt6Widgets\\.so\\..*")));
    ASSERT_GE(widgets, 0) << names.join(u' ').toStdString();
    // The same index is used in both columns, which checks that a module's version stays on its
    // own row.
    EXPECT_TRUE(versions.at(widgets).startsWith(QLatin1String("6.")))
        << versions.at(widgets).toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("ucr_gui_tests")));
    EXPECT_EQ(box.lvFileVersions->columnWidth(0), 150);
    EXPECT_EQ(box.lvFileVersions->columnWidth(1), 100);
    EXPECT_EQ(box.lvFileVersions->columnWidth(2), 385);
    EXPECT_EQ(box.lvFileVersions->headerItem()->text(2).toStdString(), "Full Path");
    // On the second page, btnOk2 only returns to the first page and leaves the box open. Only
    // btnOk on the first page hides the box.
    box.btnOk2->click();
    EXPECT_EQ(box.pgcAbout->currentWidget(), box.tsAbout);
    EXPECT_TRUE(box.isVisible());
    box.btnOk->click();
    EXPECT_FALSE(box.isVisible());
}

// Esc on the File Versions page goes back to the first page; there it
// closes the box.
TEST_F(AboutBox, EscapeGoesBackBeforeItCloses) {
    TfrmAbout box;
    box.show();
    box.btnFileVersions->click();
    ASSERT_EQ(box.pgcAbout->currentWidget(), box.tsFileVersions);
    // The first Escape only switches pages, so the box must still be visible afterwards.
    QTest::keyClick(&box, Qt::Key_Escape);
    EXPECT_EQ(box.pgcAbout->currentWidget(), box.tsAbout);
    EXPECT_TRUE(box.isVisible());
    QTest::keyClick(&box, Qt::Key_Escape);
    EXPECT_FALSE(box.isVisible());
}

// A long configuration path keeps its beginning and file name in the box;
// the whole path shows on hover.
TEST_F(AboutBox, ALongConfigurationPathIsShortenedInTheMiddle) {
    // The two long folder names make the path wider than the label. The folders are never created,
    // because the box only displays the name.
    const QString deep =
        FDir.filePath(QStringLiteral("a-very-long-folder-name-for-the-records-unit/") +
                      QStringLiteral("and-another-one-of-the-county-sheriffs-office/Quelmark.ini"));
    TQuelmarkIni::SetProcessIniFileName(deep);
    TfrmAbout box;
    box.show();
    const QString shown = box.lblQuelmarkIni->text();
    EXPECT_EQ(box.lblQuelmarkIni->toolTip(), deep);
    EXPECT_NE(shown, deep);
    // At least the first five characters of the path must survive the shortening.
    EXPECT_TRUE(shown.startsWith(deep.left(5))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("Quelmark.ini"))) << shown.toStdString();
    // The shortened text must contain the marker character that shows where text was left out.
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    // The width is measured with the label's own font, so the shortened text fits the label in
    // pixels and not only in character count.
    EXPECT_LE(box.lblQuelmarkIni->fontMetrics().horizontalAdvance(shown),
              box.lblQuelmarkIni->width());
}

TEST_F(AboutBox, ShowAboutBoxIsModal) {
    bool shown = false;
    // The callback records whether the box is modal and then clicks OK. Closing the box lets
    // ShowAboutBox return so the test can go on.
    WhenModal<TfrmAbout>([&shown](TfrmAbout* box) {
        shown = box->isModal();
        box->btnOk->click();
    });
    ShowAboutBox();
    EXPECT_TRUE(shown);
}

}  // namespace
