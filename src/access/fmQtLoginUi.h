// TQmQtLoginUi: the login dialogs of the desktop program, for the access
// module (install with SetQmLoginUi).
#pragma once

#include "access/QmLoginUi.h"

class TQmQtLoginUi final : public IQmLoginUi {
public:
    // ShowLoginDialog of fmLoginDialog.
    bool ShowLoginDialog(const QString& caption, bool allowChangePassword,
                         TQmLoginEntry& entry) override;
    // ShowChangePasswordDialog of fmChangePasswordDlg.
    bool ShowChangePasswordDialog(const QString& userName, bool requireOldPassword,
                                  const QString& message) override;
};
