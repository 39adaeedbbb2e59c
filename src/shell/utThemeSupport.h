// Themed base forms. Every window of the program derives from
// TOrvThemeForm, the windows shown before the main window (splash, login)
// from TOrvStartupForm. The base form gives its window the system's font
// (8 to 9 points) while keeping the relative sizes of its controls, repairs
// white calendar colours of date pickers and re-measures the menu bar when
// the window is first shown.
//
// TOrvThemeForm is a template over the Qt window class, because dialogs
// must be QDialogs (modal exec()) and the main window a QMainWindow: a
// dialog derives from TOrvThemeForm<QDialog>, the main window from
// TOrvThemeForm<QMainWindow>. The template holds no Q_OBJECT (moc cannot
// process templates); classes deriving from it declare their own. It is
// instantiated in utThemeSupport.cpp for QDialog, QMainWindow and QWidget.
//
// The font and picker rules name classes of the suite's control packs;
// in Qt they apply as follows:
// - rich edits (TDBRichEdit, TAddictDBRichEdit): a QTextEdit that accepts
//   rich text keeps its font;
// - date picker (TwwDBDateTimePicker) calendar font and colours: the
//   QCalendarWidget of a QDateTimeEdit (QDateEdit) with a calendar popup;
// - radio group caption font (TRzDBRadioGroup): a QGroupBox draws its title
//   in its own font, so the general rule covers it;
// - video grabber overlay font, record-view dialogs and panels with their
//   label fonts and after-create-control events, spell checker fonts: no
//   Qt counterpart; the rules fall away, and with them the saved handler
//   list. Pickers added to the form after it was first polished are
//   repaired by AfterCreateControl (direct children, through
//   QEvent::ChildPolished); a form that builds pickers deeper inside
//   containers at run time calls HookComponents on the container;
// - explorer look of tree views: Qt's style already draws tree views in
//   the platform's look, ApplyTreeViewTheme does nothing;
// - menu bar rebuild through its image list: QMenuBar::updateGeometry()
//   once, when the form is first shown;
// - message font of the non-client metrics / default GUI font:
//   QFontDatabase::systemFont(GeneralFont) / QApplication::font();
// - system window colour / caption-text colour: QPalette::Base /
//   QPalette::HighlightedText of the application palette.
//
// User-interface thread only.
#pragma once

#include <QDialog>
#include <QFont>
#include <QMainWindow>
#include <QPalette>

class QDateTimeEdit;
class QMenuBar;

namespace OrvTheme {

// The system's message font; the application font when the platform
// reports none.
QFont SystemMessageFont();
// Font with its size clamped to 8..9 points (a pixel-sized font is
// converted to points first).
QFont ClampSystemFont(QFont font);
// When Font has Previous's face (compared without regard to case): gives it
// Next's face and the size Next + (Font - Previous), and returns true.
// A font of another face is left alone (false).
bool ReplaceFontFace(QFont& font, const QFont& previous, const QFont& next);
// True for controls whose font is never changed: rich text edits.
bool KeepsOwnFont(const QWidget* control);
// In the calendar of Picker (when it has a calendar popup): a white month
// background becomes System's Base colour, a white title text System's
// HighlightedText colour; other colours stay.
void FixCalendarColors(QDateTimeEdit* picker, const QPalette& system);

// The program's main window: the one registered with
// SetApplicationMainForm, else the first top-level QMainWindow; nullptr
// when there is none.
QWidget* ApplicationMainForm();
// Registers Form as the main window (not owned; the registration clears
// itself when Form is destroyed). nullptr returns to the search.
void SetApplicationMainForm(QWidget* form);

}  // namespace OrvTheme

template <class TBase>
class TOrvThemeForm : public TBase {
public:
    explicit TOrvThemeForm(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~TOrvThemeForm() override;

    TOrvThemeForm(const TOrvThemeForm&) = delete;
    TOrvThemeForm& operator=(const TOrvThemeForm&) = delete;

    // Applies the themes again; for theme-change notifications.
    virtual void ThemeChange();

    // Gives tree views below Control the platform's look (Qt: nothing to do).
    virtual void ApplyTreeViewTheme(QWidget* control);
    // Carries a change of the form font from Previous to Font into the
    // controls below Container: controls with a font of their own in
    // Previous's face get Font's face and keep their size difference;
    // controls that inherit their font and rich text edits are not touched.
    virtual void AdjustChildFonts(QWidget* container, const QFont& previous, const QFont& font);
    // Makes MenuBar (may be nullptr) re-measure itself.
    virtual void RefreshMenuBar(QMenuBar* menuBar);
    // Repairs the calendar colours of every date picker below Component.
    virtual void HookComponents(QObject* component);
    // Gives the form the system's message font, clamped to 8..9 points.
    virtual void ApplySystemFont();
    // ApplyTreeViewTheme on the form.
    virtual void ApplyThemes();
    // FixCalendarColors with the application palette.
    virtual void FixCalendarColors(QDateTimeEdit* picker);
    // Repairs a control created after the form was first polished.
    virtual void AfterCreateControl(QWidget* control);

    // The system-font step with SystemFont in place of the system's message
    // font: clamps it, carries the change into the children, sets it as the
    // form font.
    void ApplyFont(const QFont& systemFont);

protected:
    // Themes and system font are applied once, when the form is first
    // polished (QWidget::ensurePolished(), which the first show() calls):
    // by then the derived constructor has built every designed control.
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool FThemed = false;
    bool FMenuBarRefreshed = false;
};

extern template class TOrvThemeForm<QDialog>;
extern template class TOrvThemeForm<QMainWindow>;
extern template class TOrvThemeForm<QWidget>;

// A dialog shown before the main window exists or while it is inactive
// (splash, login): it is then a parentless top-level window (Qt::Window)
// and so has its own taskbar entry; otherwise it is a dialog over the main
// window (Parent, or the main window when Parent is nullptr). Setting the
// title of the application's hidden owner window falls away: Qt has none.
class TOrvStartupForm : public TOrvThemeForm<QDialog> {
    Q_OBJECT
public:
    // Hints: the window hints of Flags are kept, the window type is chosen
    // as described above.
    explicit TOrvStartupForm(QWidget* parent = nullptr, Qt::WindowFlags hints = {});

    // True when no main window exists or it is not the active window.
    static bool NeedsOwnTaskbarEntry();

private:
    static QWidget* StartupParent(QWidget* parent);
    static Qt::WindowFlags StartupFlags(Qt::WindowFlags hints);
};
