#include "BatchSession.h"

#include <QFileInfo>
#include <QSet>

#include "BatchConsole.h"
#include "access/dmAccess.h"
#include "data_access/QmMessages.h"
#include "data_access/QuelmarkCfg.h"
#include "master_config/dmMastCfg.h"
#include "ucr_data/DataModules.h"
#include "ucr_data/dmUCR.h"

namespace {

// Passes every message on to the messages installed before, except an
// error whose text was reported already; restores them when destroyed.
class TOnceMessages final : public IQmMessages {
public:
    TOnceMessages() : FNext(QmMessages()) { SetQmMessages(this); }
    ~TOnceMessages() override { SetQmMessages(&FNext); }

    TQmModalResult MessageDlg(const QString& text, TQmMsgDlgType type, TQmMsgDlgButtons buttons,
                              const QString& caption) override {
        return FNext.MessageDlg(text, type, buttons, caption);
    }
    void ShowTimedMessage(const QString& title, const QString& message, int seconds) override {
        FNext.ShowTimedMessage(title, message, seconds);
    }
    void ReportError(const QString& message) override {
        if (FReported.contains(message)) return;
        FReported.insert(message);
        FNext.ReportError(message);
    }

private:
    IQmMessages& FNext;
    QSet<QString> FReported;
};

}  // namespace

TBatchSession::TBatchSession(const QString& configFile)
    : FMessages(std::make_unique<TOnceMessages>()), FModules(std::make_unique<QObject>()) {
    if (!configFile.isEmpty()) {
        const QFileInfo file(configFile);
        if (!file.isFile())
            throw EBatchError(
                EBatchExit::Usage,
                QStringLiteral("The configuration file %1 does not exist.").arg(configFile));
        TQuelmarkIni::SetProcessIniFileName(file.absoluteFilePath());
    }
    dtmAccess = new TdtmAccess(FModules.get());
}

TBatchSession::~TBatchSession() {
    DestroyDataModules();
    TQuelmarkIni::SetProcessIniFileName(QString());
}

void TBatchSession::OpenUcrModules() {
    dtmMastCfg = new TdtmMastCfg(FModules.get());
    // The commands read reports through their own statements: no detail
    // dataset needs to hold the first report's rows.
    dtmUCR = new TdtmUCR(FModules.get(), false);
}
