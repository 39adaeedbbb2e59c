// ShowTimedMessage: a window without buttons that shows a message for a
// number of seconds and closes itself, blocking the program meanwhile.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>

class QFontMetrics;

// The sizes of the timed-message window for one message.
struct TTimedMessageGeometry {
    int LetterHeight = 0;  // h: height of "A" in the window's font
    int TextHeight = 0;    // L: 3h, or (width of the message / client width + 3) h when wider
    QSize WindowSize;      // client width by L + 4h + 22
    QRect LabelRect;       // 10, 10, client width - 20, L
};

constexpr int kTimedMessageWidth = 450;
constexpr int kTimedMessageHeight = 185;

// The geometry for Message drawn with Metrics in a window ClientWidth wide.
TTimedMessageGeometry TimedMessageGeometry(const QFontMetrics& metrics, const QString& message,
                                           int clientWidth = kTimedMessageWidth);

// Shows Message under the caption Title in a fixed, always-on-top window
// without system menu, centred on the screen, for Seconds seconds. The
// wait blocks the user-interface thread: no events are processed and no
// other window repaints. Until the window is exposed and painted, window
// system events other than user input are processed (at most a second).
void ShowTimedMessage(const QString& title, const QString& message, int seconds);
