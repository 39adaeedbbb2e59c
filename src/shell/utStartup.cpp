/*
 * Builds the program's process-wide objects behind a splash. The access, master configuration and
 * UCR data modules are created in that order under FModules, then the main window and the
 * date-range, offense and arrest report windows as its children. Each step updates the splash and
 * records its caption. On a std::exception the cursor is restored, the splash removed, the error
 * written and reported, and everything created is destroyed before Run returns false. The
 * destructor destroys the same objects, nulling each global after deletion.
 */
#include "shell/utStartup.h"

#include <QApplication>
#include <QCursor>

#include "access/dmAccess.h"
#include "arrest_summary/fmUcrArrestReport.h"
#include "data_access/QmMessages.h"
#include "main_window/fmDateRange.h"
#include "main_window/fmUCRMain.h"
#include "master_config/dmMastCfg.h"
#include "offense_summary/fmUcrOffenseReport.h"
#include "shell/QuelmarkEurekaProcs7.h"
#include "shell/fmSplash.h"
#include "ucr_data/DataModules.h"
#include "ucr_data/dmUCR.h"

TUcrStartup::TUcrStartup() : FModules(std::make_unique<QObject>()) {}

TUcrStartup::~TUcrStartup() { DestroyAll(); }

void TUcrStartup::DestroyAll() {
    // The child windows go before frmUcrMain. Deleting the main window first would destroy them as
    // its Qt children and leave these globals dangling, and the later deletes would free them
    // again.
    delete frmUcrArrestReport;
    frmUcrArrestReport = nullptr;
    delete frmUcrOffenseReport;
    frmUcrOffenseReport = nullptr;
    delete frmDateRange;
    frmDateRange = nullptr;
    delete frmUcrMain;
    frmUcrMain = nullptr;
    DestroyDataModules();
}

bool TUcrStartup::Run() {
    auto splash = std::make_unique<TfrmSplash>();
    // The global is cleared before the splash is destroyed, on both paths.
    frmSplash = splash.get();
    splash->show();
    splash->repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    splash->ShowProgress();
    const auto step = [&](const QString& caption) {
        // Kept so the caption of the step that failed can be read afterwards.
        FLastStepCaption = caption;
        // Each of the five steps advances the splash progress by 5.
        splash->PrimaryStepIt(5, caption);
    };
    try {
        step(QStringLiteral("Server Connection"));
        step(QStringLiteral("Server Access"));
        dtmAccess = new TdtmAccess(FModules.get());
        step(QStringLiteral("Configuration Tables"));
        dtmMastCfg = new TdtmMastCfg(FModules.get());
        step(QStringLiteral("UCR Tables"));
        dtmUCR = new TdtmUCR(FModules.get());
        step(QStringLiteral("User Interface"));
        frmUcrMain = new TfrmUcrMain();
        frmDateRange = new TfrmDateRange(frmUcrMain);
        frmUcrOffenseReport = new TfrmUcrOffenseReport(frmUcrMain);
        frmUcrArrestReport = new TfrmUcrArrestReport(frmUcrMain);
    } catch (const std::exception& e) {
        // The wait cursor is removed before the error is reported, so the dialog is not shown
        // under it.
        QApplication::restoreOverrideCursor();
        frmSplash = nullptr;
        splash.reset();
        QmWriteFatalError(QmProgramName(), e);
        QmReportException(e);
        DestroyAll();
        return false;
    }
    QApplication::restoreOverrideCursor();
    frmSplash = nullptr;
    splash.reset();
    return true;
}
