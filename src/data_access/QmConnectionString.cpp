#include "QmConnectionString.h"

#include <QFileInfo>

namespace {

QString Unquote(const QString& value) {
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first) {
            return value.mid(1, value.size() - 2);
        }
    }
    return value;
}

bool IsSecretName(const QString& name) {
    return name.compare(u"Password", Qt::CaseInsensitive) == 0 ||
           name.compare(u"Pwd", Qt::CaseInsensitive) == 0;
}

}  // namespace

TQmConnectionString::TQmConnectionString(const QString& text) : FText(text) {
    for (const QString& part : text.split(u';')) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq <= 0) continue;
        const QString name = part.left(eq).trimmed();
        if (Has(name)) continue;
        FEntries.push_back({name, Unquote(part.mid(eq + 1).trimmed())});
    }
}

QString TQmConnectionString::Value(const QString& name) const {
    for (const Entry& e : FEntries) {
        if (e.Name.compare(name, Qt::CaseInsensitive) == 0) return e.Value;
    }
    return {};
}

bool TQmConnectionString::Has(const QString& name) const {
    for (const Entry& e : FEntries) {
        if (e.Name.compare(name, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

QString TQmConnectionString::Masked() const {
    QStringList parts;
    for (const QString& part : FText.split(u';')) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq > 0 && IsSecretName(part.left(eq).trimmed())) {
            parts << part.left(eq + 1) + QStringLiteral("***");
        } else {
            parts << part;
        }
    }
    return parts.join(u';');
}

const std::vector<TQmLogicalDatabase>& QmLogicalDatabases() {
    static const std::vector<TQmLogicalDatabase> databases = {
        {QStringLiteral("QMADMIN"), QStringLiteral("qmadmin.db"), QStringLiteral("qmadmin")},
        {QStringLiteral("UCR"), QStringLiteral("ucr.db"), QStringLiteral("ucr")},
        {QStringLiteral("OFFENSE"), QStringLiteral("offense.db"), QStringLiteral("offense")},
        {QStringLiteral("ARREST"), QStringLiteral("arrest.db"), QStringLiteral("arrest")},
        {QStringLiteral("CFG"), QStringLiteral("cfg.db"), QStringLiteral("cfg")},
        {QStringLiteral("CAD"), QStringLiteral("cad.db"), QStringLiteral("cad")},
        {QStringLiteral("EMPMAST"), QStringLiteral("empmast.db"), QStringLiteral("empmast")},
        {QStringLiteral("USERACCESS"), QStringLiteral("useraccess.db"),
         QStringLiteral("useraccess")},
    };
    return databases;
}

const TQmLogicalDatabase* FindLogicalDatabase(const QString& name) {
    for (const TQmLogicalDatabase& db : QmLogicalDatabases()) {
        if (db.Name.compare(name, Qt::CaseInsensitive) == 0) return &db;
    }
    return nullptr;
}

const TQmLogicalDatabase* FindLogicalDatabaseByFile(const QString& fileName) {
    const QString base = QFileInfo(fileName).fileName();
    for (const TQmLogicalDatabase& db : QmLogicalDatabases()) {
        if (db.FileName.compare(base, Qt::CaseInsensitive) == 0) return &db;
    }
    return nullptr;
}
