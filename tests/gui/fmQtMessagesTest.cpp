// The program's message boxes: which button Enter presses; a database
// error's driver text behind "Show Details...".
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTest>

#include "data_access/QmErrors.h"
#include "gui/WhenModal.h"
#include "shell/fmQtMessages.h"

namespace {

TEST(QtMessages, EnterPressesTheDefaultButtonNoForDestructiveQuestions) {
    struct TCase {
        const char* Name;
        // The Yes/No pair with the No default makes Enter answer No; the other sets answer with
        // their first button.
        TQmMsgDlgButtons Buttons;
        TQmModalResult Enter;
    };
    const TCase cases[] = {
        {"Yes/No", TQmMsgDlgButtons::YesNo, TQmModalResult::Yes},
        {"Yes/No, No default", TQmMsgDlgButtons::YesNoDefaultNo, TQmModalResult::No},
        {"OK/Cancel", TQmMsgDlgButtons::OkCancel, TQmModalResult::Ok},
    };
    TQmQtMessages messages;
    for (const TCase& c : cases) {
        QString text;
        // The action is queued before MessageDlg opens the box, so it runs inside the box's modal
        // loop and reads the text before pressing Enter.
        WhenModal<QMessageBox>([&text](QMessageBox* box) {
            text = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        EXPECT_EQ(messages.MessageDlg(QStringLiteral("Are you sure?\r\nReport 1"),
                                      TQmMsgDlgType::Confirmation, c.Buttons),
                  c.Enter)
            << c.Name;
        // The "\r\n" line break in the message reaches the box as a single "\n".
        EXPECT_EQ(text, u"Are you sure?\nReport 1") << c.Name;
    }
}

// The box shows what happened and what to do; the driver's text and the
// statement wait as its detailed text. A message without detail has none.
TEST(QtMessages, DatabaseErrorsShowTheDriverTextAsDetail) {
    // The error holds a kind, the text shown to the user and the driver's text with the statement.
    const EQmDatabaseError readOnly(
        TQmDatabaseErrorKind::ReadOnly,
        QStringLiteral("The UCR database cannot be written.\nAsk the administrator."),
        QStringLiteral("attempt to write a readonly database; statement: DELETE FROM UCR"));
    struct TCase {
        const char* Name;
        QString Message;
        QString Text;
        QString Detail;
    };
    const TCase cases[] = {
        {"database error", readOnly.Message(),
         QStringLiteral("The UCR database cannot be written.\nAsk the administrator."),
         QStringLiteral("attempt to write a readonly database; statement: DELETE FROM UCR")},
        {"plain message", QStringLiteral("Export complete."), QStringLiteral("Export complete."),
         QString()},
    };
    TQmQtMessages messages;
    for (const TCase& c : cases) {
        QString text;
        QString detail;
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            text = box->text();
            detail = box->detailedText();
            QTest::keyClick(box, Qt::Key_Return);
        });
        // ReportError gets only readOnly.Message(), yet the box splits it into the user text and
        // the driver detail. A plain string gives an empty detailedText.
        messages.ReportError(c.Message);
        EXPECT_EQ(text, c.Text) << c.Name;
        EXPECT_EQ(detail, c.Detail) << c.Name;
    }
}

}  // namespace
