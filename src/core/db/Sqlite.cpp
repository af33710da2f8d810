#include "db/Sqlite.h"

#include "Error.h"

#include <QDateTime>

#include <sqlite3.h>

#include <atomic>

namespace jx::db {

namespace {

// Prefers the connection's last error text and falls back to the generic text for the code when
// there is no handle. Masking with 0xFF reduces an extended code to its primary one, so it reaches
// the same case in userMessage.
[[noreturn]] void raise(sqlite3* db, int code)
{
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    throw DbError(code & 0xFF, userMessage(code & 0xFF, message));
}

// Gives empty both when the prefix is missing and when nothing follows it; userMessage treats
// either as no match.
QString afterPrefix(const QString& message, const QString& prefix)
{
    return message.startsWith(prefix) ? message.mid(prefix.size()) : QString();
}

// Only SQLITE_OK passes, so this is not used on step results, where ROW and DONE mean success.
void check(sqlite3* db, int code)
{
    if (code != SQLITE_OK)
        raise(db, code);
}

} // namespace

// Busy, read-only, full-disk and I/O failures get fixed texts whatever the engine said. Constraint
// failures lose the engine's prefix: "CHECK constraint failed: CEP com mais de 8 caracteres"
// becomes "Valor recusado: CEP com mais de 8 caracteres". A text this function already produced
// comes back unchanged, so failureText can pass a DbError's message through it again.
QString userMessage(int code, const QString& engineMessage)
{
    switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("O banco de dados está bloqueado por outro processo.");
    case SQLITE_READONLY:
        return QStringLiteral("O banco de dados não aceita gravação (somente leitura).");
    case SQLITE_FULL:
        return QStringLiteral("Não há espaço em disco para gravar no banco de dados.");
    case SQLITE_IOERR:
        return QStringLiteral("Erro de leitura ou gravação no arquivo do banco de dados.");
    case SQLITE_CONSTRAINT: {
        QString detail = afterPrefix(engineMessage, QStringLiteral("CHECK constraint failed: "));
        if (!detail.isEmpty())
            return QStringLiteral("Valor recusado: ") + detail;
        detail = afterPrefix(engineMessage, QStringLiteral("UNIQUE constraint failed: "));
        if (!detail.isEmpty())
            return QStringLiteral("Valor repetido em ") + detail;
        detail = afterPrefix(engineMessage, QStringLiteral("NOT NULL constraint failed: "));
        if (!detail.isEmpty())
            return QStringLiteral("Valor obrigatório em branco: ") + detail;
        return engineMessage;
    }
    default:
        return engineMessage;
    }
}

// Inside an open transaction the guard joins without owning it, so its commit, rollback and
// destructor do nothing, and a nested guard cannot end the outer transaction early.
Transaction::Transaction(Connection& connection)
    : m_connection(connection)
{
    if (!m_connection.inTransaction()) {
        m_connection.begin();
        m_owns = true;
    }
}

// An owner that was never committed rolls back. Exceptions are swallowed because this may run
// while another exception unwinds.
Transaction::~Transaction()
{
    if (!m_owns)
        return;
    try {
        m_connection.rollback();
    } catch (...) {
        // Nothing sensible is left to do: the engine rolls back on close.
    }
}

// Ownership is dropped before the call, so a rollback that throws is not tried again by the
// destructor.
void Transaction::rollback()
{
    if (!m_owns)
        return;
    m_owns = false;
    m_connection.rollback();
}

// Ownership is dropped only after COMMIT succeeds, so a refused COMMIT (a busy file, for instance)
// leaves the destructor to roll back.
void Transaction::commit()
{
    if (!m_owns)
        return;
    m_connection.commit();
    m_owns = false;
}

// A SAVEPOINT issued outside a transaction starts one, which m_outermost records before the
// statement runs.
Savepoint::Savepoint(Connection& connection, const QString& name)
    : m_connection(connection)
    , m_name(name)
    , m_outermost(!connection.inTransaction())
{
    m_connection.exec(QStringLiteral("SAVEPOINT ") + m_name);
}

// An unreleased savepoint is rolled back; failures are swallowed for the same reason as in
// ~Transaction.
Savepoint::~Savepoint()
{
    if (!m_open)
        return;
    try {
        rollback();
    } catch (...) {
    }
}

// Releasing the outermost savepoint commits the transaction it started.
void Savepoint::release()
{
    if (!m_open)
        return;
    // Closed only once the engine has taken it: a refused RELEASE leaves it to roll back.
    m_connection.exec(QStringLiteral("RELEASE ") + m_name);
    m_open = false;
}

// All three branches end with the savepoint closed, including the one where the engine had already
// rolled everything back.
void Savepoint::rollback()
{
    if (!m_open)
        return;
    if (!m_connection.inTransaction()) {
        // The engine already rolled everything back (a full disk, an I/O error): there is no
        // savepoint left to return to.
    } else if (m_outermost) {
        m_connection.rollback(); // ends the transaction the savepoint opened
    } else {
        // Recorded before the partial undo, so change stamps taken before and after it differ.
        m_connection.noteRollback();
        m_connection.exec(QStringLiteral("ROLLBACK TO ") + m_name);
        // ROLLBACK TO undoes the changes but leaves the savepoint on the stack; this RELEASE
        // removes it.
        m_connection.exec(QStringLiteral("RELEASE ") + m_name);
    }
    m_open = false;
}

// Gives the program's own errors their user text, runs engine errors through userMessage by code,
// and falls back to what() decoded as local 8-bit text.
QString failureText(const std::exception& failure)
{
    if (const auto* error = dynamic_cast<const Error*>(&failure))
        return error->userText();
    if (const auto* engine = dynamic_cast<const DbError*>(&failure))
        return userMessage(engine->code(), engine->message());
    return QString::fromLocal8Bit(failure.what());
}

// Both codes mean another connection holds the file; m_code is the masked primary code.
bool DbError::isBusy() const
{
    return m_code == SQLITE_BUSY || m_code == SQLITE_LOCKED;
}

// Codes meaning the engine refused a row's values (a broken constraint, a type mismatch, a value
// too big), as opposed to a failure of the file.
bool DbError::isRefusedValue() const
{
    return m_code == SQLITE_CONSTRAINT || m_code == SQLITE_MISMATCH || m_code == SQLITE_TOOBIG;
}

Connection::~Connection()
{
    close();
}

// Closes any previous handle first. sqlite3_open_v2 can hand back a handle even when it fails, so
// that handle is closed before the throw; the message here is not translated.
void Connection::open(const QString& path, const QByteArray& key, bool create)
{
    close();
    // A connection is only ever used by the thread that opened it: no engine mutex is needed.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        throw DbError(rc & 0xFF, message);
    }
    m_db = db;
    m_path = path;
    // A process-wide counter: each successful open gets a new number, so a stamp taken before a
    // reopen never equals one taken after, even when the other fields match.
    static std::atomic<qint64> openings { 0 };
    m_opening = ++openings;
    // The hook keeps this object's address, so a Connection must not move while it is open.
    sqlite3_rollback_hook(m_db, [](void* self) { static_cast<Connection*>(self)->noteRollback(); }, this);
    // A locked file is retried for up to kBusyTimeoutMs before SQLITE_BUSY comes back.
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    try {
        check(m_db, sqlite3_key(m_db, key.constData(), int(key.size())));
        // The key is only tried on the first read: a wrong key or a plain file fails here.
        Statement probe = prepare(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        probe.step();
        // A library without encryption returns no row or an empty version here; the file is
        // refused rather than used unkeyed.
        Statement version = prepare(QStringLiteral("PRAGMA cipher_version"));
        if (!version.step() || version.text(0).isEmpty())
            throw DbError(SQLITE_NOTADB, QStringLiteral("a biblioteca do banco não cifra os arquivos"));
        exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    } catch (...) {
        close();
        throw;
    }
}

void Connection::close()
{
    // A cached statement still held by a Statement is finalized when that goes; close_v2
    // keeps the handle alive until then.
    m_cache.clear();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

// sqlite3_exec runs every statement in the text, separated by semicolons; its error string is
// freed with sqlite3_free after being copied.
void Connection::exec(const QString& sql)
{
    char* error = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(error);
        throw DbError(rc & 0xFF, userMessage(rc, message));
    }
}

// Compiles only the first statement of the text. The returned Statement owns the handle and
// finalizes it when it goes.
Statement Connection::prepare(const QString& sql)
{
    if (!m_db)
        throw DbError(SQLITE_MISUSE, QStringLiteral("conexão fechada"));
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    check(m_db, sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &stmt, nullptr));
    return Statement(m_db, stmt);
}

// inUse marks a handle lent to a live Statement, so two Statements never step the same handle at
// once.
struct Connection::CachedStatement {
    sqlite3_stmt* stmt = nullptr;
    bool inUse = false;
    ~CachedStatement() { sqlite3_finalize(stmt); }
};

namespace {
// Far more than the program's distinct statements; a bound against texts built at run time.
constexpr size_t kCacheLimit = 256;
} // namespace

// A free cached entry is lent out. When the entry is already lent (the same SQL nested inside its
// own use), an uncached copy is prepared instead. A new SQL text is prepared and stored. Once 256
// entries exist, every idle one is dropped before the new one is added. A prepare failure throws
// before emplace, so nothing is stored.
Statement Connection::cached(const QString& sql)
{
    if (!m_db)
        throw DbError(SQLITE_MISUSE, QStringLiteral("conexão fechada"));
    auto it = m_cache.find(sql);
    if (it != m_cache.end() && !it->second->inUse) {
        it->second->inUse = true;
        return Statement(m_db, it->second);
    }
    if (it != m_cache.end())
        return prepare(sql);
    if (m_cache.size() >= kCacheLimit) {
        for (auto e = m_cache.begin(); e != m_cache.end();)
            e = e->second->inUse ? std::next(e) : m_cache.erase(e);
    }
    auto entry = std::make_shared<CachedStatement>();
    const QByteArray text = sql.toUtf8();
    check(m_db, sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &entry->stmt, nullptr));
    entry->inUse = true;
    m_cache.emplace(sql, entry);
    return Statement(m_db, std::move(entry));
}

// The rowid of this connection's last successful INSERT, which for an Auto column is the new key.
qint64 Connection::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

// Rows changed by the most recent INSERT, UPDATE or DELETE on this connection.
int Connection::changes() const
{
    return sqlite3_changes(m_db);
}

Connection::ChangeStamp Connection::changeStamp()
{
    ChangeStamp stamp;
    stamp.opening = m_opening;
    stamp.rollbacks = m_rollbacks;
    Statement version = cached(QStringLiteral("PRAGMA data_version"));
    if (version.step())
        stamp.dataVersion = version.int64(0);
    stamp.ownChanges = sqlite3_total_changes(m_db);
    return stamp;
}

void Connection::setBusyTimeout(int milliseconds)
{
    sqlite3_busy_timeout(m_db, milliseconds);
}

// Transactions begin and end often (every group of reads): their statements are prepared once.
void Connection::begin()
{
    // Transactions do not nest: inside one, begin does nothing, and Savepoint provides nesting.
    if (!inTransaction())
        cached(QStringLiteral("BEGIN")).run();
}

void Connection::commit()
{
    if (inTransaction())
        cached(QStringLiteral("COMMIT")).run();
}

void Connection::rollback()
{
    if (inTransaction())
        cached(QStringLiteral("ROLLBACK")).run();
}

// False on a closed connection, and also after the engine rolled back by itself, which
// Savepoint::rollback checks.
bool Connection::inTransaction() const
{
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

QString Connection::errorMessage() const
{
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
}

Statement::Statement(sqlite3* db, sqlite3_stmt* stmt)
    : m_db(db)
    , m_stmt(stmt)
{
}

Statement::Statement(sqlite3* db, std::shared_ptr<Connection::CachedStatement> cached)
    : m_db(db)
    , m_stmt(cached->stmt)
    , m_cached(std::move(cached))
{
}

// A borrowed handle is reset and its bindings cleared so the next borrower starts clean, then
// marked free. An owned one is finalized, and a moved-from Statement holds neither.
Statement::~Statement()
{
    if (m_cached) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        m_cached->inUse = false;
    } else if (m_stmt) {
        sqlite3_finalize(m_stmt);
    }
}

// The source is left empty, so its destructor neither finalizes the handle nor returns it to the
// cache.
Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db)
    , m_stmt(other.m_stmt)
    , m_cached(std::move(other.m_cached))
{
    other.m_stmt = nullptr;
}

// Null and invalid values bind NULL, and bool binds as 1 or 0. QDateTime binds as "yyyy-MM-dd
// HH:mm:ss" with no zone, and any other type binds as its toString() text. SQLITE_TRANSIENT makes
// the engine copy the bytes, so the temporary arrays may go.
void Statement::bind(int index, const QVariant& value)
{
    if (value.isNull() || !value.isValid()) {
        bindNull(index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        bindInt64(index, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        bindDouble(index, value.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        check(m_db, sqlite3_bind_blob(m_stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT));
        break;
    }
    case QMetaType::QDate:
        bindText(index, value.toDate().toString(Qt::ISODate).toUtf8());
        break;
    case QMetaType::QDateTime:
        bindText(index, value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8());
        break;
    default:
        bindText(index, value.toString().toUtf8());
    }
}

int Statement::parameterCount() const
{
    return sqlite3_bind_parameter_count(m_stmt);
}

QString Statement::parameterName(int index) const
{
    const char* name = sqlite3_bind_parameter_name(m_stmt, index);
    return name ? QString::fromUtf8(name) : QString();
}

// The name must include its prefix character, as in ":id"; an unknown name throws SQLITE_RANGE.
void Statement::bind(const QString& name, const QVariant& value)
{
    const int index = sqlite3_bind_parameter_index(m_stmt, name.toUtf8().constData());
    if (index == 0)
        throw DbError(SQLITE_RANGE, QStringLiteral("parâmetro desconhecido: ") + name);
    bind(index, value);
}

void Statement::bindText(int index, const QByteArray& utf8)
{
    check(m_db, sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
}

void Statement::bindInt64(int index, qint64 value)
{
    check(m_db, sqlite3_bind_int64(m_stmt, index, value));
}

void Statement::bindDouble(int index, double value)
{
    check(m_db, sqlite3_bind_double(m_stmt, index, value));
}

void Statement::bindNull(int index)
{
    check(m_db, sqlite3_bind_null(m_stmt, index));
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

// Returns true for each row and false at the end. Any other code resets the statement so a cached
// handle stays reusable, then throws the translated error.
bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_reset(m_stmt);
    throw DbError(rc & 0xFF, userMessage(rc, message));
}

// Steps to the end and discards any rows, for statements whose output is not read.
void Statement::run()
{
    while (step()) { }
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QStringList Statement::columnNames() const
{
    QStringList names;
    for (int i = 0; i < columnCount(); ++i)
        names << columnName(i);
    return names;
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

qint64 Statement::int64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

// A NULL gives a null QString. The byte count is read after the text pointer, so the length
// matches the converted text.
QString Statement::text(int column) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, column)) : QString();
}

// A zero-length blob yields a null pointer, so it comes back as an empty array, the same as NULL.
QByteArray Statement::blob(int column) const
{
    const void* p = sqlite3_column_blob(m_stmt, column);
    return p ? QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(m_stmt, column)) : QByteArray();
}

// Follows the storage class of this row's value, not the declared type. A Date column therefore
// comes back as a QString, and NULL comes back as an invalid QVariant, which bind turns back into
// NULL.
QVariant Statement::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(int64(column));
    case SQLITE_FLOAT:
        return QVariant(real(column));
    case SQLITE_TEXT:
        return QVariant(text(column));
    case SQLITE_BLOB:
        return QVariant(blob(column));
    default:
        return QVariant();
    }
}

} // namespace jx::db
