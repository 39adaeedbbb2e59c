// The program's data modules for one run of the tool, created in the
// desktop program's order and reachable through dtmAccess, dtmMastCfg and
// dtmUCR while the session lives. Destroying the session destroys them in
// reverse order; destroying dtmAccess logs the user out.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class TBatchSession {
public:
    // Points every configuration component at ConfigFile (empty: the usual
    // search) and creates dtmAccess. Throws EBatchError with
    // EBatchExit::Usage when ConfigFile is given but is no file; EQmError
    // when the configuration cannot be read.
    explicit TBatchSession(const QString& configFile);
    ~TBatchSession();
    TBatchSession(const TBatchSession&) = delete;
    TBatchSession& operator=(const TBatchSession&) = delete;

    // Creates dtmMastCfg and dtmUCR, once the user is signed in. Database
    // errors pass through.
    void OpenUcrModules();

private:
    std::unique_ptr<QObject> FModules;  // owner of the data modules
};
