// The program's message boxes: which button Enter presses.
#include "shell/fmQtMessages.h"

#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include "gui/WhenModal.h"

namespace {

TEST(QtMessages, EnterPressesTheDefaultButtonNoForDestructiveQuestions) {
    struct TCase {
        const char* Name;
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
        WhenModal<QMessageBox>([&text](QMessageBox* box) {
            text = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        EXPECT_EQ(messages.MessageDlg(QStringLiteral("Are you sure?\r\nReport 1"), TQmMsgDlgType::Confirmation, c.Buttons),
                  c.Enter)
            << c.Name;
        EXPECT_EQ(text, u"Are you sure?\nReport 1") << c.Name;
    }
}

}  // namespace
