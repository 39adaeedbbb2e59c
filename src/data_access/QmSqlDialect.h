// Turns the on-site (SQL Server) spelling of a statement into the form of
// the back end a connection speaks.
//
// Every statement of the program is written once, in the on-site dialect.
// This unit rewrites:
//   TOP n                         -> LIMIT n at the end of its SELECT
//   [name], "name"                -> "name" (lower case on PostgreSQL)
//   DB..Table, DB.dbo.Table       -> DB.Table (the connection's own database
//   dbo.Table                     -> Table     becomes "main" on SQLite)
//   (readuncommitted), WITH (NOLOCK) -> removed
//   text + text                   -> text || text (an operand is a string
//                                    literal or a call of a text function)
//   GETDATE(), ISNULL(a, b), LEN(x) -> the back end's equivalents
//   COLUMNPROPERTY(OBJECT_ID('T'), c, 'PRECISION') -> declared length of T.c
//   LIKE                          -> case-insensitive LIKE on PostgreSQL
// Text comparisons are case-insensitive on both back ends through the column
// collation the schema gives every text column (NOCASE on SQLite, the
// nondeterministic "qm_ci" collation on PostgreSQL); see TranslateDdl.
//
// Parameters (":Name"), string literals and comments pass through unchanged.
#pragma once

#include "QmConnectionString.h"

#include <QList>
#include <QString>

// A column of a temporary table: its name and its type as PostgreSQL
// spells it.
struct TQmColumnDecl {
    QString Name;
    QString Type;
};

class TQmSqlDialect {
public:
    // OwnDatabase is the logical name of the database the connection opened
    // (e.g. "UCR"); on SQLite its qualifier becomes "main".
    explicit TQmSqlDialect(TQmBackend backend, QString ownDatabase = {});

    TQmBackend Backend() const { return FBackend; }

    // The statement in this back end's form.
    QString Translate(const QString& onSiteSql) const;

    // A CREATE TABLE / CREATE INDEX script written with the on-site column
    // types (varchar(n), int, smallint, money, bit, date, datetime) in this
    // back end's form. Every varchar column gets the case-insensitive
    // collation.
    QString TranslateDdl(const QString& onSiteDdl) const;

    // Statements that prepare a new PostgreSQL database for TranslateDdl
    // output (the collation); empty on SQLite.
    static QStringList PostgreSqlPrelude();

    // --- Fragments of bulk reads, per back end ------------------------------
    // (In this back end's form; Translate leaves them as they are.)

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
    QString FOwnDatabase;
};
