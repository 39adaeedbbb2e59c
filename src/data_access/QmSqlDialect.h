// What the SQL of SQLite and PostgreSQL spells differently.
//
// Every statement of the program is written once, in the SQL both back ends
// share: COALESCE, ||, LIMIT, CURRENT_TIMESTAMP, standard joins, names
// unquoted or quoted in lower case ("primary"), bound parameters (":Name").
// Tables of the connection's own database are named without a qualifier,
// those of the suite's other databases by the logical name ("CFG.CfgAgncy"):
// on SQLite the other databases are attached under that name, on PostgreSQL
// it names the schema. What differs comes from the functions below, each a
// small text per back end.
//
// Text comparisons are case-insensitive on both back ends through the column
// collation the schema gives every text column (NOCASE on SQLite, the
// nondeterministic "qm_ci" collation on PostgreSQL); see TranslateDdl.
#pragma once

#include <QList>
#include <QString>

#include "QmConnectionString.h"

// A column of a temporary table: its name and its type as PostgreSQL
// spells it.
struct TQmColumnDecl {
    QString Name;
    QString Type;
};

class TQmSqlDialect {
public:
    explicit TQmSqlDialect(TQmBackend backend);

    TQmBackend Backend() const { return FBackend; }

    // --- Expressions -------------------------------------------------------

    // The current local date and time, to the second.
    QString LocalNow() const;
    // Expression LIKE Pattern without regard to case. PostgreSQL cannot match
    // a pattern under the nondeterministic collation of the text columns, so
    // there the match runs under the default collation with ILIKE.
    QString Like(const QString& expression, const QString& pattern) const;
    // A condition true when the date column Expression holds a value that
    // is not a date: on SQLite any value but the text "YYYY-MM-DD" of a
    // real day from the year 0001 on (an impossible day such as
    // "2025-02-30", another form, a number, an empty text); never on
    // PostgreSQL, whose date columns hold dates only. A null is no such
    // value: it is a missing date.
    QString NotADate(const QString& expression) const;
    // The declared length of a text column of Table (a plain table name of
    // the connection's own database) whose name is the value of
    // ColumnExpression (e.g. a parameter); NULL when there is no such column.
    QString ColumnLength(const QString& table, const QString& columnExpression) const;

    // --- Schema creation -----------------------------------------------------

    // A CREATE TABLE / CREATE INDEX script written with the on-site column
    // types (varchar(n), int, smallint, money, bit, date, datetime) in this
    // back end's form. Every varchar column gets the case-insensitive
    // collation.
    QString TranslateDdl(const QString& onSiteDdl) const;

    // Statements that prepare a new PostgreSQL database for TranslateDdl
    // output (the collation); empty on SQLite.
    static QStringList PostgreSqlPrelude();

    // --- Fragments of bulk reads, per back end ------------------------------

    // A text key as bulk reads join and order on: the value itself under the
    // NOCASE collation on SQLite; upper(Expression) under a deterministic
    // (byte-wise) collation on PostgreSQL, so that joins and sorts of keys
    // do not go through the case-insensitive collation.
    QString TextKey(const QString& expression) const;
    // CREATE of a temporary table of text keys (Table, its primary key
    // KeyColumn of up to Length characters compared as TextKey compares,
    // then Others). On SQLite the other columns have no type, so that a
    // value copied into them stays as it was stored. The table lives until
    // it is dropped (SQLite) or the transaction ends (PostgreSQL).
    QString CreateKeyTable(const QString& table, const QString& keyColumn, int length,
                           const QList<TQmColumnDecl>& others) const;
    // Settings of a connection for a bulk read inside a transaction: a
    // larger page cache (64 MiB) on SQLite, sort memory for the transaction
    // on PostgreSQL.
    QStringList BulkReadSettings() const;
    // PostgreSQL: the DECLARE of a forward-only cursor Name over Select and
    // the FETCH of its next Rows rows. Empty on SQLite, where a statement is
    // read forward while others are open on the same connection.
    QString DeclareCursor(const QString& name, const QString& select) const;
    QString FetchCursor(const QString& name, int rows) const;
    // PostgreSQL: one INSERT of many rows into Table: Columns, each bound
    // from the parameter of the same name holding an ArrayLiteral of the
    // column's values, whose elements are of ElementTypes ("int4",
    // "varchar"). Empty on SQLite, where a prepared insert runs once per
    // row inside the process.
    QString InsertFromArrays(const QString& table, const QStringList& columns,
                             const QStringList& elementTypes) const;
    // The PostgreSQL text of an array of Values: {"a","b",NULL}.
    static QString ArrayLiteral(const QVariantList& values);

    // A statement that makes the other writers of Table wait until the
    // current transaction ends. On SQLite it takes the write lock of the
    // table's database (waiting for it up to the busy timeout; it must be
    // the transaction's first statement on that database, or SQLite fails
    // at once instead of waiting). On PostgreSQL it takes the advisory lock
    // of the parameter ":LockKey" until the transaction ends.
    QString LockUntilTransactionEnds(const QString& table) const;

private:
    TQmBackend FBackend;
};
