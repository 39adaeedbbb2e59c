/*
 * Adapts the login interface to the two modal dialogs, passing each call to the free function of
 * the same name; the :: is needed because the member names hide those functions.
 */
#include "access/fmQtLoginUi.h"

#include "access/fmChangePasswordDlg.h"
#include "access/fmLoginDialog.h"

bool TQmQtLoginUi::ShowLoginDialog(const QString& caption, bool allowChangePassword,
                                   TQmLoginEntry& entry) {
    return ::ShowLoginDialog(caption, allowChangePassword, entry.UserName, entry.Password,
                             entry.RequestChangePassword);
}

bool TQmQtLoginUi::ShowChangePasswordDialog(const QString& userName, bool requireOldPassword,
                                            const QString& message) {
    return ::ShowChangePasswordDialog(userName, requireOldPassword, message);
}
