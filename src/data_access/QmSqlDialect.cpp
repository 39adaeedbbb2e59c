/*
 * Builds the SQL fragments whose spelling differs between SQLite and PostgreSQL, each method
 * choosing its text by the back end the constructor stored. Where PostgreSQL has a feature SQLite
 * lacks (cursors, array inserts), the SQLite branch returns an empty text for the caller to test.
 * TranslateDdl is the one rewrite of a whole script: it tokenizes it with QmSqlText, changes
 * quoted names and the type words that follow a column name in place, and joins the tokens back,
 * so spacing and comments come through unchanged. ArrayLiteral produces the values that the
 * statement of InsertFromArrays binds.
 */
#include "QmSqlDialect.h"

#include <QRegularExpression>
#include <vector>

#include "QmErrors.h"
#include "QmSqlText.h"

namespace {

using namespace QmSqlText;

// Removes tokens [from, to); every later index moves down by to - from.
void Erase(std::vector<Token>& t, int from, int to) { t.erase(t.begin() + from, t.begin() + to); }

// Collapses tokens [from, to) into one token at from, so the caller's next index, from + 1, is the
// token that followed the old range.
void Replace(std::vector<Token>& t, int from, int to, TokenKind kind, const QString& text) {
    Erase(t, from, to);
    t.insert(t.begin() + from, Token{kind, text});
}

}  // namespace

TQmSqlDialect::TQmSqlDialect(TQmBackend backend) : FBackend(backend) {}

QString TQmSqlDialect::LocalNow() const {
    if (FBackend == TQmBackend::SQLite) return QStringLiteral("datetime('now', 'localtime')");
    return QStringLiteral("LOCALTIMESTAMP(0)");
}

// On SQLite, LIKE already ignores the case of ASCII letters; on PostgreSQL the expression is given
// the "default" collation so that ILIKE can run on it.
QString TQmSqlDialect::Like(const QString& expression, const QString& pattern) const {
    if (FBackend == TQmBackend::SQLite)
        return QStringLiteral("%1 LIKE %2").arg(expression, pattern);
    return QStringLiteral("%1 COLLATE \"default\" ILIKE %2").arg(expression, pattern);
}

// Expression is pasted several times, so pass a column name or another plain expression. IS, not
// =, makes a null from date() count as false, which keeps the outer NOT true. For example,
// '2025-02-29' fails the day range, and date() gives '2025-03-01', so it is not a date;
// '2024-02-29' comes back unchanged. '2025-13-05' fails the month range, and date() gives null.
QString TQmSqlDialect::NotADate(const QString& expression) const {
    if (FBackend != TQmBackend::SQLite) return QStringLiteral("(1 = 0)");
    // The form first; days 01 to 28 of months 01 to 12 are real in every
    // year, other days ask date(), which with a modifier gives the text of
    // a real day back unchanged, moves an impossible one on (2025-02-30
    // becomes 2025-03-02) and gives null for anything else.
    return QStringLiteral(
               "(%1 IS NOT NULL AND NOT (%1 GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]' "
               "AND %1 >= '0001' AND (substr(%1, 6, 2) BETWEEN '01' AND '12' "
               "AND substr(%1, 9, 2) BETWEEN '01' AND '28' OR date(%1, '+0 days') IS %1)))")
        .arg(expression);
}

// The table name is put straight into the text, so anything but a plain identifier is refused with
// EQmError; ColumnExpression is inserted as given. On SQLite the declared type 'varchar(40)' has
// '(' at 8 and ')' at 11, so substr(type, 9, 2) is '40', cast to 40. On PostgreSQL both names are
// lowered to match unquoted names. A scalar subquery that finds no row yields NULL.
QString TQmSqlDialect::ColumnLength(const QString& table, const QString& columnExpression) const {
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plainName.match(table).hasMatch()) {
        throw EQmError(QStringLiteral("'%1' is not a valid table name").arg(table));
    }
    if (FBackend == TQmBackend::SQLite) {
        return QStringLiteral(
                   "(SELECT CAST(substr(type, instr(type, '(') + 1, instr(type, ')') - "
                   "instr(type, '(') - 1) AS INTEGER) FROM pragma_table_info('%1') "
                   "WHERE name = %2 COLLATE NOCASE)")
            .arg(table, columnExpression);
    }
    return QStringLiteral(
               "(SELECT character_maximum_length FROM information_schema.columns "
               "WHERE table_schema = current_schema() AND table_name = lower('%1') "
               "AND column_name = lower(%2))")
        .arg(table, columnExpression);
}

// Creates the collation only when public lacks it, so running this on a prepared database changes
// nothing. Level-2 strength compares letters and accents but not case, and deterministic = false
// is what lets equality ignore case.
QStringList TQmSqlDialect::PostgreSqlPrelude() {
    return {
        QStringLiteral("DO $$ BEGIN "
                       "IF NOT EXISTS (SELECT 1 FROM pg_collation WHERE collname = 'qm_ci' "
                       "AND collnamespace = 'public'::regnamespace) THEN "
                       "CREATE COLLATION public.qm_ci (provider = icu, locale = 'und-u-ks-level2', "
                       "deterministic = false); END IF; END $$")};
}

// For example, 'abc' and 'ABC' both become 'ABC', so a join on TextKey pairs them as a NOCASE join
// does on SQLite, while ucs_basic orders by code point.
QString TQmSqlDialect::TextKey(const QString& expression) const {
    if (FBackend == TQmBackend::SQLite) return expression;
    // ASCII letters folded byte-wise, as SQLite's NOCASE folds them.
    return QStringLiteral("upper(%1 COLLATE ucs_basic)").arg(expression);
}

// The other columns are collected first: for {Qty, int4} SQLite gets ", Qty" and PostgreSQL ", Qty
// int4". On PostgreSQL, ON COMMIT DROP means the table must be created and used inside one
// transaction.
QString TQmSqlDialect::CreateKeyTable(const QString& table, const QString& keyColumn, int length,
                                      const QList<TQmColumnDecl>& columns) const {
    QString others;
    for (const TQmColumnDecl& column : columns) {
        others += QStringLiteral(", ") + column.Name;
        if (FBackend != TQmBackend::SQLite) others += u' ' + column.Type;
    }
    if (FBackend == TQmBackend::SQLite) {
        return QStringLiteral(
                   "CREATE TEMP TABLE %1 (%2 varchar(%3) COLLATE NOCASE PRIMARY KEY%4) WITHOUT "
                   "ROWID")
            .arg(table, keyColumn)
            .arg(length)
            .arg(others);
    }
    return QStringLiteral(
               "CREATE TEMP TABLE %1 (%2 varchar(%3) COLLATE ucs_basic PRIMARY KEY%4) ON COMMIT "
               "DROP")
        .arg(table, keyColumn)
        .arg(length)
        .arg(others);
}

// A negative cache_size is counted in KiB, so -65536 is 64 MiB. The third argument true of
// set_config makes each setting last only until the transaction ends.
QStringList TQmSqlDialect::BulkReadSettings() const {
    if (FBackend == TQmBackend::SQLite) {
        return {QStringLiteral("PRAGMA main.cache_size = -65536")};
    }
    // For the transaction: sort memory, and no compiling of the read's plans
    // (it costs more than it saves).
    return {QStringLiteral(
        "SELECT set_config('work_mem', '256MB', true), set_config('jit', 'off', true)")};
}

// A PostgreSQL cursor without WITH HOLD exists only inside a transaction, so the DECLARE and every
// FETCH must run in the same one.
QString TQmSqlDialect::DeclareCursor(const QString& name, const QString& select) const {
    if (FBackend == TQmBackend::SQLite) return {};
    return QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR %2").arg(name, select);
}

QString TQmSqlDialect::FetchCursor(const QString& name, int rows) const {
    if (FBackend == TQmBackend::SQLite) return {};
    return QStringLiteral("FETCH FORWARD %1 FROM %2").arg(rows).arg(name);
}

// The leading underscore names PostgreSQL's array type of an element type (int4 becomes _int4).
// Columns {Key, Qty} with {varchar, int4} give INSERT INTO T (Key, Qty) SELECT * FROM
// unnest(CAST(:Key AS _varchar), CAST(:Qty AS _int4)). unnest pairs the arrays element by element
// into rows.
QString TQmSqlDialect::InsertFromArrays(const QString& table, const QStringList& columns,
                                        const QStringList& elementTypes) const {
    if (FBackend == TQmBackend::SQLite) return {};
    QStringList arrays;
    for (qsizetype i = 0; i < columns.size(); ++i)
        arrays << QStringLiteral("CAST(:%1 AS _%2)").arg(columns[i], elementTypes.value(i));
    return QStringLiteral("INSERT INTO %1 (%2) SELECT * FROM unnest(%3)")
        .arg(table, columns.join(QStringLiteral(", ")), arrays.join(QStringLiteral(", ")));
}

// Every non-null value is quoted, and its backslashes and quotes are escaped, so commas and braces
// stay inside the element. The values a"b and null give {"a\"b",NULL}; an empty list gives {}.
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

// On SQLite a DELETE that matches no row still needs the database's write lock, so it waits for
// the other writers without changing anything. On PostgreSQL the caller binds :LockKey, and the
// lock is released when the transaction ends.
QString TQmSqlDialect::LockUntilTransactionEnds(const QString& table) const {
    if (FBackend == TQmBackend::PostgreSQL)
        return QStringLiteral("SELECT pg_advisory_xact_lock(:LockKey)");
    return QStringLiteral("DELETE FROM %1 WHERE 1 = 0").arg(table);
}

// A quoted name, "X" or [X], loses its first and last character and is requoted with double
// quotes. On PostgreSQL it is also lowered, so [CfgAgncy] becomes "cfgagncy" there and "CfgAgncy"
// on SQLite.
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
            // Size is the text from "(" through its ")", e.g. "(40)". Any blanks between varchar
            // and "(" are dropped with the replaced range.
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
    // Tokens left alone give back their input text exactly.
    return Join(t, 0, static_cast<int>(t.size()));
}
