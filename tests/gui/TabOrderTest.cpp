// The keyboard order of the dialogs: Tab visits the controls in their
// designed order, and only the controls meant to be reached.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "access/fmChangePasswordDlg.h"
#include "access/fmLoginDialog.h"
#include "main_window/fmDateRange.h"

namespace {

// The controls of Window in the order Tab reaches them from First, one
// round; a widget inside a control (a combo box's edit) counts as the
// control. Controls: the widgets to report.
QStringList TabWalk(QWidget* window, QWidget* first, const std::vector<QWidget*>& controls) {
    const auto controlOf = [&controls](QWidget* w) -> QWidget* {
        for (; w; w = w->parentWidget()) {
            for (QWidget* c : controls) {
                if (c == w) return c;
            }
        }
        return nullptr;
    };
    QStringList walk;
    QWidget* w = first;
    do {
        const bool tabbable = (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window) &&
                              w->isEnabled() && !w->focusProxy() && w->window() == window;
        if (tabbable) {
            QWidget* control = controlOf(w);
            const QString name =
                control ? control->objectName() : QStringLiteral("<%1>").arg(w->objectName());
            if (walk.isEmpty() || walk.back() != name) walk << name;
        }
        w = w->nextInFocusChain();
    } while (w && w != first);
    return walk;
}

TEST(TabOrder, DialogsFollowTheirDesignedOrder) {
    TfrmLoginDialog login;
    login.SetAllowChangePassword(true);
    TfrmChangePasswordDlg change;
    change.SetRequireOldPassword(true);
    TfrmDateRange range;

    struct TCase {
        const char* Name;
        QWidget* Window;
        std::vector<QWidget*> Order;
    };
    const TCase cases[] = {
        {"login",
         &login,
         {login.edtUserName, login.edtPassword, login.ckRequestChangePassword, login.btnLogin,
          login.btnCancel}},
        {"change password",
         &change,
         {change.edtOldPassword, change.edtNewPassword, change.edtConfirmNewPassword, change.btnOK,
          change.btnCancel}},
        {"date range",
         &range,
         {range.dlcAgency, range.edDateFrom, range.edDateTo, range.dlcPrimaryGeo, range.dlcSub1GEO,
          range.dlcCounty, range.btnOK, range.btnCancel}},
    };
    for (const TCase& c : cases) {
        QStringList expected;
        for (QWidget* w : c.Order) expected << w->objectName();
        std::vector<QWidget*> controls = c.Order;
        // The read-only user name of the change-password dialog is never reached.
        controls.push_back(change.edtUserName);
        EXPECT_EQ(TabWalk(c.Window, c.Order.front(), controls), expected) << c.Name;
    }
}

}  // namespace
