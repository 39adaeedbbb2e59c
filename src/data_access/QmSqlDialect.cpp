#include "QmSqlDialect.h"

#include "QmSqlText.h"

#include <QRegularExpression>
#include <QSet>
#include <vector>

namespace {

using namespace QmSqlText;

void Erase(std::vector<Token>& t, int from, int to) { t.erase(t.begin() + from, t.begin() + to); }

void Replace(std::vector<Token>& t, int from, int to, TokenKind kind, const QString& text) {
    Erase(t, from, to);
    t.insert(t.begin() + from, Token{kind, text});
}

const QSet<QString>& TextFunctions() {
    static const QSet<QString> names = {
        QStringLiteral("RTRIM"), QStringLiteral("LTRIM"), QStringLiteral("UPPER"),
        QStringLiteral("LOWER"), QStringLiteral("LEFT"),  QStringLiteral("RIGHT"),
        QStringLiteral("SUBSTRING"), QStringLiteral("REPLACE"), QStringLiteral("CHAR"),
        QStringLiteral("TRIM")};
    return names;
}

}  // namespace

TQmSqlDialect::TQmSqlDialect(TQmBackend backend, QString ownDatabase)
    : FBackend(backend), FOwnDatabase(std::move(ownDatabase)) {}

QStringList TQmSqlDialect::PostgreSqlPrelude() {
    return {QStringLiteral(
        "DO $$ BEGIN "
        "IF NOT EXISTS (SELECT 1 FROM pg_collation WHERE collname = 'qm_ci' "
        "AND collnamespace = 'public'::regnamespace) THEN "
        "CREATE COLLATION public.qm_ci (provider = icu, locale = 'und-u-ks-level2', "
        "deterministic = false); END IF; END $$")};
}

QString TQmSqlDialect::TextKey(const QString& expression) const {
    if (FBackend == TQmBackend::SQLite) return expression;
    // ASCII letters folded byte-wise, as SQLite's NOCASE folds them.
    return QStringLiteral("upper(%1 COLLATE ucs_basic)").arg(expression);
}

QString TQmSqlDialect::CreateKeyTable(const QString& table, const QString& keyColumn, int length,
                                      const QList<TQmColumnDecl>& columns) const {
    QString others;
    for (const TQmColumnDecl& column : columns) {
        others += QStringLiteral(", ") + column.Name;
        if (FBackend != TQmBackend::SQLite) others += u' ' + column.Type;
    }
    if (FBackend == TQmBackend::SQLite) {
        return QStringLiteral("CREATE TEMP TABLE %1 (%2 varchar(%3) COLLATE NOCASE PRIMARY KEY%4) WITHOUT ROWID")
            .arg(table, keyColumn)
            .arg(length)
            .arg(others);
    }
    return QStringLiteral("CREATE TEMP TABLE %1 (%2 varchar(%3) COLLATE ucs_basic PRIMARY KEY%4) ON COMMIT DROP")
        .arg(table, keyColumn)
        .arg(length)
        .arg(others);
}

QStringList TQmSqlDialect::BulkReadSettings() const {
    if (FBackend == TQmBackend::SQLite) {
        return {QStringLiteral("PRAGMA main.cache_size = -65536")};
    }
    // For the transaction: sort memory, and no compiling of the read's plans
    // (it costs more than it saves).
    return {QStringLiteral("SELECT set_config('work_mem', '256MB', true), set_config('jit', 'off', true)")};
}

QString TQmSqlDialect::DeclareCursor(const QString& name, const QString& select) const {
    if (FBackend == TQmBackend::SQLite) return {};
    return QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR %2").arg(name, select);
}

QString TQmSqlDialect::FetchCursor(const QString& name, int rows) const {
    if (FBackend == TQmBackend::SQLite) return {};
    return QStringLiteral("FETCH FORWARD %1 FROM %2").arg(rows).arg(name);
}

QString TQmSqlDialect::InsertFromArrays(const QString& table, const QStringList& columns,
                                        const QStringList& elementTypes) const {
    if (FBackend == TQmBackend::SQLite) return {};
    QStringList arrays;
    for (qsizetype i = 0; i < columns.size(); ++i)
        arrays << QStringLiteral("CAST(:%1 AS _%2)").arg(columns[i], elementTypes.value(i));
    return QStringLiteral("INSERT INTO %1 (%2) SELECT * FROM unnest(%3)")
        .arg(table, columns.join(QStringLiteral(", ")), arrays.join(QStringLiteral(", ")));
}

QString TQmSqlDialect::ArrayLiteral(const QVariantList& values) {
    QStringList elements;
    for (const QVariant& value : values) {
        if (value.isNull()) {
            elements << QStringLiteral("NULL");
            continue;
        }
        QString text = value.toString();
        text.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        elements << u'"' + text + u'"';
    }
    return u'{' + elements.join(u',') + u'}';
}

QString TQmSqlDialect::LockUntilTransactionEnds(const QString& table) const {
    if (FBackend == TQmBackend::PostgreSQL) return QStringLiteral("SELECT pg_advisory_xact_lock(:LockKey)");
    return QStringLiteral("DELETE FROM %1 WHERE 1 = 0").arg(table);
}

QString TQmSqlDialect::Translate(const QString& onSiteSql) const {
    std::vector<Token> t = Tokenize(onSiteSql);
    const bool pg = FBackend == TQmBackend::PostgreSQL;

    // Table hints: (readuncommitted), (nolock), WITH (NOLOCK).
    for (int i = 0; i < static_cast<int>(t.size()); ++i) {
        if (!IsSymbol(t[i], u'(')) continue;
        const int w = NextSignificant(t, i);
        if (w < 0 || !(IsWord(t[w], u"readuncommitted") || IsWord(t[w], u"nolock"))) continue;
        const int close = NextSignificant(t, w);
        if (close < 0 || !IsSymbol(t[close], u')')) continue;
        int from = i;
        const int with = PrevSignificant(t, i);
        if (with >= 0 && IsWord(t[with], u"WITH")) from = with;
        Erase(t, from, close + 1);
        i = from - 1;
    }

    // Names in brackets or double quotes; PostgreSQL folds them to lower case
    // because the schema creates every name unquoted.
    for (Token& tok : t) {
        if (tok.Kind != TokenKind::QuotedName) continue;
        QString name = tok.Text.mid(1, tok.Text.size() - 2);
        if (pg) name = name.toLower();
        tok.Text = u'"' + name + u'"';
    }

    // DB..Table, DB.dbo.Table and a leading dbo.Table.
    for (int i = 0; i < static_cast<int>(t.size()); ++i) {
        if (t[i].Kind != TokenKind::Word) continue;
        const bool dotDot = i + 3 < static_cast<int>(t.size()) && IsSymbol(t[i + 1], u'.') &&
                            IsSymbol(t[i + 2], u'.');
        const bool dotDbo = i + 4 < static_cast<int>(t.size()) && IsSymbol(t[i + 1], u'.') &&
                            IsWord(t[i + 2], u"dbo") && IsSymbol(t[i + 3], u'.');
        const bool afterDot = i > 0 && IsSymbol(t[i - 1], u'.');
        if (IsWord(t[i], u"dbo") && !afterDot && i + 1 < static_cast<int>(t.size()) &&
            IsSymbol(t[i + 1], u'.')) {
            Erase(t, i, i + 2);
            --i;
            continue;
        }
        if (afterDot || !(dotDot || dotDbo)) continue;
        QString db = t[i].Text;
        if (pg) {
            const TQmLogicalDatabase* logical = FindLogicalDatabase(db);
            db = logical ? logical->SchemaName : db.toLower();
        } else if (db.compare(FOwnDatabase, Qt::CaseInsensitive) == 0 ||
                   (FindLogicalDatabase(db) &&
                    FindLogicalDatabase(db) == FindLogicalDatabase(FOwnDatabase))) {
            db = QStringLiteral("main");
        }
        t[i].Text = db;
        Erase(t, i + 1, i + (dotDot ? 2 : 3));
    }

    // Functions with other names.
    for (int i = 0; i < static_cast<int>(t.size()); ++i) {
        if (t[i].Kind != TokenKind::Word) continue;
        const int open = NextSignificant(t, i);
        if (open < 0 || !IsSymbol(t[open], u'(')) continue;
        if (IsWord(t[i], u"GETDATE")) {
            const int close = NextSignificant(t, open);
            if (close < 0 || !IsSymbol(t[close], u')')) continue;
            Replace(t, i, close + 1, TokenKind::Word,
                    pg ? QStringLiteral("LOCALTIMESTAMP(0)")
                       : QStringLiteral("datetime('now', 'localtime')"));
        } else if (IsWord(t[i], u"ISNULL")) {
            t[i].Text = QStringLiteral("COALESCE");
        } else if (IsWord(t[i], u"LEN")) {
            t[i].Text = QStringLiteral("length");
        } else if (IsWord(t[i], u"NEWID")) {
            const int close = NextSignificant(t, open);
            if (close < 0 || !IsSymbol(t[close], u')')) continue;
            Replace(t, i, close + 1, TokenKind::Word,
                    pg ? QStringLiteral("gen_random_uuid()")
                       : QStringLiteral("lower(hex(randomblob(16)))"));
        } else if (IsWord(t[i], u"COLUMNPROPERTY")) {
            // COLUMNPROPERTY(OBJECT_ID('T'), column, 'PRECISION')
            const int close = MatchingClose(t, open);
            if (close < 0) continue;
            const int obj = NextSignificant(t, open);
            if (obj < 0 || !IsWord(t[obj], u"OBJECT_ID")) continue;
            const int objOpen = NextSignificant(t, obj);
            const int tableLit = objOpen < 0 ? -1 : NextSignificant(t, objOpen);
            const int objClose = tableLit < 0 ? -1 : NextSignificant(t, tableLit);
            const int comma = objClose < 0 ? -1 : NextSignificant(t, objClose);
            if (tableLit < 0 || t[tableLit].Kind != TokenKind::String || comma < 0 ||
                !IsSymbol(t[comma], u','))
                continue;
            int lastComma = -1;
            for (int j = close - 1; j > comma; --j) {
                if (IsSymbol(t[j], u',')) {
                    lastComma = j;
                    break;
                }
            }
            if (lastComma < 0) continue;
            const QString table = t[tableLit].Text;
            const QString column = Join(t, comma + 1, lastComma).trimmed();
            QString expr;
            if (pg) {
                expr = QStringLiteral(
                           "(SELECT character_maximum_length FROM information_schema.columns "
                           "WHERE table_schema = current_schema() AND table_name = lower(%1) "
                           "AND column_name = lower(%2))")
                           .arg(table, column);
            } else {
                expr = QStringLiteral(
                           "(SELECT CAST(substr(type, instr(type, '(') + 1, instr(type, ')') - "
                           "instr(type, '(') - 1) AS INTEGER) FROM pragma_table_info(%1) "
                           "WHERE name = %2 COLLATE NOCASE)")
                           .arg(table, column);
            }
            Replace(t, i, close + 1, TokenKind::Word, expr);
        }
    }

    // Text concatenation: "+" beside a string literal or a text function call.
    auto isTextOperand = [&](int j, bool before) {
        if (j < 0) return false;
        if (t[j].Kind == TokenKind::String) return true;
        if (before && IsSymbol(t[j], u')')) {
            const int open = MatchingOpen(t, j);
            const int fn = open < 0 ? -1 : PrevSignificant(t, open);
            return fn >= 0 && t[fn].Kind == TokenKind::Word &&
                   TextFunctions().contains(t[fn].Text.toUpper());
        }
        if (!before && t[j].Kind == TokenKind::Word) {
            const int open = NextSignificant(t, j);
            return open >= 0 && IsSymbol(t[open], u'(') &&
                   TextFunctions().contains(t[j].Text.toUpper());
        }
        return false;
    };
    for (int i = 0; i < static_cast<int>(t.size()); ++i) {
        if (IsSymbol(t[i], u'+') && (isTextOperand(PrevSignificant(t, i), true) ||
                                     isTextOperand(NextSignificant(t, i), false))) {
            t[i].Text = QStringLiteral("||");
        }
    }

    // LIKE: the case-insensitive collation of PostgreSQL cannot match
    // patterns, so compare under the default collation without case.
    if (pg) {
        for (int i = 0; i < static_cast<int>(t.size()); ++i) {
            if (!IsWord(t[i], u"LIKE")) continue;
            int at = i;
            const int prev = PrevSignificant(t, i);
            if (prev >= 0 && IsWord(t[prev], u"NOT")) at = prev;
            t[i].Text = QStringLiteral("ILIKE");
            t.insert(t.begin() + at, Token{TokenKind::Word, QStringLiteral("COLLATE \"default\" ")});
            ++i;
        }
    }

    // TOP n: LIMIT n at the end of the SELECT it belongs to.
    struct Pending {
        int Depth;
        QString Limit;
    };
    std::vector<Pending> pending;
    int depth = 0;
    for (int i = 0; i < static_cast<int>(t.size()); ++i) {
        if (IsSymbol(t[i], u'(')) {
            ++depth;
        } else if (IsSymbol(t[i], u')')) {
            if (!pending.empty() && pending.back().Depth == depth) {
                t.insert(t.begin() + i, Token{TokenKind::Word, QStringLiteral(" LIMIT ") + pending.back().Limit});
                pending.pop_back();
                ++i;
            }
            --depth;
        } else if (IsWord(t[i], u"TOP")) {
            const int prev = PrevSignificant(t, i);
            const int num = NextSignificant(t, i);
            if (prev < 0 || num < 0 || t[num].Kind != TokenKind::Number) continue;
            if (!IsWord(t[prev], u"SELECT") && !IsWord(t[prev], u"DISTINCT")) continue;
            pending.push_back({depth, t[num].Text});
            int end = num + 1;
            if (end < static_cast<int>(t.size()) && t[end].Kind == TokenKind::Space) ++end;
            Erase(t, i, end);
            --i;
        }
    }
    if (!pending.empty()) {
        int end = static_cast<int>(t.size());
        while (end > 0 && (!IsSignificant(t[end - 1]) || IsSymbol(t[end - 1], u';'))) --end;
        t.insert(t.begin() + end, Token{TokenKind::Word, QStringLiteral(" LIMIT ") + pending.back().Limit});
    }

    return Join(t, 0, static_cast<int>(t.size()));
}

QString TQmSqlDialect::TranslateDdl(const QString& onSiteDdl) const {
    const bool pg = FBackend == TQmBackend::PostgreSQL;
    std::vector<Token> t = Tokenize(onSiteDdl);
    for (int i = 0; i < static_cast<int>(t.size()); ++i) {
        Token& tok = t[i];
        if (tok.Kind == TokenKind::QuotedName) {
            QString name = tok.Text.mid(1, tok.Text.size() - 2);
            if (pg) name = name.toLower();
            tok.Text = u'"' + name + u'"';
            continue;
        }
        if (tok.Kind != TokenKind::Word) continue;
        // Only column types: a type word follows a column name.
        const int prev = PrevSignificant(t, i);
        if (prev < 0 || !(t[prev].Kind == TokenKind::Word || t[prev].Kind == TokenKind::QuotedName))
            continue;
        const QString word = tok.Text.toLower();
        if (word == u"varchar") {
            const int open = NextSignificant(t, i);
            const int close = open < 0 ? -1 : MatchingClose(t, open);
            if (close < 0) continue;
            const QString size = Join(t, open, close + 1);
            Replace(t, i, close + 1, TokenKind::Word,
                    pg ? QStringLiteral("VARCHAR") + size + QStringLiteral(" COLLATE public.qm_ci")
                       : QStringLiteral("VARCHAR") + size + QStringLiteral(" COLLATE NOCASE"));
        } else if (word == u"int") {
            tok.Text = QStringLiteral("INTEGER");
        } else if (word == u"smallint") {
            tok.Text = pg ? QStringLiteral("SMALLINT") : QStringLiteral("INTEGER");
        } else if (word == u"money") {
            tok.Text = pg ? QStringLiteral("NUMERIC(12,2)") : QStringLiteral("REAL");
        } else if (word == u"bit") {
            tok.Text = pg ? QStringLiteral("SMALLINT") : QStringLiteral("INTEGER");
        } else if (word == u"date") {
            tok.Text = pg ? QStringLiteral("DATE") : QStringLiteral("TEXT");
        } else if (word == u"datetime") {
            tok.Text = pg ? QStringLiteral("TIMESTAMP") : QStringLiteral("TEXT");
        } else if (word == u"float") {
            tok.Text = pg ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL");
        }
    }
    return Join(t, 0, static_cast<int>(t.size()));
}
