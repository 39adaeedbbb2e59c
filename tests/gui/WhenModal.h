// Acting on a modal dialog from a test: the action runs once the dialog's
// event loop runs.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <functional>

// Runs Action on the active modal widget, which must be a Dialog.
template <typename Dialog>
void WhenModal(std::function<void(Dialog*)> action) {
    QMetaObject::invokeMethod(
        qApp,
        [action] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            action(dialog);
        },
        Qt::QueuedConnection);
}
