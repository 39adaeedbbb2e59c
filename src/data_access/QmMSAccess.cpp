#include "QmMSAccess.h"

#include "QmSQLDatabase.h"
#include "QmSqlText.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>

namespace {

// A value in the form the back end stores it (see the value conventions of
// the suite's databases): flags as 0/1, dates and times as text on SQLite.
QVariant ToBindValue(const QVariant& value, TQmBackend backend) {
    if (value.isNull() || !value.isValid()) return QVariant();
    switch (value.metaType().id()) {
        case QMetaType::Bool:
            return value.toBool() ? 1 : 0;
        case QMetaType::QDate:
            return value.toDate().toString(Qt::ISODate);
        case QMetaType::QDateTime: {
            const QDateTime dt = value.toDateTime();
            return backend == TQmBackend::SQLite
                       ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                       : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        }
        case QMetaType::QTime:
            return value.toTime().toString(QStringLiteral("HH:mm"));
        default:
            return value;
    }
}

QString TrimRight(const QString& s) {
    qsizetype end = s.size();
    while (end > 0 && s[end - 1] == u' ') --end;
    return s.left(end);
}

QDateTime ParseDateTime(const QString& text) {
    const QString s = text.trimmed();
    if (s.isEmpty()) return {};
    for (const char* format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss",
                               "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(format));
        if (dt.isValid()) return dt;
    }
    return QDateTime::fromString(s, Qt::ISODateWithMs);
}


}  // namespace

// --- TQmParams --------------------------------------------------------------

TQmParam* TQmParams::FindParam(const QString& name) {
    for (TQmParam& p : FItems)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

const TQmParam* TQmParams::FindParam(const QString& name) const {
    return const_cast<TQmParams*>(this)->FindParam(name);
}

TQmParam& TQmParams::ParamByName(const QString& name) {
    if (TQmParam* p = FindParam(name)) return *p;
    throw EQmError(QStringLiteral("Parameter '%1' not found").arg(name));
}

TQmParam& TQmParams::Add(const QString& name, TQmParamDirection direction) {
    if (TQmParam* p = FindParam(name)) return *p;
    FItems.push_back({name, QVariant(), direction});
    return FItems.back();
}

void TQmParams::Rebuild(const QStringList& names) {
    std::vector<TQmParam> items;
    for (const QString& name : names) {
        const TQmParam* old = FindParam(name);
        items.push_back(old ? TQmParam{name, old->Value, old->Direction} : TQmParam{name, {}, {}});
    }
    FItems = std::move(items);
}

// --- TQmField ---------------------------------------------------------------

TQmField::TQmField(QString name, QVariant value, bool trimVarChar)
    : FName(std::move(name)), FValue(std::move(value)), FTrim(trimVarChar) {}

QString TQmField::AsString() const {
    if (FValue.isNull()) return {};
    switch (FValue.metaType().id()) {
        case QMetaType::QDate:
            return FValue.toDate().toString(Qt::ISODate);
        case QMetaType::QDateTime:
            return FValue.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        case QMetaType::QString:
            return FTrim ? TrimRight(FValue.toString()) : FValue.toString();
        default:
            return FValue.toString();
    }
}

qint64 TQmField::AsLargeInt() const {
    if (FValue.isNull()) return 0;
    if (FValue.metaType().id() == QMetaType::QString) {
        bool ok = false;
        const qint64 v = FValue.toString().trimmed().toLongLong(&ok);
        if (!ok) {
            throw EQmError(QStringLiteral("'%1' is not a valid integer value").arg(FValue.toString()));
        }
        return v;
    }
    if (FValue.metaType().id() == QMetaType::Double) return qRound64(FValue.toDouble());
    return FValue.toLongLong();
}

int TQmField::AsInteger() const {
    const qint64 v = AsLargeInt();
    if (v < INT_MIN || v > INT_MAX) {
        throw EQmError(QStringLiteral("'%1' is not a valid integer value").arg(v));
    }
    return static_cast<int>(v);
}

double TQmField::AsFloat() const {
    if (FValue.isNull()) return 0.0;
    bool ok = false;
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
    if (FValue.metaType().id() == QMetaType::QString) {
        const QString s = FValue.toString().trimmed();
        if (s.compare(u"true", Qt::CaseInsensitive) == 0) return true;
        bool ok = false;
        const qint64 v = s.toLongLong(&ok);
        return ok && v != 0;
    }
    return FValue.toLongLong() != 0 || FValue.toBool();
}

QDateTime TQmField::AsDateTime() const {
    if (FValue.isNull()) return {};
    switch (FValue.metaType().id()) {
        case QMetaType::QDateTime:
            return FValue.toDateTime();
        case QMetaType::QDate:
            return FValue.toDate().startOfDay();
        default:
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
            const QDate date = QDate::fromString(QStringView(text).left(10), Qt::ISODate);
            return date.isValid() ? date : AsDateTime().date();
        }
    }
}

// --- TQmCustomDataSet -------------------------------------------------------

TQmCustomDataSet::TQmCustomDataSet(QObject* owner) : QObject(owner) {}

TQmCustomDataSet::~TQmCustomDataSet() {
    ReleaseStatement();
    if (FConnection) FConnection->UnregisterDataSet(this);
}

void TQmCustomDataSet::SetConnection(TQmSQLDatabase* connection) {
    if (FConnection == connection) return;
    ReleaseStatement();
    if (FConnection) FConnection->UnregisterDataSet(this);
    FConnection = connection;
    if (FConnection) FConnection->RegisterDataSet(this);
}

TQmSQLDatabase& TQmCustomDataSet::RequireConnection() const {
    if (!FConnection) {
        throw EQmError(QStringLiteral("%1: no connection is set.")
                           .arg(objectName().isEmpty() ? QStringLiteral("Dataset") : objectName()));
    }
    return *FConnection;
}

bool TQmCustomDataSet::PrepareStatement(TQmSQLDatabase& db) {
    const QString text = StatementText();
    if (FQuery && text == FPreparedText) return !FMarkerParams.empty();
    ReleaseStatement();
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
    if (!query->prepare(statement.Sql)) RequireConnection().FailStatement(query->lastError(), statement.Sql);
    for (const QString& marker : statement.Markers) {
        const TQmParam* param = FParams.FindParam(marker);
        FMarkerParams.push_back(param ? static_cast<int>(param - &FParams[0]) : -1);
    }
    FQuery = std::move(query);
    FPreparedText = text;
    return true;
}

QSqlQuery& TQmCustomDataSet::Execute() {
    TQmSQLDatabase& db = RequireConnection();
    db.Connect();
    if (!PrepareStatement(db)) {
        db.CountStatement();
        if (!FQuery->exec(FUnpreparedText)) RequireConnection().FailStatement(FQuery->lastError(), FUnpreparedText);
        return *FQuery;
    }
    const TQmBackend backend = db.Backend();
    for (size_t i = 0; i < FMarkerParams.size(); ++i) {
        const int p = FMarkerParams[i];
        FQuery->bindValue(static_cast<int>(i), p < 0 ? QVariant() : ToBindValue(FParams[p].Value, backend));
    }
    db.CountStatement();
    if (!FQuery->exec()) RequireConnection().FailStatement(FQuery->lastError(), FQuery->lastQuery());
    return *FQuery;
}

int TQmCustomDataSet::ExecBatch(int rows) {
    Close();
    if (rows <= 0) return 0;
    TQmSQLDatabase& db = RequireConnection();
    db.Connect();
    if (!PrepareStatement(db)) throw EQmError(QStringLiteral("A batch needs parameters"));
    const TQmBackend backend = db.Backend();
    for (size_t i = 0; i < FMarkerParams.size(); ++i) {
        const int p = FMarkerParams[i];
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
    return rows;
}

void TQmCustomDataSet::ReleaseStatement() {
    Close();
    FQuery.reset();
    FPreparedText.clear();
    FUnpreparedText.clear();
    FMarkerParams.clear();
}

void TQmCustomDataSet::Open() {
    if (FActive) return;
    QSqlQuery& query = Execute();
    const QSqlRecord record = query.record();
    FFieldNames.clear();
    for (int i = 0; i < record.count(); ++i) FFieldNames.push_back(record.fieldName(i));
    FRows.clear();
    FRecNo = 0;
    if (FUniDirectional) {
        FStreamEof = !query.next();
    } else {
        const int columns = record.count();
        while (query.next()) {
            std::vector<QVariant> row(columns);
            for (int i = 0; i < columns; ++i) row[i] = query.value(i);
            FRows.push_back(std::move(row));
        }
        const bool failed = query.lastError().isValid();
        query.finish();
        if (failed) RequireConnection().FailStatement(query.lastError(), query.lastQuery());
    }
    FActive = true;
}

void TQmCustomDataSet::Close() {
    if (FQuery) FQuery->finish();
    FRows.clear();
    FFieldNames.clear();
    FRecNo = 0;
    FStreamEof = true;
    FActive = false;
}

bool TQmCustomDataSet::Eof() const {
    if (!FActive) return true;
    return FUniDirectional ? FStreamEof : FRecNo >= static_cast<int>(FRows.size());
}

bool TQmCustomDataSet::IsEmpty() const {
    if (!FActive) return true;
    return FUniDirectional ? (FStreamEof && FRecNo == 0) : FRows.empty();
}

void TQmCustomDataSet::Next() {
    if (Eof()) return;
    ++FRecNo;
    if (FUniDirectional) {
        FStreamEof = !FQuery->next();
        if (FStreamEof && FQuery->lastError().isValid())
            RequireConnection().FailStatement(FQuery->lastError(), FQuery->lastQuery());
    }
}

void TQmCustomDataSet::First() {
    if (FUniDirectional) {
        throw EQmError(QStringLiteral("Operation not allowed on a unidirectional dataset"));
    }
    FRecNo = 0;
}

int TQmCustomDataSet::RecordCount() const {
    if (FUniDirectional) return -1;
    return static_cast<int>(FRows.size());
}

int TQmCustomDataSet::FieldIndex(const QString& name) const {
    for (int i = 0; i < static_cast<int>(FFieldNames.size()); ++i)
        if (FFieldNames[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant TQmCustomDataSet::CurrentValue(int index) const {
    if (Eof()) return QVariant();
    if (FUniDirectional) return FQuery->value(index);
    return FRows[FRecNo][index];
}

TQmField TQmCustomDataSet::Fields(int index) const {
    if (index < 0 || index >= FieldCount()) {
        throw EQmError(QStringLiteral("Field index %1 out of range").arg(index));
    }
    return TQmField(FFieldNames[index], CurrentValue(index), FOptions.TrimVarChar);
}

TQmField TQmCustomDataSet::FieldByName(const QString& name) const {
    const int index = FieldIndex(name);
    if (index < 0) {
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

bool TQmCustomDataSet::Locate(const QString& fieldNames, const QVariantList& values,
                              bool caseInsensitive) {
    if (FUniDirectional) {
        throw EQmError(QStringLiteral("Operation not allowed on a unidirectional dataset"));
    }
    const QStringList names = fieldNames.split(u';', Qt::SkipEmptyParts);
    std::vector<int> indexes;
    for (const QString& name : names) {
        const int index = FieldIndex(name.trimmed());
        if (index < 0) throw EQmError(QStringLiteral("Field '%1' not found").arg(name.trimmed()));
        indexes.push_back(index);
    }
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int row = 0; row < static_cast<int>(FRows.size()); ++row) {
        bool match = true;
        for (size_t k = 0; k < indexes.size() && match; ++k) {
            const QVariant wanted = k < static_cast<size_t>(values.size()) ? values[k] : QVariant();
            const TQmField field(FFieldNames[indexes[k]], FRows[row][indexes[k]], true);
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

void TQmCustomDataSet::SetMasterLink(TQmCustomDataSet* master, const QString& masterFields,
                                     const QString& detailFields) {
    FMasterSource = master;
    FMasterFields = masterFields;
    FDetailFields = detailFields;
}

void TQmCustomDataSet::RefreshFromMaster() {
    const QStringList masters = FMasterFields.split(u';', Qt::SkipEmptyParts);
    const QStringList details = FDetailFields.split(u';', Qt::SkipEmptyParts);
    if (!FMasterSource || masters.size() != details.size()) {
        throw EQmError(QStringLiteral("%1: the master link is incomplete.").arg(objectName()));
    }
    for (qsizetype i = 0; i < masters.size(); ++i) {
        ParamByName(details[i].trimmed()).Value = FMasterSource->FieldByName(masters[i].trimmed()).Value();
    }
    Close();
    Open();
}

int TQmCustomDataSet::ExecSQL() {
    QSqlQuery& query = Execute();
    const int rows = query.numRowsAffected();
    query.finish();
    return rows;
}

// --- TQmMSQuery --------------------------------------------------------------

TQmMSQuery::TQmMSQuery(QObject* owner) : TQmCustomDataSet(owner) {}

void TQmMSQuery::SetSQL(const QString& sql) {
    Close();
    FSQL = sql;
    Params().Rebuild(QmSqlText::ParameterNames(sql));
}

QString TQmMSQuery::Where() const { return QmSqlText::WhereCondition(FSQL); }

void TQmMSQuery::SetWhere(const QString& condition) {
    SetSQL(QmSqlText::ReplaceWhere(FSQL, condition));
}

QString TQmMSQuery::OrderBy() const { return QmSqlText::OrderByList(FSQL); }

void TQmMSQuery::SetOrderBy(const QString& orderBy) {
    SetSQL(QmSqlText::ReplaceOrderBy(FSQL, orderBy));
}

void TQmMSQuery::Loaded() {
    if (!IndexDefs.isEmpty() || !AutoLoadIndexDefs || !IndexName.isEmpty() ||
        !TableName.isEmpty()) {
        throw EQmError(QStringLiteral("TQmMSQuery '%1' must be converted to TQmMSSearchQuery")
                           .arg(objectName()));
    }
}

// --- TQmMSTable --------------------------------------------------------------

TQmMSTable::TQmMSTable(QObject* owner) : TQmCustomDataSet(owner) {}

void TQmMSTable::SetTableName(const QString& name) {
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
    if (FFiltered && !FFilter.trimmed().isEmpty()) sql += QStringLiteral(" WHERE ") + FFilter;
    if (!FOrderFields.trimmed().isEmpty()) sql += QStringLiteral(" ORDER BY ") + FOrderFields;
    return sql;
}

// --- TQmNativeProcedures -----------------------------------------------------

namespace {
QHash<QString, TQmNativeProcedures::Procedure>& NativeProcedureRegistry() {
    static QHash<QString, TQmNativeProcedures::Procedure> registry;
    return registry;
}
}  // namespace

void TQmNativeProcedures::Register(const QString& name, Procedure proc) {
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
    const QString plain = name.section(u';', 0, 0).trimmed();
    if (!plain.isEmpty() && !procName.match(plain).hasMatch()) {
        throw EQmError(QStringLiteral("'%1' is not a valid procedure name").arg(name));
    }
    Close();
    FStoredProcName = plain;
}

QString TQmMSStoredProc::StatementText() const {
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
    Open();
    if (Eof()) return;
    for (int i = 0; i < Params().Count(); ++i) {
        TQmParam& p = Params()[i];
        if (p.Direction == TQmParamDirection::Input) continue;
        if (const std::optional<TQmField> field = FindField(p.Name)) p.Value = field->Value();
    }
    Close();
}
