/*
 * Installs the suite's databases from schema scripts compiled in as resources. Install splits the
 * DDL script into statements, translates each for the back end and runs it. It then runs the
 * optional PostgreSQL script as one batch and, if asked, the seed scripts untranslated, all inside
 * one transaction. On PostgreSQL, CreatePostgreSqlSchemas must run first on a database without the
 * suite's schemas. DropPostgreSqlSchemas removes what an install left behind.
 */
#include "QmSchema.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include "QmErrors.h"
#include "QmMSAccess.h"
#include "QmPgRecordLocks.h"
#include "QmSQLDatabase.h"

namespace {

QString ReadResource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw EQmError(QStringLiteral("Schema file %1 is missing from this build.").arg(path));
    }
    return QString::fromUtf8(file.readAll());
}

// Runs one statement that is already in the back end's form.
void RunNative(TQmSQLDatabase& db, const QString& statement) {
    QSqlQuery query(db.SqlDatabase());
    if (!query.exec(statement)) {
        // The statement is flattened to one line and cut at 500 characters so the message stays
        // readable.
        throw EQmDatabaseError(query.lastError().text() + QStringLiteral("\nStatement: ") +
                               statement.simplified().left(500));
    }
}

// Runs a script of several statements in one batch, unchanged.
void RunScript(TQmSQLDatabase& db, const QString& script, const QString& name) {
    // The whole text goes to a single exec, so a ";" inside a function body never splits it.
    QSqlQuery query(db.SqlDatabase());
    if (!query.exec(script)) {
        throw EQmDatabaseError(query.lastError().text() + QStringLiteral("\nScript: ") + name);
    }
}

QString PostgreSqlScriptPath(const TQmLogicalDatabase& database) {
    return QStringLiteral(":/schema/pg/%1.sql").arg(database.SchemaName);
}

}  // namespace

namespace QmSchema {

// For example, the lines "CREATE TABLE T (", "  A INT" and ");" give "CREATE TABLE T (\n  A
// INT\n)". A line ending in ";" is added trimmed and without the ";", while other lines keep their
// indentation. Blank lines are skipped only between statements, and only lines starting with "--"
// are dropped. Text after the last ";" still becomes a statement, and an empty script gives an
// empty list.
QStringList SplitStatements(const QString& script) {
    QStringList statements;
    QString current;
    for (const QString& line : script.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QStringLiteral("--")) || (trimmed.isEmpty() && current.isEmpty()))
            continue;
        if (trimmed.endsWith(u';')) {
            current += trimmed.left(trimmed.size() - 1);
            if (!current.trimmed().isEmpty()) statements << current.trimmed();
            current.clear();
        } else {
            current += line + u'\n';
        }
    }
    if (!current.trimmed().isEmpty()) statements << current.trimmed();
    return statements;
}

QString DdlScript(const TQmLogicalDatabase& database) {
    return ReadResource(QStringLiteral(":/schema/%1.sql").arg(database.SchemaName));
}

QString PostgreSqlScript(const TQmLogicalDatabase& database) {
    const QString path = PostgreSqlScriptPath(database);
    return QFile::exists(path) ? ReadResource(path) : QString();
}

QStringList SeedScripts(const TQmLogicalDatabase& database) {
    const QDir seeds(QStringLiteral(":/schema/seed"));
    QStringList scripts;
    const QStringList names = seeds.entryList({database.SchemaName + QStringLiteral(".sql"),
                                               database.SchemaName + QStringLiteral("-*.sql")},
                                              QDir::Files, QDir::Name);
    // ReadResource throws if a listed name cannot be opened.
    for (const QString& name : names) scripts << ReadResource(seeds.filePath(name));
    return scripts;
}

void Install(TQmSQLDatabase& db, const TQmLogicalDatabase& database, bool withSeed) {
    db.Connect();
    const TQmSqlDialect& dialect = db.Dialect();
    TQmTransaction transaction(db);
    for (const QString& statement : SplitStatements(DdlScript(database))) {
        RunNative(db, dialect.TranslateDdl(statement));
    }
    if (dialect.Backend() == TQmBackend::PostgreSQL) {
        const QString script = PostgreSqlScript(database);
        if (!script.isEmpty()) {
            // mid(2) drops the resource prefix ":/" from the name shown in an error.
            RunScript(db, script, PostgreSqlScriptPath(database).mid(2));
        }
    }
    if (withSeed) {
        for (const QString& script : SeedScripts(database)) {
            for (const QString& statement : SplitStatements(script)) {
                // Seed statements skip TranslateDdl and must already suit the back end.
                RunNative(db, statement);
            }
        }
    }
    // A failing statement throws before Commit, so nothing is committed.
    transaction.Commit();
}

void CreatePostgreSqlSchemas(TQmSQLDatabase& db) {
    db.Connect();
    if (db.Backend() != TQmBackend::PostgreSQL) {
        throw EQmError(QStringLiteral("Schemas are created on PostgreSQL only."));
    }
    QStringList existing;
    {
        // The query is scoped so it ends before the transaction opens.
        TQmMSQuery query;
        query.SetConnection(&db);
        query.SetSQL(QStringLiteral("SELECT nspname FROM pg_namespace"));
        query.Open();
        for (; !query.Eof(); query.Next()) existing << query.Fields(0).AsString();
    }
    // Every schema is checked before anything changes, so an existing one leaves the database as
    // it was.
    for (const TQmLogicalDatabase& logical : QmLogicalDatabases()) {
        if (existing.contains(logical.SchemaName, Qt::CaseInsensitive)) {
            throw EQmError(QStringLiteral("The database already holds the schema \"%1\"; nothing "
                                          "was changed. Use an empty database.")
                               .arg(logical.SchemaName));
        }
    }
    TQmTransaction transaction(db);
    for (const QString& statement : TQmSqlDialect::PostgreSqlPrelude()) RunNative(db, statement);
    RunNative(db, TQmPgRecordLocks::HolderTableDdl());
    for (const TQmLogicalDatabase& logical : QmLogicalDatabases()) {
        RunNative(db, QStringLiteral("CREATE SCHEMA %1").arg(logical.SchemaName));
    }
    transaction.Commit();
}

void DropPostgreSqlSchemas(TQmSQLDatabase& db) {
    db.Connect();
    // There is no transaction and IF EXISTS is used, so schemas already gone are skipped, and a
    // failing drop stops the ones after it.
    for (const TQmLogicalDatabase& logical : QmLogicalDatabases()) {
        RunNative(db, QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(logical.SchemaName));
    }
}

}  // namespace QmSchema
