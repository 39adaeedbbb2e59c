/*
 * Parses, quotes and masks connection strings, and lists the suite's logical databases.
 * SplitEntries is the one tokenizer. The constructor uses it to fill the first-wins list of name
 * and value pairs, and Masked reuses it on the kept text so the original spelling survives.
 * QuoteValue and Entry write values in the form that SplitEntries and Unquote read. The
 * logical-database table is a function-local static built on first use.
 */
#include "QmConnectionString.h"

#include <QFileInfo>

#include "QmErrors.h"

namespace {

bool IsQuote(QChar c) { return c == u'"' || c == u'\''; }

// The value after "=": a quoted value loses its quotes and its doubled
// inner quotes become single; otherwise the text is trimmed.
QString Unquote(const QString& raw) {
    const QString value = raw.trimmed();
    // An unquoted value is trimmed. A quoted value keeps its inner blanks.
    if (value.isEmpty() || !IsQuote(value.front())) return value;
    const QChar quote = value.front();
    QString result;
    // For example, `'a''b;c' x` gives a'b;c: anything after the closing quote is dropped, and a
    // missing closing quote takes the value to the end.
    for (qsizetype i = 1; i < value.size(); ++i) {
        if (value[i] != quote) {
            result += value[i];
        } else if (i + 1 < value.size() && value[i + 1] == quote) {
            result += quote;
            ++i;
        } else {
            break;
        }
    }
    return result;
}

bool IsSecretName(const QString& name) {
    return name.compare(u"Password", Qt::CaseInsensitive) == 0 ||
           name.compare(u"Pwd", Qt::CaseInsensitive) == 0;
}

}  // namespace

QStringList TQmConnectionString::SplitEntries(const QString& text) {
    QStringList entries;
    QString current;
    bool seenEquals = false;
    bool atValueStart = false;
    QChar quote;  // null: not inside a quoted value
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Inside quotes every character, doubled quotes included, is copied as written, so the
        // entry keeps its original text for Masked.
        if (!quote.isNull()) {
            current += c;
            if (c != quote) continue;
            if (i + 1 < text.size() && text[i + 1] == quote) {
                current += text[++i];
            } else {
                quote = QChar();
            }
            continue;
        }
        if (c == u';') {
            entries << current;
            current.clear();
            seenEquals = atValueStart = false;
            continue;
        }
        current += c;
        // Only the first "=" starts a value. Blanks after it are skipped, and the first other
        // character decides whether the value is quoted. For example, in `a=x'y;b` the quote is
        // plain text and the ";" still separates.
        if (c == u'=' && !seenEquals) {
            seenEquals = atValueStart = true;
        } else if (atValueStart && !c.isSpace()) {
            atValueStart = false;
            if (IsQuote(c)) quote = c;
        }
    }
    // The last entry is always added, so "a=1;" gives "a=1" and an empty entry.
    entries << current;
    return entries;
}

QString TQmConnectionString::QuoteValue(const QString& value, const QString& what) {
    for (const QChar c : value) {
        // Other_Control covers carriage return, line feed and tab, among others, so each of them
        // is rejected.
        if (c.category() == QChar::Other_Control) {
            throw EQmError(
                QStringLiteral("%1 holds a line break or another control character, which a "
                               "connection string cannot hold. Choose another.")
                    .arg(what));
        }
    }
    // For example, " x" becomes `" x"` and `a"b` becomes `"a""b"`. In `it's` the single quote is
    // not doubled, because the value is enclosed in double quotes.
    const bool plain = !value.contains(u';') && !value.contains(u'=') && !value.contains(u'"') &&
                       !value.contains(u'\'') && value == value.trimmed();
    if (plain) return value;
    return u'"' + QString(value).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

QString TQmConnectionString::Entry(const QString& name, const QString& value) {
    // The text passed on to QuoteValue's error names the entry and repeats the value.
    return name + u'=' + QuoteValue(value, QStringLiteral("The %1 \"%2\"").arg(name, value));
}

TQmConnectionString::TQmConnectionString(const QString& text) : FText(text) {
    for (const QString& part : SplitEntries(text)) {
        const qsizetype eq = part.indexOf(u'=');
        // A part without "=" or with an empty name before it is skipped.
        if (eq <= 0) continue;
        const QString name = part.left(eq).trimmed();
        // A name seen before is ignored, so the first value wins.
        if (Has(name)) continue;
        FEntries.push_back({name, Unquote(part.mid(eq + 1))});
    }
}

QString TQmConnectionString::Value(const QString& name) const {
    for (const TPair& e : FEntries) {
        if (e.Name.compare(name, Qt::CaseInsensitive) == 0) return e.Value;
    }
    return {};
}

bool TQmConnectionString::Has(const QString& name) const {
    for (const TPair& e : FEntries) {
        if (e.Name.compare(name, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

QString TQmConnectionString::Masked() const {
    QStringList parts;
    for (const QString& part : SplitEntries(FText)) {
        const qsizetype eq = part.indexOf(u'=');
        // The name is compared trimmed but written back as it appears. For example, "Pwd = 'a;b' ;
        // x=1" becomes "Pwd =***; x=1".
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
    // Only the base name is compared, so "C:/data/UCR.DB" matches "ucr.db".
    const QString base = QFileInfo(fileName).fileName();
    for (const TQmLogicalDatabase& db : QmLogicalDatabases()) {
        if (db.FileName.compare(base, Qt::CaseInsensitive) == 0) return &db;
    }
    return nullptr;
}

QString BackendDisplayName(TQmBackend backend) {
    // Any back end other than PostgreSQL is named SQLite.
    return backend == TQmBackend::PostgreSQL ? QStringLiteral("PostgreSQL")
                                             : QStringLiteral("SQLite");
}
