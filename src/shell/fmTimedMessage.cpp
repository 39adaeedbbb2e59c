/*
 * Provides the blocking timed message. TimedMessageGeometry sizes the window from the font and the
 * message width. ShowTimedMessage builds a stack window, centres it, waits until the window system
 * exposes it, paints it, sleeps the thread for the given seconds and closes it.
 */
#include "shell/fmTimedMessage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace {

// Lets the window system map and expose Window, at most one second.
void WaitForExposure(QWidget& window) {
    // Polls every 5 ms, processing only non-input events, so the user cannot act on other windows
    // while waiting.
    QElapsedTimer timer;
    timer.start();
    while (window.windowHandle() && !window.windowHandle()->isExposed() && timer.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(5);
    }
}

}  // namespace

TTimedMessageGeometry TimedMessageGeometry(const QFontMetrics& metrics, const QString& message,
                                           int clientWidth) {
    TTimedMessageGeometry geometry;
    // Example with h = 13: a 1000-pixel message in 450 gives 1000 / 450 + 3 = 5 lines, so L = 65
    // and the window is 450 by 65 + 52 + 22 = 139; a short message gets L = 39.
    const int h = metrics.size(Qt::TextSingleLine, QStringLiteral("A")).height();
    const int textWidth = metrics.horizontalAdvance(message);
    geometry.LetterHeight = h;
    // Division by ClientWidth happens only when the text is wider than it, so ClientWidth is
    // expected to be positive.
    geometry.TextHeight = textWidth > clientWidth ? (textWidth / clientWidth + 3) * h : 3 * h;
    geometry.WindowSize = QSize(clientWidth, geometry.TextHeight + 4 * h + 22);
    geometry.LabelRect = QRect(10, 10, clientWidth - 20, geometry.TextHeight);
    return geometry;
}

void ShowTimedMessage(const QString& title, const QString& message, int seconds) {
    QWidget window(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    window.setWindowTitle(title);
    // Sized to the designed size first, so fontMetrics comes from a fully set-up window before the
    // fixed size replaces it.
    window.resize(kTimedMessageWidth, kTimedMessageHeight);
    const TTimedMessageGeometry geometry = TimedMessageGeometry(window.fontMetrics(), message);
    window.setFixedSize(geometry.WindowSize);
    auto* label = new QLabel(message, &window);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(geometry.LabelRect);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window.rect();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
    window.show();
    WaitForExposure(window);
    window.repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Seconds of zero or below skip the wait, and the window closes as soon as it is painted.
    if (seconds > 0) QThread::msleep(static_cast<unsigned long>(seconds) * 1000UL);
    window.close();
}
