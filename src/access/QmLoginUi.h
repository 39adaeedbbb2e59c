// The dialogs the access module needs during a login, behind an interface
// so that the module has no widgets: the desktop program installs its Qt
// dialogs, tests install scripted answers.
#pragma once

#include <QString>

struct TQmLoginEntry {
    QString UserName;
    QString Password;
    bool RequestChangePassword = false;
};

class IQmLoginUi {
public:
    virtual ~IQmLoginUi() = default;
    // The login dialog with caption "Orvane Login: " + Caption; fills Entry
    // and returns true when the user chose Login, false when cancelled.
    virtual bool ShowLoginDialog(const QString& caption, bool allowChangePassword,
                                 TQmLoginEntry& entry) = 0;
    // The change-password dialog for UserName; true when the password was
    // changed. Throws EQmError when the user does not exist.
    virtual bool ShowChangePasswordDialog(const QString& userName, bool requireOldPassword,
                                          const QString& message) = 0;
};

// The installed dialogs, or nullptr (then a login needing a dialog fails).
IQmLoginUi* QmLoginUi();
// Installs Ui (not owned; must outlive its use); nullptr removes it.
void SetQmLoginUi(IQmLoginUi* ui);
