// Creates the suite's databases from the project's schema files: one DDL
// script per logical database (schema/<schema>.sql) and its seed rows
// (schema/seed/<schema>.sql and schema/seed/<schema>-*.sql), compiled into
// the program as resources and translated for the connection's back end.
// On PostgreSQL a database may also have a script of server functions
// (schema/pg/<schema>.sql), written in PostgreSQL's own form.
#pragma once

#include <QString>
#include <QStringList>

#include "QmConnectionString.h"

class TQmSQLDatabase;

namespace QmSchema {

// The statements of a script: split at ";" ending a line; "--" comment
// lines dropped.
QStringList SplitStatements(const QString& script);

// The DDL script of a logical database. Throws EQmError when missing.
QString DdlScript(const TQmLogicalDatabase& database);
// The seed scripts of a logical database, in name order (may be empty).
QStringList SeedScripts(const TQmLogicalDatabase& database);

// The PostgreSQL script of a logical database, or empty when it has none.
QString PostgreSqlScript(const TQmLogicalDatabase& database);

// Creates the tables of Database on Db (connected to that database or, on
// PostgreSQL, to its schema), then on PostgreSQL runs its PostgreSQL script
// as one batch, and when WithSeed loads the seed rows; all in one
// transaction. Throws EQmDatabaseError when a statement fails (the
// server's message first).
void Install(TQmSQLDatabase& db, const TQmLogicalDatabase& database, bool withSeed);

// PostgreSQL: prepares a database for the suite (collation) and creates
// the schema of every logical database. Db is connected without a schema.
// Throws EQmError when any of the schemas exists already.
void CreatePostgreSqlSchemas(TQmSQLDatabase& db);

// PostgreSQL: drops the schemas of every logical database with all they
// hold; used to undo a failed installation.
void DropPostgreSqlSchemas(TQmSQLDatabase& db);

}  // namespace QmSchema
