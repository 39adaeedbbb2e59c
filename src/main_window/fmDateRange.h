// TfrmDateRange: the agency and date-range dialog of the report runs.
//
// Created hidden at start-up (owned by the main window) and reused for every
// run, so the last choices stay in it. Each showing reopens the agency list
// (qryCfgAgncy) and the geography and county lists, and keeps the current
// choices when their rows are still listed. The lists are read through the
// configuration and CAD connections of dtmMastCfg (or those given with
// SetConnections); without connections the lists stay empty.
//
// Callers read the choices after exec() returned QDialog::Accepted.
// User-interface thread only.
#pragma once

#include <QDate>
#include <QDialog>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QString>
#include <utility>

#include "shell/utThemeSupport.h"

class QComboBox;
class QGridLayout;
class QFrame;
class QLabel;
class QPushButton;
class TQmMSQuery;
class TQmSQLDatabase;

// A date field that reads what was typed as a whole (ReadTypedDate): the
// workstation's short date format (two-digit years read as 2000 to 2099)
// or ISO form (2025-12-31). It shows the short format with a four-digit year; a date
// picked from its calendar (the button, or Alt+Down) replaces the text.
// Text that is no date leaves Date() invalid until it is corrected.
class TDateOnlyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDateOnlyEdit(QWidget* parent = nullptr);

    // The date the text gives; invalid when it gives none.
    QDate date() const;
    void setDate(const QDate& date);
    // The format dates are shown in: the short format, year of four digits.
    QString displayFormat() const { return FDisplayFormat; }

    // Text read in Format (QDate::fromString); when Format's year has two
    // digits the year falls in 2000..2099. Invalid QDate when Text does not
    // match Format.
    static QDate ReadDateText(const QString& text, const QString& format);

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowCalendar();

    QString FDisplayFormat;
};

class TfrmDateRange : public TOrvThemeForm<QDialog> {
    Q_OBJECT
public:
    // Creation handler included: the agency shows "All Agencies".
    explicit TfrmDateRange(QWidget* parent = nullptr);
    ~TfrmDateRange() override;

    // Text of the agency list's row that stands for all agencies.
    static QString AllAgencies() { return QStringLiteral("All Agencies"); }

    // Connections the lists are read from (not owned; each must outlive the
    // dialog's use of it). nullptr: the matching connection of dtmMastCfg.
    void SetConnections(TQmSQLDatabase* cfg, TQmSQLDatabase* cad);

    // Choices, valid after an OK.
    // The chosen agency's ORG_ABBREV; empty for "All Agencies" or when the
    // shown text matches no listed agency.
    QString AgencyAbbrev() const;
    // The shown agency name ("All Agencies" for all).
    QString AgencyName() const;
    QDate DateFrom() const;
    QDate DateTo() const;
    // The dates as shown (workstation short date format).
    QString DateFromText() const;
    QString DateToText() const;
    // GEO_PRIMARY_AREA, GEO_LAW_SUB1 and County; empty: no restriction.
    QString Zone() const;
    QString District() const;
    QString County() const;
    // The agency's names of its two geographic levels (GEO_PRIMARY_NAME,
    // GEO_LAW_SUB1_NAME); the labels show them followed by ":". Before the
    // first showing: "PrimaryGeo" and "SubGeo".
    QString PrimaryGeoName() const { return FPrimaryGeoName; }
    QString SubGeo1Name() const { return FSubGeo1Name; }

    // The agency text shown when the dialog was last opened.
    QString SavedAgency() const { return FSavedAgency; }

    // Why the dates cannot be taken, in words for the dialog ("Date From:
    // is not a date ..."), or empty when they can.
    QString DatesProblem() const;

    // Presets both dates (for callers and tests). Until dates are set, the
    // first showing proposes the last complete half-year.
    void SetDates(const QDate& from, const QDate& to);

    // Shows the dialog modally reduced to its two date fields (caption
    // "Enter Date Range"): the frame and the agency, area and county rows
    // are hidden, so the dates and buttons move up. The hidden controls,
    // the size and the caption are restored afterwards. True when closed
    // with OK.
    bool PromptDateRangeOnly();

    // Agency list query; open from showing to closing.
    TQmMSQuery* qryCfgAgncy() const { return FqryCfgAgncy; }

    // Designed controls, owned by the form.
    QFrame* Bevel1 = nullptr;
    QLabel* lblAgency = nullptr;
    QComboBox* dlcAgency = nullptr;
    QLabel* lblDateFrom = nullptr;
    TDateOnlyEdit* edDateFrom = nullptr;
    QLabel* lblDateTo = nullptr;
    TDateOnlyEdit* edDateTo = nullptr;
    QLabel* lblPrimaryGEO = nullptr;
    QComboBox* dlcPrimaryGeo = nullptr;
    QLabel* lblSubGeo1 = nullptr;
    QComboBox* dlcSub1GEO = nullptr;
    QLabel* lblCounty = nullptr;
    QComboBox* dlcCounty = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    // Why OK was refused; hidden while there is nothing to say.
    QLabel* lblProblem = nullptr;

public slots:
    // OK: refused, saying why under the fields, while the dates cannot be
    // taken.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Show handler: reopens the lists, sets the level labels, remembers the
    // agency text and focuses the agency combo when it is visible. Database
    // errors pass through.
    void FormShow();
    // Close handler: closes the agency list.
    void FormClose();
    // Agency list closed up: an empty or unlisted text gets SavedAgency back.
    void dlcAgencyCloseUp();
    void LoadAgencies();
    void LoadGeography();
    TQmSQLDatabase* CfgConnection() const;
    TQmSQLDatabase* CadConnection() const;

    void SetGeoNames(const QString& primary, const QString& sub1);

    QGridLayout* FGrid = nullptr;  // the form's layout
    bool FDatesSet = false;        // dates chosen or proposed once
    QString FSavedAgency;
    QString FPrimaryGeoName;
    QString FSubGeo1Name;
    QPointer<TQmSQLDatabase> FdbCFG;     // not owned
    QPointer<TQmSQLDatabase> FdbCAD;     // not owned
    TQmMSQuery* FqryCfgAgncy = nullptr;  // child
};

// The state's last complete reporting half-year before Today: 1 January to
// 30 June of Today's year from July on, else 1 July to 31 December of the
// year before.
std::pair<QDate, QDate> LastCompleteHalfYear(const QDate& today);

// The program's date-range dialog; set by start-up.
extern TfrmDateRange* frmDateRange;
