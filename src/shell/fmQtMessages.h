// TQmQtMessages: the program's messages as Qt dialogs (install with
// SetQmMessages).
#pragma once

#include "data_access/QmMessages.h"

class TQmQtMessages final : public IQmMessages {
public:
    // A QMessageBox over the active window: information, warning, critical
    // or question icon by Type, the buttons of Buttons; Escape or the close
    // box answer Cancel / No (Ok for a single OK button). Caption empty: the
    // application name. Detail lines of Text (SplitMessageDetail) show as
    // the box's detailed text.
    TQmModalResult MessageDlg(const QString& text, TQmMsgDlgType type, TQmMsgDlgButtons buttons,
                              const QString& caption = {}) override;
    // ShowTimedMessage of fmTimedMessage.
    void ShowTimedMessage(const QString& title, const QString& message, int seconds) override;
    // An error box with Message.
    void ReportError(const QString& message) override;
};
