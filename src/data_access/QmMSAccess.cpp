/*
 * Implements a dataset layer over Qt SQL: parameter lists, typed field reads, and datasets that
 * run a statement on a TQmSQLDatabase connection and either buffer every row or stream them one at
 * a time. Statement text is turned into positional markers, prepared once and reused until the
 * text changes, and parameter values are bound in the back end's stored form. Edit, Append, Post
 * and Delete build INSERT, UPDATE and DELETE statements against the table UpdatingTable names,
 * optionally guarded by a record lock from the connection's lock store. Queries, tables and stored
 * procedures differ mainly in how they produce the statement text and the table to change.
 */
#include "QmMSAccess.h"

#include "QmRecordLock.h"
#include "QmSQLDatabase.h"
#include "QmSqlText.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>

namespace {

// A value in the form the back end stores it (see the value conventions of
// the suite's databases): flags as 0/1, dates and times as text on SQLite.
QVariant ToBindValue(const QVariant& value, TQmBackend backend) {
    // Null and invalid values both become an invalid QVariant, which binds as SQL NULL.
    if (value.isNull() || !value.isValid()) return QVariant();
    switch (value.metaType().id()) {
        case QMetaType::Bool:
            return value.toBool() ? 1 : 0;
        case QMetaType::QDate:
            return value.toDate().toString(Qt::ISODate);
        case QMetaType::QDateTime: {
            const QDateTime dt = value.toDateTime();
            // SQLite text stops at whole seconds; other back ends keep milliseconds.
            return backend == TQmBackend::SQLite
                       ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                       : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        }
        case QMetaType::QTime:
            // Only hours and minutes are kept, so seconds of a QTime are lost.
            return value.toTime().toString(QStringLiteral("HH:mm"));
        default:
            return value;
    }
}

// Strips trailing plain spaces only; leading spaces, tabs and other whitespace stay.
QString TrimRight(const QString& s) {
    qsizetype end = s.size();
    while (end > 0 && s[end - 1] == u' ') --end;
    return s.left(end);
}

QDateTime ParseDateTime(const QString& text) {
    const QString s = text.trimmed();
    if (s.isEmpty()) return {};
    // Formats are tried in this order and the first valid parse wins; ISO with milliseconds is the
    // last resort, and text none of them accepts gives an invalid QDateTime.
    for (const char* format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss",
                               "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(format));
        if (dt.isValid()) return dt;
    }
    return QDateTime::fromString(s, Qt::ISODateWithMs);
}

// The parts of a qualified table name ("UCR..UCR", "[dbo].[UCR]"), without
// brackets or quotes; ".." gives an empty part.
QStringList NameParts(const QString& name) {
    // Each '.' closes the current part, so "UCR..UCR" gives ["UCR", "", "UCR"] and a name without
    // dots gives one part.
    QStringList parts;
    QString part;
    for (const QmSqlText::Token& t : QmSqlText::Tokenize(name)) {
        if (QmSqlText::IsSymbol(t, u'.')) {
            parts << part;
            part.clear();
        } else if (t.Kind == QmSqlText::TokenKind::QuotedName) {
            // A quoted name loses its first and last characters, the surrounding quotes or
            // brackets.
            part += t.Text.mid(1, t.Text.size() - 2);
        } else if (QmSqlText::IsSignificant(t)) {
            part += t.Text;
        }
    }
    parts << part;
    return parts;
}

// The database a qualified name points into, or Own when it names none.
QString NameDatabase(const QStringList& parts, const QString& own) {
    // Three or more parts with a non-empty first part: that part is the database, so ["UCR", "",
    // "UCR"] gives "UCR" while ["", "", "UCR"] gives Own.
    if (parts.size() >= 3 && !parts[0].isEmpty()) return parts[0];
    // Two parts take the first as the database unless it is "dbo" in any letter case, so "dbo.UCR"
    // stays in Own; one part always gives Own.
    if (parts.size() == 2 && parts[0].compare(u"dbo", Qt::CaseInsensitive) != 0) return parts[0];
    return own;
}

// Shared texts: kLockRefused opens every lock error, and kRowGone is thrown when a refresh or
// update finds no row.
const QString kLockRefused = QStringLiteral("The requested lock could not be granted.");
const QString kRowGone = QStringLiteral("The record was not found; another user may have changed or deleted it.");

}  // namespace

// --- TQmParams --------------------------------------------------------------

TQmParam* TQmParams::FindParam(const QString& name) {
    // Case-insensitive linear search; the first matching entry wins.
    for (TQmParam& p : FItems)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

const TQmParam* TQmParams::FindParam(const QString& name) const {
    // The const overload reuses the non-const search, which changes nothing.
    return const_cast<TQmParams*>(this)->FindParam(name);
}

TQmParam& TQmParams::ParamByName(const QString& name) {
    if (TQmParam* p = FindParam(name)) return *p;
    throw EQmError(QStringLiteral("Parameter '%1' not found").arg(name));
}

// An existing name is returned as it is: its value and direction are not reset to the requested
// ones.
TQmParam& TQmParams::Add(const QString& name, TQmParamDirection direction) {
    if (TQmParam* p = FindParam(name)) return *p;
    FItems.push_back({name, QVariant(), direction});
    return FItems.back();
}

// Builds the list anew in the order of Names: surviving names keep their value and direction, new
// names start null with a value-initialised direction, and names no longer listed are dropped.
void TQmParams::Rebuild(const QStringList& names) {
    std::vector<TQmParam> items;
    for (const QString& name : names) {
        // Looks in the old list, since FItems is replaced only after the loop.
        const TQmParam* old = FindParam(name);
        items.push_back(old ? TQmParam{name, old->Value, old->Direction} : TQmParam{name, {}, {}});
    }
    FItems = std::move(items);
}

// --- TQmField ---------------------------------------------------------------

TQmField::TQmField(QString name, QVariant value, bool trimVarChar)
    : FName(std::move(name)), FValue(std::move(value)), FTrim(trimVarChar) {}

QString TQmField::AsString() const {
    // Null gives an empty string; dates are ISO and date-times are cut to whole seconds.
    if (FValue.isNull()) return {};
    switch (FValue.metaType().id()) {
        case QMetaType::QDate:
            return FValue.toDate().toString(Qt::ISODate);
        case QMetaType::QDateTime:
            return FValue.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        case QMetaType::QString:
            // Trailing spaces are dropped only when the field was built with trimVarChar.
            return FTrim ? TrimRight(FValue.toString()) : FValue.toString();
        default:
            return FValue.toString();
    }
}

qint64 TQmField::AsLargeInt() const {
    // Null reads as 0 rather than failing.
    if (FValue.isNull()) return 0;
    if (FValue.metaType().id() == QMetaType::QString) {
        bool ok = false;
        // Text is trimmed and must be a whole integer: " 42 " gives 42, while "4.2" or "abc"
        // throws.
        const qint64 v = FValue.toString().trimmed().toLongLong(&ok);
        if (!ok) {
            throw EQmError(QStringLiteral("'%1' is not a valid integer value").arg(FValue.toString()));
        }
        return v;
    }
    // Doubles are rounded to the nearest integer, e.g. 2.5 gives 3; other types convert through
    // toLongLong.
    if (FValue.metaType().id() == QMetaType::Double) return qRound64(FValue.toDouble());
    return FValue.toLongLong();
}

int TQmField::AsInteger() const {
    const qint64 v = AsLargeInt();
    // Reads as 64 bits first, so values outside int, such as 3000000000, throw instead of
    // wrapping.
    if (v < INT_MIN || v > INT_MAX) {
        throw EQmError(QStringLiteral("'%1' is not a valid integer value").arg(v));
    }
    return static_cast<int>(v);
}

double TQmField::AsFloat() const {
    if (FValue.isNull()) return 0.0;
    bool ok = false;
    // Text is trimmed before parsing; any value that does not convert to a double throws.
    const double v = FValue.metaType().id() == QMetaType::QString
                         ? FValue.toString().trimmed().toDouble(&ok)
                         : FValue.toDouble(&ok);
    if (!ok) {
        throw EQmError(
            QStringLiteral("'%1' is not a valid floating point value").arg(FValue.toString()));
    }
    return v;
}

bool TQmField::AsBoolean() const {
    if (FValue.isNull()) return false;
    // Text is true only for "true" in any case or a non-zero integer, so "yes", "false" and "abc"
    // all read as false.
    if (FValue.metaType().id() == QMetaType::QString) {
        const QString s = FValue.toString().trimmed();
        if (s.compare(u"true", Qt::CaseInsensitive) == 0) return true;
        bool ok = false;
        const qint64 v = s.toLongLong(&ok);
        return ok && v != 0;
    }
    // Non-text values count as true when either their integer form is non-zero or Qt's own toBool
    // says true.
    return FValue.toLongLong() != 0 || FValue.toBool();
}

QDateTime TQmField::AsDateTime() const {
    if (FValue.isNull()) return {};
    switch (FValue.metaType().id()) {
        case QMetaType::QDateTime:
            return FValue.toDateTime();
        case QMetaType::QDate:
            // A date becomes the start of that day in local time.
            return FValue.toDate().startOfDay();
        default:
            // Any other type is read as text through the ParseDateTime formats.
            return ParseDateTime(FValue.toString());
    }
}

QDate TQmField::AsDate() const {
    if (FValue.isNull()) return {};
    switch (FValue.metaType().id()) {
        case QMetaType::QDate:
            return FValue.toDate();
        case QMetaType::QDateTime:
            return FValue.toDateTime().date();
        default: {
            // A stored date needs no time zone: read its date part directly.
            const QString text = FValue.toString().trimmed();
            // The first ten characters are tried as yyyy-MM-dd, so a date followed by a time still
            // gives its date without any time-zone shift; otherwise AsDateTime parses the whole
            // text.
            const QDate date = QDate::fromString(QStringView(text).left(10), Qt::ISODate);
            return date.isValid() ? date : AsDateTime().date();
        }
    }
}

// --- TQmCustomDataSet -------------------------------------------------------

namespace {

// PostgreSQL: reads the end of a statement's results, so that the session is
// idle between statements (and a server ending it can be told apart).
void EndResults(QSqlQuery& query, const TQmSQLDatabase* db) {
    // Only live PostgreSQL connections read past the results; other back ends and closed
    // connections are left alone.
    if (db && db->Connected() && db->Backend() == TQmBackend::PostgreSQL) query.nextResult();
}

}  // namespace

TQmCustomDataSet::TQmCustomDataSet(QObject* owner) : QObject(owner) {}

TQmCustomDataSet::~TQmCustomDataSet() {
    // The statement is released first because ReleaseStatement may still use FConnection.
    ReleaseStatement();
    if (FConnection) FConnection->UnregisterDataSet(this);
}

// Setting the same connection again keeps the prepared statement; a new one drops it, since it was
// prepared on the old connection's database.
void TQmCustomDataSet::SetConnection(TQmSQLDatabase* connection) {
    if (FConnection == connection) return;
    ReleaseStatement();
    if (FConnection) FConnection->UnregisterDataSet(this);
    FConnection = connection;
    if (FConnection) FConnection->RegisterDataSet(this);
}

TQmSQLDatabase& TQmCustomDataSet::RequireConnection() const {
    // The message names the dataset by objectName, or "Dataset" when it has none.
    if (!FConnection) {
        throw EQmError(QStringLiteral("%1: no connection is set.")
                           .arg(objectName().isEmpty() ? QStringLiteral("Dataset") : objectName()));
    }
    return *FConnection;
}

// Returns true when the statement has markers and runs prepared, false when Execute must run
// FUnpreparedText as it is.
bool TQmCustomDataSet::PrepareStatement(TQmSQLDatabase& db) {
    const QString text = StatementText();
    // Reused while the text is unchanged; the cached marker list tells which way it runs.
    if (FQuery && text == FPreparedText) return !FMarkerParams.empty();
    ReleaseStatement();
    // Converts named parameters to positional markers, giving the SQL and the name behind each
    // marker in order.
    const QmSqlText::TPositionalStatement statement = QmSqlText::ToPositional(text);
    auto query = std::make_unique<QSqlQuery>(db.SqlDatabase());
    query->setForwardOnly(true);
    // PostgreSQL prepares only queries and data changes; a statement
    // without parameters runs as it is.
    if (statement.Markers.isEmpty()) {
        FQuery = std::move(query);
        FUnpreparedText = statement.Sql;
        FPreparedText = text;
        return false;
    }
    // A prepare failure goes to the connection's FailStatement with the converted SQL.
    if (!query->prepare(statement.Sql)) RequireConnection().FailStatement(query->lastError(), statement.Sql);
    for (const QString& marker : statement.Markers) {
        const TQmParam* param = FParams.FindParam(marker);
        // Each marker stores its parameter's index in FParams, or -1 when no parameter has that
        // name, in which case it binds NULL; a name used twice maps both markers to one index.
        FMarkerParams.push_back(param ? static_cast<int>(param - &FParams[0]) : -1);
    }
    FQuery = std::move(query);
    FPreparedText = text;
    return true;
}

QSqlQuery& TQmCustomDataSet::Execute() {
    TQmSQLDatabase& db = RequireConnection();
    // Connects before preparing, since the query is built on the connection's database.
    db.Connect();
    if (!PrepareStatement(db)) {
        db.CountStatement();
        if (!FQuery->exec(FUnpreparedText)) RequireConnection().FailStatement(FQuery->lastError(), FUnpreparedText);
        return *FQuery;
    }
    const TQmBackend backend = db.Backend();
    for (size_t i = 0; i < FMarkerParams.size(); ++i) {
        const int p = FMarkerParams[i];
        // Binds by position in marker order, converting each value with ToBindValue for the
        // current back end.
        FQuery->bindValue(static_cast<int>(i), p < 0 ? QVariant() : ToBindValue(FParams[p].Value, backend));
    }
    db.CountStatement();
    if (!FQuery->exec()) RequireConnection().FailStatement(FQuery->lastError(), FQuery->lastQuery());
    return *FQuery;
}

int TQmCustomDataSet::ExecBatch(int rows) {
    // Closes first, so any open rows and record lock are dropped before the batch runs.
    Close();
    // A non-positive row count runs nothing and returns 0.
    if (rows <= 0) return 0;
    TQmSQLDatabase& db = RequireConnection();
    db.Connect();
    if (!PrepareStatement(db)) throw EQmError(QStringLiteral("A batch needs parameters"));
    const TQmBackend backend = db.Backend();
    for (size_t i = 0; i < FMarkerParams.size(); ++i) {
        const int p = FMarkerParams[i];
        // Every marker needs a list of exactly Rows values; with rows 3 and parameter A holding 2,
        // the error is "Parameter 'A' needs 3 values". A marker with no parameter has an empty
        // list and always fails, named by its position.
        const QVariantList values = p < 0 ? QVariantList() : FParams[p].Value.toList();
        if (values.size() != rows) {
            throw EQmError(QStringLiteral("Parameter '%1' needs %2 values")
                               .arg(p < 0 ? QString::number(i) : FParams[p].Name)
                               .arg(rows));
        }
        QVariantList bound;
        bound.reserve(rows);
        for (const QVariant& v : values) bound << ToBindValue(v, backend);
        FQuery->bindValue(static_cast<int>(i), bound);
    }
    // The Qt drivers send a batch row by row; to a server each row is a round trip.
    db.CountStatement(backend == TQmBackend::PostgreSQL ? rows : 1);
    if (!FQuery->execBatch()) RequireConnection().FailStatement(FQuery->lastError(), FQuery->lastQuery());
    // Returns the requested row count, not a count reported by the driver.
    return rows;
}

void TQmCustomDataSet::ReleaseStatement() {
    // A statement of a session the server ended goes with the session,
    // without a word to it: the connection drops it at its next use.
    if (FQuery && FConnection && FConnection->Connected() &&
        QmSessionLost(FConnection->SqlDatabase())) {
        try {
            FConnection->Connect();
        } catch (const EQmError&) {
            // The connection is closed; the failure shows at its next use.
        }
    }
    // Close also releases any record lock before the query itself is dropped.
    Close();
    FQuery.reset();
    FPreparedText.clear();
    FUnpreparedText.clear();
    FMarkerParams.clear();
}

// Forgets the lock name without releasing the lock, and closes only a streaming dataset, which
// reads from FQuery; buffered rows stay readable after the query is gone.
void TQmCustomDataSet::DropStatement() noexcept {
    FLockTableName.clear();
    if (FActive && FUniDirectional) Close();
    FQuery.reset();
    FPreparedText.clear();
    FUnpreparedText.clear();
    FMarkerParams.clear();
}

void TQmCustomDataSet::Open() {
    // A deferred open runs now through OpenPending, which calls back here with the flag cleared.
    if (FOpenPending) {
        OpenPending();
        return;
    }
    if (FActive) return;
    QSqlQuery& query = Execute();
    const QSqlRecord record = query.record();
    FFieldNames.clear();
    // Field names come from the result's record, so they exist even when no row follows.
    for (int i = 0; i < record.count(); ++i) FFieldNames.push_back(record.fieldName(i));
    FRows.clear();
    FRecNo = 0;
    if (FUniDirectional) {
        // Streaming fetches only the first row now; Next fetches the rest.
        FStreamEof = !query.next();
    } else {
        const int columns = record.count();
        while (query.next()) {
            std::vector<QVariant> row(columns);
            for (int i = 0; i < columns; ++i) row[i] = query.value(i);
            FRows.push_back(std::move(row));
        }
        // next() returns false both at the end and on error; lastError tells the two apart.
        const bool failed = query.lastError().isValid();
        if (!failed) EndResults(query, FConnection);
        // finish() frees the result while keeping the prepared statement for the next run.
        query.finish();
        // The failure is reported only after the results are ended and the query finished.
        if (failed) RequireConnection().FailStatement(query.lastError(), query.lastQuery());
    }
    FActive = true;
}

// Marks the dataset open with no rows yet; the first reader that calls OpenPending runs the real
// Open.
void TQmCustomDataSet::OpenWhenRead() {
    if (FActive) return;
    FRows.clear();
    FFieldNames.clear();
    FRecNo = 0;
    FActive = true;
    FOpenPending = true;
}

void TQmCustomDataSet::OpenPending() const {
    if (!FOpenPending) return;
    // Readers are const; the rows they read are what Open would have read.
    auto* self = const_cast<TQmCustomDataSet*>(this);
    // The pending flag is cleared before Open so that Open does not loop back here, and FActive is
    // cleared because Open returns at once on an active dataset.
    self->FOpenPending = false;
    self->FActive = false;
    self->Open();
}

void TQmCustomDataSet::Close() {
    FOpenPending = false;
    // finish() keeps the prepared statement, so a later Open with unchanged text reuses it.
    if (FQuery) FQuery->finish();
    FRows.clear();
    FFieldNames.clear();
    FRecNo = 0;
    FStreamEof = true;
    FActive = false;
    FState = TQmDataSetState::Browse;
    FEditRow.clear();
    FModified.clear();
    // Releasing the lock comes last, after any edit buffer is discarded.
    ReleaseRecordLock();
}

bool TQmCustomDataSet::Eof() const {
    OpenPending();
    if (!FActive) return true;
    // Streaming ends when the query has no further row; buffered reading ends when FRecNo passes
    // the last row.
    return FUniDirectional ? FStreamEof : FRecNo >= static_cast<int>(FRows.size());
}

bool TQmCustomDataSet::IsEmpty() const {
    OpenPending();
    if (!FActive) return true;
    // A streaming dataset counts as empty only when its first fetch at Open found no row.
    return FUniDirectional ? (FStreamEof && FRecNo == 0) : FRows.empty();
}

void TQmCustomDataSet::Next() {
    if (Eof()) return;
    // FRecNo counts rows passed; a streaming dataset also fetches the next row and reports a fetch
    // error.
    ++FRecNo;
    if (FUniDirectional) {
        FStreamEof = !FQuery->next();
        if (FStreamEof && FQuery->lastError().isValid())
            RequireConnection().FailStatement(FQuery->lastError(), FQuery->lastQuery());
    }
}

void TQmCustomDataSet::First() {
    OpenPending();
    // Rewinding needs the buffered rows, so streaming datasets refuse it.
    if (FUniDirectional) {
        throw EQmError(QStringLiteral("Operation not allowed on a unidirectional dataset"));
    }
    // Only moves to the first buffered row; the statement is not run again.
    FRecNo = 0;
}

int TQmCustomDataSet::RecordCount() const {
    OpenPending();
    // -1 means unknown, because streamed rows are never counted ahead.
    if (FUniDirectional) return -1;
    return static_cast<int>(FRows.size());
}

int TQmCustomDataSet::FieldCount() const {
    OpenPending();
    return static_cast<int>(FFieldNames.size());
}

QString TQmCustomDataSet::FieldName(int index) const {
    OpenPending();
    // at() throws std::out_of_range for a bad index.
    return FFieldNames.at(index);
}

int TQmCustomDataSet::FieldIndex(const QString& name) const {
    OpenPending();
    // Case-insensitive; the first matching column wins, and -1 means no match.
    for (int i = 0; i < static_cast<int>(FFieldNames.size()); ++i)
        if (FFieldNames[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant TQmCustomDataSet::CurrentValue(int index) const {
    // While editing or inserting, reads come from the edit buffer, not from the current row.
    if (FActive && FState != TQmDataSetState::Browse) return FEditRow[index];
    if (Eof()) return QVariant();
    // Streaming reads the query's current row, so values from earlier rows are no longer
    // available.
    if (FUniDirectional) return FQuery->value(index);
    return FRows[FRecNo][index];
}

TQmField TQmCustomDataSet::Fields(int index) const {
    // FieldCount also runs any pending open before the range check.
    if (index < 0 || index >= FieldCount()) {
        throw EQmError(QStringLiteral("Field index %1 out of range").arg(index));
    }
    return TQmField(FFieldNames[index], CurrentValue(index), FOptions.TrimVarChar);
}

TQmField TQmCustomDataSet::FieldByName(const QString& name) const {
    const int index = FieldIndex(name);
    if (index < 0) {
        // The owner prefix appears only when the dataset has an objectName.
        const QString owner = objectName().isEmpty() ? QString() : objectName() + QStringLiteral(": ");
        throw EQmError(QStringLiteral("%1Field '%2' not found").arg(owner, name));
    }
    return Fields(index);
}

std::optional<TQmField> TQmCustomDataSet::FindField(const QString& name) const {
    const int index = FieldIndex(name);
    if (index < 0) return std::nullopt;
    return Fields(index);
}

// Searches buffered rows from the first one, not from the current row, and moves FRecNo only when
// a match is found.
bool TQmCustomDataSet::Locate(const QString& fieldNames, const QVariantList& values,
                              bool caseInsensitive) {
    OpenPending();
    if (FUniDirectional) {
        throw EQmError(QStringLiteral("Operation not allowed on a unidirectional dataset"));
    }
    // Field names are ';'-separated and trimmed; values pair with them by position, and a missing
    // value counts as null.
    const QStringList names = fieldNames.split(u';', Qt::SkipEmptyParts);
    std::vector<int> indexes;
    for (const QString& name : names) {
        const int index = FieldIndex(name.trimmed());
        if (index < 0) throw EQmError(QStringLiteral("Field '%1' not found").arg(name.trimmed()));
        indexes.push_back(index);
    }
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // With no field names every row matches, so the first row is chosen if there is one.
    for (int row = 0; row < static_cast<int>(FRows.size()); ++row) {
        bool match = true;
        for (size_t k = 0; k < indexes.size() && match; ++k) {
            const QVariant wanted = k < static_cast<size_t>(values.size()) ? values[k] : QVariant();
            // Built with trimming on whatever TrimVarChar says, so "ab  " matches "AB " when the
            // search ignores case.
            const TQmField field(FFieldNames[indexes[k]], FRows[row][indexes[k]], true);
            // A null wanted value matches only a null field; otherwise the two texts are compared.
            match = wanted.isNull() ? field.IsNull()
                                    : field.AsString().compare(TrimRight(wanted.toString()), cs) == 0;
        }
        if (match) {
            FRecNo = row;
            return true;
        }
    }
    return false;
}

// Only stores the link; RefreshFromMaster applies it.
void TQmCustomDataSet::SetMasterLink(TQmCustomDataSet* master, const QString& masterFields,
                                     const QString& detailFields) {
    FMasterSource = master;
    FMasterFields = masterFields;
    FDetailFields = detailFields;
}

// Pairs master and detail field names by position, copies the master's current row values into the
// detail parameters, then reopens the dataset.
void TQmCustomDataSet::RefreshFromMaster() {
    const QStringList masters = FMasterFields.split(u';', Qt::SkipEmptyParts);
    const QStringList details = FDetailFields.split(u';', Qt::SkipEmptyParts);
    // Missing master or unequal name counts throw; empty lists on both sides only reopen.
    if (!FMasterSource || masters.size() != details.size()) {
        throw EQmError(QStringLiteral("%1: the master link is incomplete.").arg(objectName()));
    }
    for (qsizetype i = 0; i < masters.size(); ++i) {
        ParamByName(details[i].trimmed()).Value = FMasterSource->FieldByName(masters[i].trimmed()).Value();
    }
    Close();
    Open();
}

// --- Changing rows and record locks -----------------------------------------

// Lower case inside the quotes: the name PostgreSQL folds an unquoted name
// to, and the same name to SQLite.
QString TQmCustomDataSet::QuotedName(const QString& name) const {
    // Unquoted names pass through unchanged; quoted ones become lower case with inner quotes
    // doubled, so a"B becomes "a""b".
    if (!FOptions.QuoteNames) return name;
    QString quoted = name.toLower();
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

void TQmCustomDataSet::CheckModifiable() const {
    OpenPending();
    const QString who = objectName().isEmpty() ? QStringLiteral("Dataset") : objectName();
    if (!FActive) throw EQmError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(who));
    if (FUniDirectional) {
        throw EQmError(QStringLiteral("Operation not allowed on a unidirectional dataset"));
    }
    // An empty UpdatingTable means there is no table to write to, and it is treated like a
    // read-only dataset.
    if (FReadOnly || UpdatingTable().isEmpty()) {
        throw EQmError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(who));
    }
}

void TQmCustomDataSet::AcquireRecordLock() {
    // Without record locks nothing is taken; without a connection or a unique key it also returns
    // silently with no lock.
    if (!FRecordLocksMake) return;
    FLockTableName.clear();
    const int keyIndex = UniqueKeyIndex();
    if (!FConnection || keyIndex < 0) return;
    TQmSQLDatabase& db = *FConnection;
    const QStringList parts = NameParts(UpdatingTable());
    const QString database = NameDatabase(parts, db.DatabaseName());
    const QString key = Fields(keyIndex).AsString();
    // The lock name combines the target database, the last part of the table name and the key's
    // text.
    FLockTableName = RecordLockName(database, parts.last(), key);
    QString failure;
    bool granted = false;
    try {
        granted = db.RecordLocks().TryAcquire(FLockTableName, NewLockHolder(database, parts.last(), key));
    } catch (const EQmLockStoreAccessError&) {
        // A missing right or a lost session is no refusal by a holder: it
        // is reported as it is.
        FLockTableName.clear();
        throw;
    } catch (const EQmConnectionLostError&) {
        FLockTableName.clear();
        throw;
    } catch (const EQmError& e) {
        // Any other failure becomes part of a refusal instead of being passed on.
        failure = e.Message();
    }
    if (granted) return;
    // The error is built before the name is cleared, because BuildLockError looks up the holder
    // under that name.
    EQmDBLockError error = BuildLockError(failure);
    FLockTableName.clear();
    throw error;
}

void TQmCustomDataSet::ReleaseRecordLock() noexcept {
    // A lock held is released even when RecordLocksMake was switched off
    // since it was taken.
    if (!FConnection || FLockTableName.isEmpty()) return;
    const QString name = FLockTableName;
    // The name is cleared first, so a failed release does not leave the dataset believing it still
    // holds the lock.
    FLockTableName.clear();
    // A closed connection has dropped its locks with it.
    if (!FConnection->Connected()) return;
    try {
        FConnection->RecordLocks().Release(name);
    } catch (...) {
        // Releasing never fails visibly; the lock ends with the connection.
    }
}

EQmDBLockError TQmCustomDataSet::BuildLockError(const QString& failure) const {
    std::optional<TQmLockHolder> holder;
    try {
        // A failed holder lookup is swallowed so that the lock error itself is still raised.
        holder = FConnection->RecordLocks().Holder(FLockTableName);
    } catch (...) {
        // Without the holder's row the error carries only its first sentence.
    }
    QString message = kLockRefused;
    if (holder) {
        const QString br = QStringLiteral("\r\n");
        message += br + br + QStringLiteral("The record is already being edited.") + br +
                   QStringLiteral("     User Name: ") + holder->UserName + br +
                   QStringLiteral("     Computer Name: ") + holder->ComputerName + br +
                   QStringLiteral("     Program Name: ") + holder->ProgramName + br +
                   QStringLiteral("     Time Locked: ") +
                   QLocale().toString(holder->TimeLocked, QLocale::ShortFormat) + br +
                   QStringLiteral("     Table Name: ") + holder->TableName;
    } else if (!failure.isEmpty()) {
        // With no holder row, the store's own failure text follows the first sentence, when there
        // is one.
        message += QStringLiteral("\r\n\r\n") + failure;
    }
    // Without a holder, the error's detail fields come from a default-constructed holder.
    const TQmLockHolder h = holder.value_or(TQmLockHolder{});
    return EQmDBLockError(message, h.DatabaseName, h.TableName, h.UniqueKey, h.ComputerName, h.UserName,
                          h.ProgramName, h.TimeLocked);
}

bool TQmCustomDataSet::ProbeRecordLocked() {
    OpenPending();
    // Inactive datasets and browsing past the last row report not locked.
    if (!FActive || (FState == TQmDataSetState::Browse && Eof())) return false;
    // Editing or inserting already means this dataset holds the row, which counts as locked.
    if (FState != TQmDataSetState::Browse) return true;
    // Only a refusal of the lock says "locked"; any other failure of the
    // probe (the row gone, the database away) is an error of its own.
    bool locked = false;
    try {
        // Edit takes the lock, and refreshes the row when BeforeEdit is set; any error other than
        // a lock refusal propagates.
        Edit();
    } catch (const EQmDBLockError&) {
        locked = true;
    }
    // Cancel releases the lock the probe took.
    if (FState == TQmDataSetState::Edit) Cancel();
    return locked;
}

// Without record locks no probe runs and the answer is always false.
bool TQmCustomDataSet::IsLocked() { return FRecordLocksMake && ProbeRecordLocked(); }

QString TQmCustomDataSet::RowCondition(const std::vector<QVariant>& row, QVariantMap& params) const {
    const int keyIndex = UniqueKeyIndex();
    // With a unique key, the row is found by that key alone, bound as K0.
    if (keyIndex >= 0) {
        params.insert(QStringLiteral("K0"), row[keyIndex]);
        return QuotedName(FFieldNames[keyIndex]) + QStringLiteral(" = :K0");
    }
    QStringList terms;
    for (int i = 0; i < FieldCount(); ++i) {
        // Without a key, every column must match: nulls as IS NULL, others as K<index>, e.g. a
        // null A and a B of 5 give "a" IS NULL AND "b" = :K1 when names are quoted.
        if (row[i].isNull()) {
            terms << QuotedName(FFieldNames[i]) + QStringLiteral(" IS NULL");
        } else {
            const QString param = QStringLiteral("K%1").arg(i);
            params.insert(param, row[i]);
            terms << QuotedName(FFieldNames[i]) + QStringLiteral(" = :") + param;
        }
    }
    return terms.join(QStringLiteral(" AND "));
}

int TQmCustomDataSet::RunChange(const QString& sql, const QVariantMap& params) {
    // Runs on a new query over the same connection, so this dataset's own statement and rows are
    // untouched.
    TQmMSQuery change;
    change.SetConnection(&RequireConnection());
    change.SetSQL(sql);
    for (auto it = params.begin(); it != params.end(); ++it) change.ParamByName(it.key()).Value = it.value();
    return change.ExecSQL();
}

void TQmCustomDataSet::RefreshCurrentRow() {
    // Without a unique key there is no refresh and the buffered row stays as it is.
    if (UniqueKeyIndex() < 0) return;
    QVariantMap params;
    const QString condition = RowCondition(FRows[FRecNo], params);
    TQmMSQuery fresh;
    fresh.SetConnection(&RequireConnection());
    fresh.SetSQL(QStringLiteral("SELECT * FROM ") + UpdatingTable() + QStringLiteral(" WHERE ") + condition);
    for (auto it = params.begin(); it != params.end(); ++it) fresh.ParamByName(it.key()).Value = it.value();
    fresh.Open();
    // A row that is no longer found throws kRowGone.
    if (fresh.Eof()) throw EQmDatabaseError(kRowGone);
    std::vector<QVariant>& row = FRows[FRecNo];
    for (int i = 0; i < FieldCount(); ++i) {
        const int index = fresh.FieldIndex(FFieldNames[i]);
        // Columns are matched by name; a column absent from the fresh result keeps its old value.
        if (index >= 0) row[i] = fresh.Fields(index).Value();
    }
}

void TQmCustomDataSet::Edit() {
    // Calling Edit again while editing or inserting does nothing.
    if (FActive && FState != TQmDataSetState::Browse) return;
    CheckModifiable();
    if (Eof()) throw EQmError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    // The lock is taken before the refresh so that the refreshed values cannot change under it; a
    // failed refresh releases the lock again.
    AcquireRecordLock();
    try {
        if (FRefreshOptions & static_cast<int>(TQmRefreshOption::BeforeEdit)) RefreshCurrentRow();
    } catch (...) {
        ReleaseRecordLock();
        throw;
    }
    // The edit buffer starts as a copy of the current row, with no column marked modified.
    FEditRow = FRows[FRecNo];
    FModified.assign(FEditRow.size(), false);
    FState = TQmDataSetState::Edit;
}

void TQmCustomDataSet::Append() {
    // A pending edit or insert is cancelled first, which releases any lock an edit held.
    if (FActive && FState != TQmDataSetState::Browse) Cancel();
    CheckModifiable();
    // The new row starts all null; an empty dataset may still be appended to, and no lock is
    // taken.
    FEditRow.assign(FFieldNames.size(), QVariant());
    FModified.assign(FEditRow.size(), false);
    FState = TQmDataSetState::Insert;
}

void TQmCustomDataSet::SetFieldValue(const QString& name, const QVariant& value) {
    if (State() != TQmDataSetState::Edit && State() != TQmDataSetState::Insert) {
        throw EQmError(QStringLiteral("Dataset not in edit or insert mode"));
    }
    const int index = FieldIndex(name);
    if (index < 0) throw EQmError(QStringLiteral("Field '%1' not found").arg(name));
    FEditRow[index] = value;
    // Only modified columns are written by Post.
    FModified[index] = true;
}

void TQmCustomDataSet::Post() {
    if (State() != TQmDataSetState::Edit && State() != TQmDataSetState::Insert) return;
    QStringList columns;
    QVariantMap params;
    // Parameters are named P<field index>, so they cannot collide with the K names RowCondition
    // adds.
    for (int i = 0; i < FieldCount(); ++i) {
        if (!FModified[i]) continue;
        columns << FFieldNames[i];
        params.insert(QStringLiteral("P%1").arg(i), FEditRow[i]);
    }
    FRowsAffected = 0;
    if (FState == TQmDataSetState::Insert) {
        // An insert with no assigned column throws and stays in insert state.
        if (columns.isEmpty()) throw EQmError(QStringLiteral("The new row has no values"));
        QStringList names;
        QStringList values;
        for (int i = 0; i < FieldCount(); ++i) {
            if (!FModified[i]) continue;
            names << QuotedName(FFieldNames[i]);
            values << QStringLiteral(":P%1").arg(i);
        }
        FRowsAffected = RunChange(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(UpdatingTable(), names.join(QStringLiteral(", ")),
                                           values.join(QStringLiteral(", "))),
                                  params);
        // The new row is buffered as sent; values the server fills in are not read back.
        FRows.push_back(FEditRow);
        FRecNo = static_cast<int>(FRows.size()) - 1;
        FState = TQmDataSetState::Browse;
        return;
    }
    // An edit with no modified column runs no statement.
    if (!columns.isEmpty()) {
        QStringList assignments;
        for (int i = 0; i < FieldCount(); ++i) {
            if (FModified[i]) assignments << QuotedName(FFieldNames[i]) + QStringLiteral(" = :P%1").arg(i);
        }
        // The row is found by its values as last read, not by the edited ones.
        const QString condition = RowCondition(FRows[FRecNo], params);
        FRowsAffected = RunChange(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                      .arg(UpdatingTable(), assignments.join(QStringLiteral(", ")), condition),
                                  params);
        // When no row was updated, the throw leaves the dataset in edit state, still holding its
        // lock.
        if (FRowsAffected == 0) throw EQmDatabaseError(kRowGone);
    }
    FRows[FRecNo] = FEditRow;
    FState = TQmDataSetState::Browse;
    ReleaseRecordLock();
}

void TQmCustomDataSet::Cancel() {
    if (State() == TQmDataSetState::Browse || State() == TQmDataSetState::Inactive) return;
    const bool editing = FState == TQmDataSetState::Edit;
    FState = TQmDataSetState::Browse;
    FEditRow.clear();
    FModified.clear();
    // Only an edit holds a lock; cancelling an insert has none to release.
    if (editing) ReleaseRecordLock();
}

void TQmCustomDataSet::Delete() {
    // Deleting an unposted new row only discards it.
    if (State() == TQmDataSetState::Insert) {
        Cancel();
        return;
    }
    // Cancel ends any edit and releases its lock before the delete takes its own.
    Cancel();
    CheckModifiable();
    if (Eof()) throw EQmError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    AcquireRecordLock();
    try {
        QVariantMap params;
        const QString condition = RowCondition(FRows[FRecNo], params);
        FRowsAffected = RunChange(QStringLiteral("DELETE FROM %1 WHERE %2").arg(UpdatingTable(), condition), params);
    } catch (...) {
        ReleaseRecordLock();
        throw;
    }
    ReleaseRecordLock();
    // The buffered row is removed whatever count the server reports.
    FRows.erase(FRows.begin() + FRecNo);
    // Deleting the last row moves the cursor back: with 3 rows and FRecNo 2, 2 rows remain and
    // FRecNo becomes 1.
    if (FRecNo > 0 && FRecNo >= static_cast<int>(FRows.size())) --FRecNo;
}

int TQmCustomDataSet::ExecSQL() {
    QSqlQuery& query = Execute();
    // The count is read before the results are ended and the query finished.
    const int rows = query.numRowsAffected();
    EndResults(query, FConnection);
    query.finish();
    return rows;
}

// --- TQmMSQuery --------------------------------------------------------------

TQmMSQuery::TQmMSQuery(QObject* owner) : TQmCustomDataSet(owner) {}

void TQmMSQuery::SetSQL(const QString& sql) {
    // Closes first; Rebuild keeps the values of parameters whose names survive in the new text.
    Close();
    FSQL = sql;
    Params().Rebuild(QmSqlText::ParameterNames(sql));
}

// Takes the name after the first FROM outside parentheses, so "SELECT * FROM dbo.UCR WHERE id = 1"
// gives "dbo.UCR"; words, quoted names and dots are joined until another token.
QString TQmMSQuery::UpdatingTable() const {
    const std::vector<QmSqlText::Token> t = QmSqlText::Tokenize(FSQL);
    int depth = 0;
    for (int i = 0; i < static_cast<int>(t.size()); ++i) {
        if (QmSqlText::IsSymbol(t[i], u'(')) ++depth;
        if (QmSqlText::IsSymbol(t[i], u')')) --depth;
        if (depth != 0 || !QmSqlText::IsWord(t[i], u"FROM")) continue;
        // The name: words, quoted names and dots, up to the first other token.
        int end = QmSqlText::NextSignificant(t, i);
        const int start = end;
        while (end >= 0 && end < static_cast<int>(t.size()) &&
               (t[end].Kind == QmSqlText::TokenKind::Word || t[end].Kind == QmSqlText::TokenKind::QuotedName ||
                QmSqlText::IsSymbol(t[end], u'.'))) {
            ++end;
        }
        // A negative index from NextSignificant gives an empty name.
        return start < 0 ? QString() : QmSqlText::Join(t, start, end);
    }
    return {};
}

QString TQmMSQuery::Where() const { return QmSqlText::WhereCondition(FSQL); }

void TQmMSQuery::SetWhere(const QString& condition) {
    // Goes through SetSQL, so the dataset closes and the parameters are rebuilt.
    SetSQL(QmSqlText::ReplaceWhere(FSQL, condition));
}

QString TQmMSQuery::OrderBy() const { return QmSqlText::OrderByList(FSQL); }

void TQmMSQuery::SetOrderBy(const QString& orderBy) {
    SetSQL(QmSqlText::ReplaceOrderBy(FSQL, orderBy));
}

void TQmMSQuery::Loaded() {
    // Throws when any search-query setting is present, including AutoLoadIndexDefs switched off.
    if (!IndexDefs.isEmpty() || !AutoLoadIndexDefs || !IndexName.isEmpty() ||
        !TableName.isEmpty()) {
        throw EQmError(QStringLiteral("TQmMSQuery '%1' must be converted to TQmMSSearchQuery")
                           .arg(objectName()));
    }
}

// --- TQmMSTable --------------------------------------------------------------

TQmMSTable::TQmMSTable(QObject* owner) : TQmCustomDataSet(owner) {}

void TQmMSTable::SetTableName(const QString& name) {
    // Accepts an empty name or one plain identifier with at most one qualifier: "dbo.UCR" passes,
    // "[UCR]" or "a.b.c" throws.
    static const QRegularExpression plainName(
        QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*\\.)?[A-Za-z_][A-Za-z0-9_]*$"));
    if (!name.isEmpty() && !plainName.match(name).hasMatch()) {
        throw EQmError(QStringLiteral("'%1' is not a valid table name").arg(name));
    }
    Close();
    FTableName = name;
}

QString TQmMSTable::StatementText() const {
    if (FTableName.isEmpty()) throw EQmError(QStringLiteral("Table name missing"));
    QString sql = QStringLiteral("SELECT * FROM ") + FTableName;
    // The filter applies only when filtering is on and the filter is not blank; filter and order
    // texts are inserted verbatim.
    if (FFiltered && !FFilter.trimmed().isEmpty()) sql += QStringLiteral(" WHERE ") + FFilter;
    if (!FOrderFields.trimmed().isEmpty()) sql += QStringLiteral(" ORDER BY ") + FOrderFields;
    return sql;
}

// --- TQmNativeProcedures -----------------------------------------------------

namespace {
// A function-local static holds the registry for the whole program, created on first use.
QHash<QString, TQmNativeProcedures::Procedure>& NativeProcedureRegistry() {
    static QHash<QString, TQmNativeProcedures::Procedure> registry;
    return registry;
}
}  // namespace

void TQmNativeProcedures::Register(const QString& name, Procedure proc) {
    // Names are stored upper-cased, so lookups ignore case; registering a name again replaces the
    // earlier procedure.
    NativeProcedureRegistry().insert(name.toUpper(), std::move(proc));
}

const TQmNativeProcedures::Procedure* TQmNativeProcedures::Find(const QString& name) {
    const auto& registry = NativeProcedureRegistry();
    const auto it = registry.constFind(name.toUpper());
    return it == registry.constEnd() ? nullptr : &it.value();
}

// --- TQmMSStoredProc ---------------------------------------------------------

TQmMSStoredProc::TQmMSStoredProc(QObject* owner) : TQmCustomDataSet(owner) {}

void TQmMSStoredProc::SetStoredProcName(const QString& name) {
    static const QRegularExpression procName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // Anything after the first ';' is dropped before validation, so "MYPROC;1" is stored as
    // "MYPROC".
    const QString plain = name.section(u';', 0, 0).trimmed();
    if (!plain.isEmpty() && !procName.match(plain).hasMatch()) {
        throw EQmError(QStringLiteral("'%1' is not a valid procedure name").arg(name));
    }
    Close();
    FStoredProcName = plain;
}

QString TQmMSStoredProc::StatementText() const {
    // Input and InputOutput parameters become named markers in parameter order; with A as Input
    // and B as Output the text is "SELECT * FROM name(:A)".
    QStringList inputs;
    for (int i = 0; i < Params().Count(); ++i) {
        const TQmParam& p = Params()[i];
        if (p.Direction == TQmParamDirection::Input || p.Direction == TQmParamDirection::InputOutput)
            inputs << u':' + p.Name;
    }
    return QStringLiteral("SELECT * FROM %1(%2)").arg(FStoredProcName, inputs.join(QStringLiteral(", ")));
}

void TQmMSStoredProc::ExecProc() {
    if (FStoredProcName.isEmpty()) throw EQmError(QStringLiteral("Stored procedure name missing"));
    TQmSQLDatabase& db = RequireConnection();
    db.Connect();
    // SQLite runs a registered native procedure with the connection and the parameters instead of
    // running SQL.
    if (db.Backend() == TQmBackend::SQLite) {
        const TQmNativeProcedures::Procedure* proc = TQmNativeProcedures::Find(FStoredProcName);
        if (!proc) {
            throw EQmDatabaseError(
                QStringLiteral("Could not find stored procedure '%1'.").arg(FStoredProcName));
        }
        (*proc)(db, Params());
        return;
    }
    Close();
    // Other back ends run the SELECT and take output values from the first row.
    Open();
    // With no row, output parameters keep their values and the dataset is left open.
    if (Eof()) return;
    for (int i = 0; i < Params().Count(); ++i) {
        TQmParam& p = Params()[i];
        if (p.Direction == TQmParamDirection::Input) continue;
        // Output, InputOutput and other non-input parameters take the column of the same name when
        // it exists.
        if (const std::optional<TQmField> field = FindField(p.Name)) p.Value = field->Value();
    }
    Close();
}
