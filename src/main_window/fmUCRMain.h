// TfrmUcrMain: the program's main window. Logs the user in when first
// shown, decides from the access levels what the user may do, and asks
// before the program closes.
#pragma once

#include "shell/utThemeSupport.h"

#include <QMainWindow>
#include <QString>

class QLabel;
class QPushButton;

class TfrmUcrMain : public TOrvThemeForm<QMainWindow> {
    Q_OBJECT
public:
    explicit TfrmUcrMain(QWidget* parent = nullptr);

    QString UserName() const { return xsUserName; }
    QString AccessLevel() const { return xsAccessLevel; }
    QString Agency() const { return xsAgency; }
    // The text of status panel 0..3.
    QString StatusPanelText(int panel) const;

signals:
    // The login failed or gave no access: the program ends.
    void terminateRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Login and access gating when the window is first shown; false when
    // the program must end.
    bool FormShow();

    QString xsUserName;
    QString xsAccessLevel;
    QString xsAgency;
    QString xsAgencyHead;
    bool FShown = false;
    QLabel* FStatusPanels[4] = {};
    QPushButton* btnExit = nullptr;
};

// The program's main window; set by start-up.
extern TfrmUcrMain* frmUcrMain;
