// Parsed form of an OLE DB style connection string ("Name=Value;...").
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

enum class TQmBackend { SQLite, PostgreSQL };

// The back end's name as users know it: "SQLite", "PostgreSQL".
QString BackendDisplayName(TQmBackend backend);

// Name=Value pairs of a connection string; names compared without regard
// to case, the first occurrence of a name wins. A value may be enclosed in
// double or single quotes; inside, ";" and "=" are part of the value and
// the enclosing quote is written twice. The quotes are removed when read.
class TQmConnectionString {
public:
    TQmConnectionString() = default;
    explicit TQmConnectionString(const QString& text);

    // Value as it must be written after "Name=": unchanged when it holds
    // no ";", "=", quote or outer blank, else enclosed in double quotes
    // with every inner double quote doubled. Throws EQmError naming What
    // when the value holds a line break or another control character,
    // which no connection string (nor the configuration file) can carry.
    static QString QuoteValue(const QString& value, const QString& what);
    // "Name=" and the quoted Value.
    static QString Entry(const QString& name, const QString& value);

    // The ";"-separated entries of Text as written (quotes kept); a ";"
    // inside a quoted value does not separate. Like QString::split, empty
    // entries are kept and the empty text gives one empty entry.
    static QStringList SplitEntries(const QString& text);

    // The value of Name, or the empty text when absent.
    QString Value(const QString& name) const;
    bool Has(const QString& name) const;

    // The connection string with any password value replaced by "***";
    // fit for messages and logs.
    QString Masked() const;

    const QString& Text() const { return FText; }

private:
    struct TPair {
        QString Name;
        QString Value;
    };
    QString FText;
    std::vector<TPair> FEntries;
};

// The logical databases of the suite, with their SQLite file names and
// PostgreSQL schema names.
struct TQmLogicalDatabase {
    QString Name;        // canonical logical name, e.g. "UCR", "CFG"
    QString FileName;    // SQLite file, e.g. "ucr.db"
    QString SchemaName;  // PostgreSQL schema, e.g. "ucr"
};

// All logical databases, administration database first.
const std::vector<TQmLogicalDatabase>& QmLogicalDatabases();

// The logical database named Name (without regard to case; "Cfg" and
// "EmpMast" are the same as "CFG" and "EMPMAST"), or nullptr.
const TQmLogicalDatabase* FindLogicalDatabase(const QString& name);

// The logical database whose SQLite file name is FileName (the base name of
// a "Data Source"), or nullptr.
const TQmLogicalDatabase* FindLogicalDatabaseByFile(const QString& fileName);
