// Dataset components of the suite's data-access layer: TQmMSQuery,
// TQmMSTable and TQmMSStoredProc over a TQmSQLDatabase.
//
// A dataset holds a statement in the SQL both back ends share (see
// TQmSqlDialect) with ":Name" parameters. Open() prepares it, binds
// every parameter as a value (never as SQL text) and reads the rows:
// buffered by default, streamed once when UniDirectional is set (bulk
// reads). Text values lose their trailing blanks when read (TrimVarChar).
//
// Edit, Append, Post, Cancel and Delete change the current row through the
// dataset's updating table (the table of a TQmMSTable, the first table of
// a query's FROM clause). Editing or deleting a row takes its record lock
// (QmRecordLock) when RecordLocksMake is on and the dataset has a
// "UniqueKey" column; the lock is released on post, cancel, close and after
// the delete. Inserting takes no lock. A refused lock raises EQmDBLockError.
//
// These classes are the only place that prepares, binds and executes SQL;
// database errors leave them as EQmDatabaseError with the driver's text.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "QmErrors.h"
#include "QmSQLDatabase.h"

enum class TQmParamDirection { Input, Output, InputOutput, Result };

struct TQmParam {
    QString Name;
    QVariant Value;  // a null QVariant is SQL NULL
    TQmParamDirection Direction = TQmParamDirection::Input;

    bool IsNull() const { return Value.isNull(); }
    void Clear() { Value = QVariant(); }
};

// The parameters of a statement, in order of first appearance; names are
// compared without regard to case.
class TQmParams {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TQmParam& operator[](int index) { return FItems.at(index); }
    const TQmParam& operator[](int index) const { return FItems.at(index); }

    TQmParam* FindParam(const QString& name);
    const TQmParam* FindParam(const QString& name) const;
    // Throws EQmError "Parameter 'Name' not found" when absent.
    TQmParam& ParamByName(const QString& name);

    // Appends a parameter, or returns the existing one of that name.
    TQmParam& Add(const QString& name, TQmParamDirection direction = TQmParamDirection::Input);
    // Keeps the values of parameters whose names stay.
    void Rebuild(const QStringList& names);
    void Clear() { FItems.clear(); }

private:
    std::vector<TQmParam> FItems;
};

// One column value of the current row.
class TQmField {
public:
    TQmField() = default;
    TQmField(QString name, QVariant value, bool trimVarChar);

    const QString& FieldName() const { return FName; }
    const QVariant& Value() const { return FValue; }
    bool IsNull() const { return FValue.isNull(); }

    // Text without trailing blanks (when the dataset trims); dates as
    // "yyyy-MM-dd", date-times as "yyyy-MM-dd HH:mm:ss"; null gives "".
    QString AsString() const;
    // Null gives 0; a text that is not a whole number throws EQmError
    // "'text' is not a valid integer value".
    int AsInteger() const;
    qint64 AsLargeInt() const;
    // Null gives 0; throws EQmError "'text' is not a valid floating point value".
    double AsFloat() const;
    // Null gives false; numbers are true when nonzero.
    bool AsBoolean() const;
    // Null or unreadable gives an invalid value.
    QDateTime AsDateTime() const;
    QDate AsDate() const;

private:
    QString FName;
    QVariant FValue;
    bool FTrim = true;
};

struct TQmMSDataSetOptions {
    bool TrimVarChar = true;  // drop trailing blanks of text values
    bool QuoteNames = true;   // generated statements quote names
};

enum class TQmRefreshOption { BeforeEdit = 1, AfterInsert = 2, AfterUpdate = 4 };

enum class TQmDataSetState { Inactive, Browse, Edit, Insert };

// Behaviour shared by the three dataset classes.
class TQmCustomDataSet : public QObject {
    Q_OBJECT
public:
    explicit TQmCustomDataSet(QObject* owner = nullptr);
    ~TQmCustomDataSet() override;

    // The connection; not owned, must outlive every open of this dataset.
    TQmSQLDatabase* Connection() const { return FConnection; }
    void SetConnection(TQmSQLDatabase* connection);

    bool RecordLocksMake() const { return FRecordLocksMake; }
    void SetRecordLocksMake(bool on) { FRecordLocksMake = on; }
    // Second name of RecordLocksMake.
    bool RecordLocksCheck() const { return FRecordLocksMake; }
    void SetRecordLocksCheck(bool on) { FRecordLocksMake = on; }
    int RefreshOptions() const { return FRefreshOptions; }
    void SetRefreshOptions(int options) { FRefreshOptions = options; }
    TQmMSDataSetOptions& Options() { return FOptions; }
    const TQmMSDataSetOptions& Options() const { return FOptions; }
    static QString QmVersion() { return QStringLiteral("2.1"); }
    // Whether the current row is locked: true in edit or insert mode, and
    // when another connection holds its record lock (found by trying to
    // edit it); false when RecordLocksMake is off, the dataset is closed or
    // has no current row. Leaves a free row in browse mode, unlocked.
    bool IsLocked();

    // Read the rows once, front to back, without buffering them.
    bool UniDirectional() const { return FUniDirectional; }
    void SetUniDirectional(bool on) { FUniDirectional = on; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool on) { FReadOnly = on; }

    TQmParams& Params() { return FParams; }
    const TQmParams& Params() const { return FParams; }
    TQmParam& ParamByName(const QString& name) { return FParams.ParamByName(name); }

    // Runs the statement and positions on the first row. Connects first if
    // needed. Throws EQmDatabaseError on failure; the dataset stays closed.
    void Open();
    // Opens the dataset for its readers without running the statement: it
    // runs (as Open) when the rows or fields are first read, and not at
    // all when the dataset is closed or opened again before that. Errors
    // of the statement reach that first reader; the dataset is then closed.
    void OpenWhenRead();
    void Close();
    bool Active() const { return FActive; }

    bool Eof() const;
    bool IsEmpty() const;
    void Next();
    // Back to the first row. Throws EQmError on a unidirectional dataset.
    void First();
    // Number of rows; buffered datasets only (-1 when unidirectional).
    int RecordCount() const;

    int FieldCount() const;
    QString FieldName(int index) const;
    // Index of the named column (without regard to case), or -1.
    int FieldIndex(const QString& name) const;
    TQmField Fields(int index) const;
    // Throws EQmError "Field 'Name' not found" when the column is absent.
    TQmField FieldByName(const QString& name) const;
    std::optional<TQmField> FindField(const QString& name) const;

    // Moves to the first buffered row whose fields (";"-separated names)
    // equal Values (compared as trimmed text, without regard to case when
    // CaseInsensitive). Returns whether a row was found; the position stays
    // when none is.
    bool Locate(const QString& fieldNames, const QVariantList& values, bool caseInsensitive);

    // --- Changing rows --------------------------------------------------------
    TQmDataSetState State() const { return FActive ? FState : TQmDataSetState::Inactive; }
    // Puts the current row into edit mode: takes its record lock, then
    // re-reads the row from the server when RefreshOptions has BeforeEdit
    // (rows with a UniqueKey column). Nothing happens in edit or insert
    // mode. Throws EQmDBLockError when another connection holds the row,
    // EQmError when the dataset is closed, empty, unidirectional, read-only
    // or has no updating table, EQmDatabaseError when the row is gone; the
    // row then stays in browse mode and no lock is held.
    void Edit();
    // A new row with every column null, in insert mode; takes no lock.
    // Throws EQmError as Edit does for a dataset that cannot be changed.
    void Append();
    // Sets column Name of the row in edit or insert mode. Throws EQmError
    // in browse mode and for an unknown column.
    void SetFieldValue(const QString& name, const QVariant& value);
    // Writes the row: an edited row as an UPDATE of its changed columns
    // (nothing when none changed), a new row as an INSERT of the columns
    // set. Then browse mode, and an edited row's lock is released. On
    // failure the row stays in its mode (and locked); the error passes
    // through. An UPDATE that finds no row fails with EQmDatabaseError.
    void Post();
    // Drops the changes; releases an edited row's lock.
    void Cancel();
    // Deletes the current row: takes its record lock, deletes the row and
    // releases the lock, whether or not the delete succeeded. Edit mode is
    // cancelled first; in insert mode the new row is only dropped.
    void Delete();
    // Rows the last Post or Delete changed in the database.
    int RowsAffected() const { return FRowsAffected; }

    // Runs a statement that returns no rows; returns the rows affected.
    int ExecSQL();
    // Runs a data change once per row, as one batch: every parameter's
    // Value holds a QVariantList of Rows values. Returns Rows.
    int ExecBatch(int rows);

    // Drops the prepared statement; the connection calls it before it closes.
    void ReleaseStatement();
    // The connection's session was lost: drops the prepared statement
    // without a word to the server; buffered rows stay readable, a stream
    // being read is closed, and a held record lock went with the session.
    void DropStatement() noexcept;

    // Master/detail link: the parameters named in DetailFields (";"-
    // separated) take the values of MasterFields of Master's current row.
    // Master is not owned; the link clears itself when Master goes.
    void SetMasterLink(TQmCustomDataSet* master, const QString& masterFields,
                       const QString& detailFields);
    TQmCustomDataSet* MasterSource() const { return FMasterSource; }
    QString MasterFields() const { return FMasterFields; }
    QString DetailFields() const { return FDetailFields; }
    // Copies the master's current values into the detail parameters and
    // opens the dataset again. Throws EQmError when a field or parameter
    // is missing.
    void RefreshFromMaster();

protected:
    // The statement this dataset runs, in the SQL both back ends share.
    virtual QString StatementText() const = 0;
    // The table Post and Delete write, as the statement names it; empty
    // when the dataset cannot be changed.
    virtual QString UpdatingTable() const = 0;
    // Binds and executes StatementText. The statement is prepared once and
    // reused while its text and connection stay.
    QSqlQuery& Execute();
    TQmSQLDatabase& RequireConnection() const;
    // Prepares StatementText unless it is prepared already. False when it
    // has no parameters: it then runs as the text FUnpreparedText.
    bool PrepareStatement(TQmSQLDatabase& db);

private:
    // Runs the statement of OpenWhenRead, once; readers call it first.
    void OpenPending() const;
    void ReadCurrentRow();
    QVariant CurrentValue(int index) const;

    // Throws EQmError unless the current row can be changed.
    void CheckModifiable() const;
    // The record lock of the current row (AcquireRecordLock) and its
    // release (ReleaseRecordLock, never throws).
    void AcquireRecordLock();
    void ReleaseRecordLock() noexcept;
    // The lock error for the lock FLockTableName, with the holder's details
    // when they can be read, else with Failure (why the store failed) when
    // given.
    EQmDBLockError BuildLockError(const QString& failure) const;
    bool ProbeRecordLocked();
    // Re-reads the current row by its UniqueKey.
    void RefreshCurrentRow();
    // Condition that selects Row in the updating table: its UniqueKey, or
    // every column's value; adds its values to Params.
    QString RowCondition(const std::vector<QVariant>& row, QVariantMap& params) const;
    // Runs a change on the connection; returns the rows affected.
    int RunChange(const QString& sql, const QVariantMap& params);
    QString QuotedName(const QString& name) const;
    // Index of the UniqueKey column, or -1.
    int UniqueKeyIndex() const { return FieldIndex(QStringLiteral("UniqueKey")); }

    QPointer<TQmSQLDatabase> FConnection;
    QPointer<TQmCustomDataSet> FMasterSource;
    QString FMasterFields;
    QString FDetailFields;
    bool FRecordLocksMake = true;
    int FRefreshOptions = static_cast<int>(TQmRefreshOption::BeforeEdit);
    TQmMSDataSetOptions FOptions;
    bool FUniDirectional = false;
    bool FReadOnly = false;
    TQmParams FParams;

    bool FActive = false;
    bool FOpenPending = false;  // OpenWhenRead: active, statement not yet run
    // The prepared statement: its text, and for each "?" marker the
    // index of its parameter (-1: none, bound as NULL).
    std::unique_ptr<QSqlQuery> FQuery;
    QString FPreparedText;
    QString FUnpreparedText;
    std::vector<int> FMarkerParams;
    std::vector<QString> FFieldNames;
    std::vector<std::vector<QVariant>> FRows;  // buffered rows
    int FRecNo = 0;
    bool FStreamEof = true;

    TQmDataSetState FState = TQmDataSetState::Browse;
    std::vector<QVariant> FEditRow;  // the row in edit or insert mode
    std::vector<bool> FModified;     // per column of FEditRow
    int FRowsAffected = 0;
    // Name of the record lock held for the current row; empty when none.
    QString FLockTableName;
};

// A dataset over one SQL statement.
class TQmMSQuery : public TQmCustomDataSet {
    Q_OBJECT
public:
    explicit TQmMSQuery(QObject* owner = nullptr);

    QString SQL() const { return FSQL; }
    // Sets the statement; the parameter list follows its ":Name" markers,
    // keeping the values of names that stay.
    void SetSQL(const QString& sql);

    // The condition of the statement's top-level WHERE clause (empty when
    // there is none).
    QString Where() const;
    // Replaces the top-level WHERE condition (adds one when there is none;
    // an empty condition removes it). Columns, joins and ordering stay.
    void SetWhere(const QString& condition);
    // ORDER BY list of the statement, without the keywords.
    QString OrderBy() const;
    void SetOrderBy(const QString& orderBy);

    // Search-query properties that a plain query must leave at their defaults.
    QString IndexName;
    QStringList IndexDefs;
    QString TableName;
    bool AutoLoadIndexDefs = true;

    // Load check: throws EQmError "TQmMSQuery 'name' must be converted to
    // TQmMSSearchQuery" when a search-query property is set.
    void Loaded();

protected:
    QString StatementText() const override { return FSQL; }
    // The first table of the top-level FROM clause.
    QString UpdatingTable() const override;

private:
    QString FSQL;
};

// A dataset over one table, optionally filtered and ordered.
class TQmMSTable : public TQmCustomDataSet {
    Q_OBJECT
public:
    explicit TQmMSTable(QObject* owner = nullptr);

    QString TableName() const { return FTableName; }
    // Throws EQmError when Name is not a plain name, optionally qualified
    // by a logical database ("CFG.CfgAgncy").
    void SetTableName(const QString& name);
    // Filter condition, applied while Filtered.
    QString Filter() const { return FFilter; }
    void SetFilter(const QString& filter) { FFilter = filter; }
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool on) { FFiltered = on; }
    // Sort fields, comma-separated.
    QString OrderFields() const { return FOrderFields; }
    void SetOrderFields(const QString& fields) { FOrderFields = fields; }

protected:
    QString StatementText() const override;
    QString UpdatingTable() const override { return FTableName; }

private:
    QString FTableName;
    QString FFilter;
    bool FFiltered = false;
    QString FOrderFields;
};

class TQmMSStoredProc;

// Server-side procedures of the embedded back end, implemented in C++. A
// procedure reads its input parameters from Params and sets its outputs
// (and the "RETURN_VALUE" result) there.
class TQmNativeProcedures {
public:
    using Procedure = std::function<void(TQmSQLDatabase& db, TQmParams& params)>;
    // Registers Proc under Name (compared without regard to case),
    // replacing an earlier one.
    static void Register(const QString& name, Procedure proc);
    static const Procedure* Find(const QString& name);
};

// A call of a stored procedure. On PostgreSQL it runs "SELECT * FROM
// name(inputs...)" and takes the outputs from the result's columns of the
// same names; on SQLite it runs the registered native procedure.
class TQmMSStoredProc : public TQmCustomDataSet {
    Q_OBJECT
public:
    explicit TQmMSStoredProc(QObject* owner = nullptr);

    // The procedure name; an on-site group number (";1") is dropped.
    QString StoredProcName() const { return FStoredProcName; }
    void SetStoredProcName(const QString& name);

    // Runs the procedure. Throws EQmDatabaseError when it fails or, on
    // SQLite, when no native procedure of that name is registered.
    void ExecProc();

protected:
    QString StatementText() const override;
    QString UpdatingTable() const override { return {}; }

private:
    QString FStoredProcName;
};
