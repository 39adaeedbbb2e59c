/*
 * Lets C++ callables run as SQLite scalar functions. Register keeps them in a process-wide list
 * keyed by name (compared without regard to case) and argument count, and Apply installs each
 * entry on the raw sqlite3 handle of an open connection. When SQLite calls one, CallFunction turns
 * the arguments into QVariants and runs the callable with a context for lookups on the same
 * connection. It then turns the result back and makes any exception the statement's error. Each
 * connection holds its own share of each callable, so a later Register that replaces an entry
 * leaves connections already set up running the old one.
 */
#include "QmSQLiteFunctions.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QSqlDriver>
#include <memory>
#include <vector>

#include "QmErrors.h"

namespace {

using Function = TQmSQLiteFunctions::Function;

// Call is shared so that connections already given a function keep it alive after Register
// replaces the entry.
struct TRegistration {
    QString Name;
    int ArgCount;
    std::shared_ptr<const Function> Call;
};

// A function-local static, built at first use; nothing guards it against use from several threads.
std::vector<TRegistration>& Registry() {
    static std::vector<TRegistration> registry;
    return registry;
}

// The text byte count is read after sqlite3_value_text, the order SQLite needs for the count to
// match the converted text; NULL and any other type become an invalid QVariant.
QVariant ToVariant(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            return QVariant(static_cast<qint64>(sqlite3_value_int64(value)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_value_double(value));
        case SQLITE_TEXT:
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                                     sqlite3_value_bytes(value));
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char*>(sqlite3_value_blob(value)),
                              sqlite3_value_bytes(value));
        default:
            return QVariant();
    }
}

// Binds Value to marker Index (1-based) of Statement.
int Bind(sqlite3_stmt* statement, int index, const QVariant& value) {
    // Null or invalid values bind NULL, bool binds 0/1, every integer type binds as 64 bits, and
    // any other type binds its toString() as UTF-8 text; SQLITE_TRANSIENT makes SQLite copy the
    // bytes, needed because the local buffers die at return.
    if (value.isNull() || !value.isValid()) return sqlite3_bind_null(statement, index);
    switch (value.metaType().id()) {
        case QMetaType::Bool:
            return sqlite3_bind_int(statement, index, value.toBool() ? 1 : 0);
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return sqlite3_bind_int64(statement, index, value.toLongLong());
        case QMetaType::Double:
            return sqlite3_bind_double(statement, index, value.toDouble());
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            return sqlite3_bind_blob(statement, index, bytes.constData(),
                                     static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        }
        default: {
            const QByteArray text = value.toString().toUtf8();
            return sqlite3_bind_text(statement, index, text.constData(),
                                     static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
    }
}

// The same mapping as Bind, applied to a function result.
void SetResult(sqlite3_context* context, const QVariant& value) {
    if (value.isNull() || !value.isValid()) {
        sqlite3_result_null(context);
        return;
    }
    switch (value.metaType().id()) {
        case QMetaType::Bool:
            sqlite3_result_int(context, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            sqlite3_result_int64(context, value.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_result_double(context, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            sqlite3_result_blob(context, bytes.constData(), static_cast<int>(bytes.size()),
                                SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray text = value.toString().toUtf8();
            sqlite3_result_text(context, text.constData(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT);
        }
    }
}

// The entry point SQLite calls; user data is a std::shared_ptr<const Function>.
void CallFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    // The heap shared_ptr that Apply gave this function; it lives until SQLite calls
    // DestroyFunction.
    const auto& function =
        *static_cast<std::shared_ptr<const Function>*>(sqlite3_user_data(context));
    // Exceptions must not unwind through SQLite's C frames, so each one becomes
    // sqlite3_result_error with its message.
    try {
        QVariantList args;
        args.reserve(argc);
        for (int i = 0; i < argc; ++i) args << ToVariant(argv[i]);
        const TQmSQLiteFunctionContext call(sqlite3_context_db_handle(context));
        SetResult(context, (*function)(call, args));
    } catch (const EQmError& e) {
        sqlite3_result_error(context, e.Message().toUtf8().constData(), -1);
    } catch (const std::exception& e) {
        sqlite3_result_error(context, e.what(), -1);
    } catch (...) {
        sqlite3_result_error(context, "The function failed.", -1);
    }
}

// SQLite calls this when the connection closes or the function is refused; deleting the pointer
// drops this connection's share of the callable.
void DestroyFunction(void* userData) {
    delete static_cast<std::shared_ptr<const Function>*>(userData);
}

}  // namespace

QVariant TQmSQLiteFunctionContext::LookupValue(const QString& sql,
                                               const QVariantList& values) const {
    auto* db = static_cast<sqlite3*>(FConnection);
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &raw, nullptr) !=
        SQLITE_OK) {
        // raw may be null here; finalize then does nothing.
        sqlite3_finalize(raw);
        throw EQmDatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    // Finalizes the statement on every exit, including the throws below.
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(raw,
                                                                               &sqlite3_finalize);
    for (int i = 0; i < values.size(); ++i) {
        // Values bind to markers 1, 2, ... in order; more values than markers make the bind fail,
        // and that failure is thrown.
        if (Bind(raw, i + 1, values.at(i)) != SQLITE_OK) {
            throw EQmDatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
        }
    }
    const int step = sqlite3_step(raw);
    // A statement that yields no row gives a null QVariant; only the first column of the first row
    // is ever read.
    if (step == SQLITE_DONE) return QVariant();
    if (step != SQLITE_ROW) throw EQmDatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    if (sqlite3_column_count(raw) == 0) return QVariant();
    // A column value is read through a protected copy.
    const std::unique_ptr<sqlite3_value, decltype(&sqlite3_value_free)> value(
        sqlite3_value_dup(sqlite3_column_value(raw, 0)), &sqlite3_value_free);
    if (!value) throw EQmDatabaseError(QStringLiteral("Out of memory reading a lookup value."));
    return ToVariant(value.get());
}

// A match on count and name keeps the first spelling; for example "FNQM_X" with 2 arguments
// replaces "fnqm_x" with 2, but with 3 it adds a second entry.
void TQmSQLiteFunctions::Register(const QString& name, int argCount, Function function) {
    auto call = std::make_shared<const Function>(std::move(function));
    for (TRegistration& r : Registry()) {
        if (r.ArgCount == argCount && r.Name.compare(name, Qt::CaseInsensitive) == 0) {
            r.Call = std::move(call);
            return;
        }
    }
    Registry().push_back({name, argCount, std::move(call)});
}

void TQmSQLiteFunctions::Apply(const QSqlDatabase& db) {
    // With nothing registered, Apply returns before looking at the driver, so even a non-SQLite
    // connection passes.
    if (Registry().empty()) return;
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The handle must be a QVariant whose type is named "sqlite3*", as the Qt SQLite driver gives
    // it.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        throw EQmDatabaseError(QStringLiteral("The SQLite driver gives no connection handle."));
    }
    sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
    if (!connection) throw EQmDatabaseError(QStringLiteral("The SQLite connection is not open."));
    for (const TRegistration& r : Registry()) {
        // SQLite destroys the user data when the connection closes, or at
        // once when it refuses the function.
        auto* userData = new std::shared_ptr<const Function>(r.Call);
        // Each registration gets its own heap share of Call; a failure throws while functions
        // added earlier in the loop stay on the connection.
        if (sqlite3_create_function_v2(connection, r.Name.toUtf8().constData(), r.ArgCount,
                                       SQLITE_UTF8, userData, &CallFunction, nullptr, nullptr,
                                       &DestroyFunction) != SQLITE_OK) {
            throw EQmDatabaseError(QStringLiteral("SQLite refused the function %1: %2")
                                       .arg(r.Name, QString::fromUtf8(sqlite3_errmsg(connection))));
        }
    }
}
