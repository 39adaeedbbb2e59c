/*
 * Shows the program's message dialogs in a QMessageBox. The message type selects the icon, the
 * button set selects the standard, default and escape buttons, and the pressed button maps back to
 * a TQmModalResult. ShowTimedMessage forwards to the free function of the same name, and
 * ReportError shows an error with OK.
 */
#include "shell/fmQtMessages.h"

#include <QApplication>
#include <QMessageBox>

#include "shell/fmTimedMessage.h"

namespace {

QMessageBox::Icon IconFor(TQmMsgDlgType type) {
    switch (type) {
        case TQmMsgDlgType::Information:
            return QMessageBox::Information;
        case TQmMsgDlgType::Warning:
            return QMessageBox::Warning;
        case TQmMsgDlgType::Error:
            return QMessageBox::Critical;
        case TQmMsgDlgType::Confirmation:
            return QMessageBox::Question;
    }
    // Values outside the cases above get no icon.
    return QMessageBox::NoIcon;
}

}  // namespace

TQmModalResult TQmQtMessages::MessageDlg(const QString& text, TQmMsgDlgType type,
                                         TQmMsgDlgButtons buttons, const QString& caption) {
    QMessageBox box(QApplication::activeWindow());
    box.setIcon(IconFor(type));
    // An empty caption gives the application name as the title.
    box.setWindowTitle(caption.isEmpty() ? QApplication::applicationName() : caption);
    box.setTextFormat(Qt::PlainText);
    // The driver's text of a database error waits behind "Show Details...".
    const TQmMessageParts parts = SplitMessageDetail(text);
    box.setText(parts.Text);
    // Without detail text the box shows no details button.
    if (!parts.Detail.isEmpty()) box.setDetailedText(parts.Detail);
    switch (buttons) {
        case TQmMsgDlgButtons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            box.setDefaultButton(QMessageBox::Ok);
            box.setEscapeButton(QMessageBox::Ok);
            break;
        case TQmMsgDlgButtons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            box.setDefaultButton(QMessageBox::Ok);
            box.setEscapeButton(QMessageBox::Cancel);
            break;
        case TQmMsgDlgButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::Yes);
            box.setEscapeButton(QMessageBox::No);
            break;
        case TQmMsgDlgButtons::YesNoDefaultNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::No);
            box.setEscapeButton(QMessageBox::No);
            break;
    }
    // Cancel, and any result not listed, falls through to the second switch. For example, a box
    // with OkCancel on which Cancel is pressed returns Cancel.
    switch (box.exec()) {
        case QMessageBox::Ok:
            return TQmModalResult::Ok;
        case QMessageBox::Yes:
            return TQmModalResult::Yes;
        case QMessageBox::No:
            return TQmModalResult::No;
        default:
            break;
    }
    // Gives each button set its fallback: Ok for Ok, No for either Yes/No set, and Cancel for
    // OkCancel.
    switch (buttons) {
        case TQmMsgDlgButtons::Ok:
            return TQmModalResult::Ok;
        case TQmMsgDlgButtons::YesNo:
        case TQmMsgDlgButtons::YesNoDefaultNo:
            return TQmModalResult::No;
        case TQmMsgDlgButtons::OkCancel:
            break;
    }
    return TQmModalResult::Cancel;
}

void TQmQtMessages::ShowTimedMessage(const QString& title, const QString& message, int seconds) {
    ::ShowTimedMessage(title, message, seconds);
}

void TQmQtMessages::ReportError(const QString& message) {
    // The dialog's result is not used.
    MessageDlg(message, TQmMsgDlgType::Error, TQmMsgDlgButtons::Ok);
}
