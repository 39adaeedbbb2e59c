// The program's start-up sequence: the splash, the three data modules, the
// main window and the secondary windows, in that order, each stored in its
// process-wide reference.
#pragma once

#include <QString>
#include <memory>

class QObject;

class TUcrStartup {
public:
    TUcrStartup();
    // Destroys the windows, then the data modules (which logs the user out).
    ~TUcrStartup();
    TUcrStartup(const TUcrStartup&) = delete;
    TUcrStartup& operator=(const TUcrStartup&) = delete;

    // Runs the sequence. Returns false when it aborted: the error has been
    // reported, the cursor restored and the splash removed; nothing of
    // what was created is shown.
    bool Run();

    // The splash caption of the last step taken.
    QString LastStepCaption() const { return FLastStepCaption; }

private:
    void DestroyAll();

    std::unique_ptr<QObject> FModules;  // parent of the data modules
    QString FLastStepCaption;
};
