/*
 * Gives forms a common theming pass. TOrvThemeForm runs it once, at a form's first Polish: it
 * fixes date-picker calendar colours, applies the themes, and moves the form and its children to
 * the system font clamped to 8–9 points. Children polished later get the calendar fix, and an
 * application font change re-applies the font. OrvTheme holds the stateless helpers and the
 * registered main form. TOrvStartupForm chooses its parent and window type from whether that main
 * form is active. The template is built only for QDialog, QMainWindow and QWidget.
 */
#include "shell/utThemeSupport.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QChildEvent>
#include <QDateTimeEdit>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMenuBar>
#include <QPointer>
#include <QTextEdit>
#include <algorithm>

namespace OrvTheme {

namespace {

QPointer<QWidget>& RegisteredMainForm() {
    // A QPointer turns null when the form is deleted, so ApplicationMainForm falls back to
    // searching.
    static QPointer<QWidget> form;
    return form;
}

// Only fully opaque pure white matches.
bool IsWhite(const QColor& color) { return color.rgba() == qRgba(255, 255, 255, 255); }

}  // namespace

QFont SystemMessageFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // An empty family from the font database falls back to the application font.
    if (font.family().isEmpty()) font = QApplication::font();
    return font;
}

QFont ClampSystemFont(QFont font) {
    // A pixel-sized font reports a point size of −1, so QFontInfo resolves the real one. The
    // result is clamped: 11 pt becomes 9, 7 pt becomes 8.
    const qreal size = font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
    font.setPointSizeF(std::clamp<qreal>(size, 8.0, 9.0));
    return font;
}

bool ReplaceFontFace(QFont& font, const QFont& previous, const QFont& next) {
    // Only fonts in the previous family (ignoring case) are changed; any other face is left alone
    // and false is returned.
    if (font.family().compare(previous.family(), Qt::CaseInsensitive) != 0) return false;
    font.setFamily(next.family());
    if (font.pointSizeF() > 0 && previous.pointSizeF() > 0 && next.pointSizeF() > 0) {
        // Keeps the control's offset from the old form size: previous 8 pt, control 10 pt, next 9
        // pt gives 11 pt, never below 1.
        const qreal size = next.pointSizeF() + (font.pointSizeF() - previous.pointSizeF());
        font.setPointSizeF(std::max<qreal>(size, 1.0));
    } else if (font.pixelSize() > 0 && previous.pixelSize() > 0 && next.pixelSize() > 0) {
        font.setPixelSize(
            std::max(next.pixelSize() + (font.pixelSize() - previous.pixelSize()), 1));
    }
    return true;
}

bool KeepsOwnFont(const QWidget* control) {
    const auto* edit = qobject_cast<const QTextEdit*>(control);
    // Rich-text edits keep their own font.
    return edit && edit->acceptRichText();
}

void FixCalendarColors(QDateTimeEdit* picker, const QPalette& system) {
    if (!picker || !picker->calendarPopup()) return;
    QCalendarWidget* calendar = picker->calendarWidget();
    if (!calendar) return;
    QPalette palette = calendar->palette();
    bool changed = false;
    // Only colours that are exactly white are replaced by the system palette's colour; any other
    // colour set on the calendar is kept.
    if (IsWhite(palette.color(QPalette::Base))) {
        palette.setColor(QPalette::Base, system.color(QPalette::Base));
        changed = true;
    }
    if (IsWhite(palette.color(QPalette::HighlightedText))) {
        palette.setColor(QPalette::HighlightedText, system.color(QPalette::HighlightedText));
        changed = true;
    }
    if (changed) calendar->setPalette(palette);
}

QWidget* ApplicationMainForm() {
    // The registered form wins; otherwise the first top-level QMainWindow, or null.
    if (QWidget* form = RegisteredMainForm()) return form;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (qobject_cast<QMainWindow*>(window)) return window;
    }
    return nullptr;
}

void SetApplicationMainForm(QWidget* form) { RegisteredMainForm() = form; }

}  // namespace OrvTheme

template <class TBase>
TOrvThemeForm<TBase>::TOrvThemeForm(QWidget* parent, Qt::WindowFlags flags)
    : TBase(parent, flags) {}

template <class TBase>
TOrvThemeForm<TBase>::~TOrvThemeForm() = default;

template <class TBase>
void TOrvThemeForm<TBase>::ThemeChange() {
    ApplyThemes();
}

template <class TBase>
void TOrvThemeForm<TBase>::ApplyTreeViewTheme(QWidget*) {}

template <class TBase>
void TOrvThemeForm<TBase>::AdjustChildFonts(QWidget* container, const QFont& previous,
                                            const QFont& font) {
    if (!container) return;
    const QObjectList children = container->children();
    for (QObject* object : children) {
        auto* child = qobject_cast<QWidget*>(object);
        // Windows parented here (popups, secondary forms) theme themselves.
        if (!child || child->isWindow()) continue;
        // Only fonts the control set itself (WA_SetFont) are touched; the rest inherit the new
        // form font.
        if (child->testAttribute(Qt::WA_SetFont) && !OrvTheme::KeepsOwnFont(child)) {
            QFont childFont = child->font();
            if (OrvTheme::ReplaceFontFace(childFont, previous, font)) child->setFont(childFont);
        }
        // A calendar popup is a window, so the isWindow check above would skip it; its font is
        // adjusted here.
        if (auto* picker = qobject_cast<QDateTimeEdit*>(child); picker && picker->calendarPopup()) {
            if (QCalendarWidget* calendar = picker->calendarWidget()) {
                QFont calendarFont = calendar->font();
                if (OrvTheme::ReplaceFontFace(calendarFont, previous, font)) {
                    calendar->setFont(calendarFont);
                }
            }
        }
        // Recurses through every non-window descendant.
        AdjustChildFonts(child, previous, font);
    }
}

template <class TBase>
void TOrvThemeForm<TBase>::RefreshMenuBar(QMenuBar* menuBar) {
    if (!menuBar || menuBar->actions().isEmpty()) return;
    // Recomputes the size of a menu bar that has actions.
    menuBar->updateGeometry();
}

template <class TBase>
void TOrvThemeForm<TBase>::HookComponents(QObject* component) {
    if (!component) return;
    const QObjectList children = component->children();
    for (QObject* child : children) {
        if (auto* picker = qobject_cast<QDateTimeEdit*>(child)) FixCalendarColors(picker);
        HookComponents(child);
    }
}

template <class TBase>
void TOrvThemeForm<TBase>::ApplySystemFont() {
    ApplyFont(OrvTheme::SystemMessageFont());
}

template <class TBase>
void TOrvThemeForm<TBase>::ApplyThemes() {
    ApplyTreeViewTheme(this);
}

template <class TBase>
void TOrvThemeForm<TBase>::FixCalendarColors(QDateTimeEdit* picker) {
    OrvTheme::FixCalendarColors(picker, QApplication::palette());
}

template <class TBase>
void TOrvThemeForm<TBase>::AfterCreateControl(QWidget* control) {
    if (auto* picker = qobject_cast<QDateTimeEdit*>(control)) FixCalendarColors(picker);
}

template <class TBase>
void TOrvThemeForm<TBase>::ApplyFont(const QFont& systemFont) {
    const QFont previous = this->font();
    const QFont font = OrvTheme::ClampSystemFont(systemFont);
    // Children first: once the form font changes, Qt re-resolves the
    // attributes the children did not set themselves, which would hide
    // their previous face.
    AdjustChildFonts(this, previous, font);
    this->setFont(font);
}

template <class TBase>
bool TOrvThemeForm<TBase>::event(QEvent* event) {
    // The base class handles the event first, so the form is fully polished before it is themed.
    const bool result = TBase::event(event);
    switch (event->type()) {
        case QEvent::Polish:
            // FThemed makes the theming pass run once, however many Polish events arrive.
            if (!FThemed) {
                FThemed = true;
                HookComponents(this);
                ApplyThemes();
                ApplySystemFont();
            }
            break;
        case QEvent::ChildPolished:
            // Children polished before the first pass are covered by HookComponents, so only later
            // ones are handled here.
            if (FThemed) {
                auto* child = static_cast<QChildEvent*>(event)->child();
                if (child && child->isWidgetType())
                    AfterCreateControl(static_cast<QWidget*>(child));
            }
            break;
        case QEvent::ApplicationFontChange:
            if (FThemed) ApplySystemFont();
            break;
        case QEvent::ThemeChange:
            ThemeChange();
            break;
        default:
            break;
    }
    return result;
}

template <class TBase>
void TOrvThemeForm<TBase>::showEvent(QShowEvent* event) {
    TBase::showEvent(event);
    if (!FMenuBarRefreshed) {
        FMenuBarRefreshed = true;
        // Only a menu bar that is a direct child is refreshed, once, at the first show.
        RefreshMenuBar(this->template findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly));
    }
}

// The template's members are defined in this file, so only these three bases are instantiated.
template class TOrvThemeForm<QDialog>;
template class TOrvThemeForm<QMainWindow>;
template class TOrvThemeForm<QWidget>;

TOrvStartupForm::TOrvStartupForm(QWidget* parent, Qt::WindowFlags hints)
    : TOrvThemeForm<QDialog>(StartupParent(parent), StartupFlags(hints)) {}

bool TOrvStartupForm::NeedsOwnTaskbarEntry() {
    QWidget* mainForm = OrvTheme::ApplicationMainForm();
    // A startup form stands alone when there is no main form or the main form is not the active
    // window.
    return !mainForm || !mainForm->isActiveWindow();
}

QWidget* TOrvStartupForm::StartupParent(QWidget* parent) {
    // Without a parent the form is its own top-level window.
    if (NeedsOwnTaskbarEntry()) return nullptr;
    return parent ? parent : OrvTheme::ApplicationMainForm();
}

Qt::WindowFlags TOrvStartupForm::StartupFlags(Qt::WindowFlags hints) {
    // Strips the window-type bits from the hints, keeps the other flags and adds Window or Dialog
    // to match the parent chosen above.
    const Qt::WindowFlags windowHints = hints & ~Qt::WindowFlags(Qt::WindowType_Mask);
    return windowHints | (NeedsOwnTaskbarEntry() ? Qt::Window : Qt::Dialog);
}
