/*
 * Holds the rows of an SQLite query in memory with a field list ordered as stored columns, then
 * memory fields, then computed fields, whose values come from callbacks kept in a parallel vector.
 * m_view maps visible positions to indices in m_rows, and the cursor moves over visible positions;
 * moving while editing or inserting posts the row first. open() binds named parameters, keeps the
 * previous field layout when the SQL text and column names are unchanged, reads all rows into
 * locals and only then replaces the set's state and emits signals. Field-name look-ups are cached
 * by spelling and by literal address, and the caches are dropped whenever field positions change.
 */
#include "data/RecordSet.h"

#include "Error.h"
#include "data/RowCells.h"
#include "db/Schema.h"
#include "db/Sqlite.h"

#include <sqlite3.h>

#include <cstring>

namespace jx::data {

namespace {
FieldType fieldTypeOf(db::ColumnType type)
{
    switch (type) {
    case db::ColumnType::Auto:
        return FieldType::AutoInc;
    case db::ColumnType::Int:
        return FieldType::Integer;
    case db::ColumnType::Small:
        return FieldType::SmallInt;
    case db::ColumnType::Real:
        return FieldType::Real;
    case db::ColumnType::Decimal:
        return FieldType::Decimal;
    case db::ColumnType::Date:
        return FieldType::Date;
    case db::ColumnType::Text:
        return FieldType::Text;
    case db::ColumnType::Blob:
        return FieldType::Blob;
    }
    // Reached only by a value outside the enum, which is treated as text.
    return FieldType::Text;
}


} // namespace

// Only these six integer types count; bool and char variants do not.
bool isIntegral(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isFloating(const QVariant& v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

bool isNumber(const QVariant& v)
{
    return isIntegral(v) || isFloating(v);
}

RecordSet::RecordSet(const QString& name, QObject* parent)
    : QObject(parent)
    , m_name(name)
{
    // The object name follows the set's name.
    setObjectName(name);
}

// Takes effect at the next open(); new SQL text makes that open read the layout and parameter
// names again, since both are compared with the text they were read from.
void RecordSet::setSource(const QString& sql, const QString& table, const QString& key)
{
    m_sql = sql;
    m_table = table;
    m_key = key;
}

// A field of that name, whatever its kind, is replaced in place; a new computed field goes to the
// end, after every stored and memory field.
void RecordSet::addComputedField(const QString& name, FieldType type, int size, const QString& label, Computer computer)
{
    Field f { name, type, size, label, true };
    const int existing = fieldIndex(name);
    if (existing >= 0) {
        // A stored or memory field turned computed changes the width of the rows: the next
        // open lays the fields out again.
        if (!m_fields[existing].computed)
            m_layoutSql.clear();
        m_fields[existing] = f;
        m_computers[existing] = std::move(computer);
        return;
    }
    // Appending moves no field, but a look-up of this name may have been cached as -1.
    forgetFieldPositions();
    m_fields.push_back(f);
    m_computers.push_back(std::move(computer));
}

// A name already present is ignored, even when that field is computed. Rows already read were
// sized without this field, hence the refusal once rows exist.
void RecordSet::addMemoryField(const QString& name, FieldType type, int size, const QString& label)
{
    if (fieldIndex(name) >= 0)
        return;
    if (!m_rows.empty())
        throw Error(QStringLiteral("O campo %1 deve ser criado antes de %2 ser aberto.").arg(name, m_name));
    Field f { name, type, size, label, false, true };
    // Memory fields sit with the stored ones, before every computed field.
    int at = 0;
    // For fields [A, B, C computed], at stops at 2 and the result is [A, B, M, C].
    while (at < m_fields.size() && !m_fields[at].computed)
        ++at;
    forgetFieldPositions();
    m_fields.insert(at, f);
    // m_computers stays parallel to m_fields, with an empty callback for every non-computed field.
    m_computers.insert(m_computers.begin() + at, Computer());
}

// Memory fields count too: everything that is not computed.
int RecordSet::storedCount() const
{
    int n = 0;
    for (const Field& f : m_fields)
        n += f.computed ? 0 : 1;
    return n;
}

// The layout is reused only when fields exist, the SQL text is the one laid out and every column
// name matches exactly and in order.
bool RecordSet::sameLayout(const db::Statement& statement) const
{
    const int columns = statement.columnCount();
    if (m_fields.isEmpty() || m_layoutSql != m_sql || int(m_layoutNames.size()) != columns)
        return false;
    for (int c = 0; c < columns; ++c) {
        if (std::strcmp(sqlite3_column_name(statement.handle(), c), m_layoutNames[size_t(c)].constData()) != 0)
            return false;
    }
    return true;
}

// Builds the field list in the fixed order: statement columns, then memory fields, then computed
// fields with their callbacks. Column types, sizes and labels come from the schema when m_table
// names a table that defines the column; otherwise the Field defaults stay.
void RecordSet::layOut(const db::Statement& statement, QVector<Field>& fields, std::vector<Computer>& fieldComputers,
    std::vector<QByteArray>& names) const
{
    QVector<Field> computed;
    std::vector<Computer> computers;
    QVector<Field> memory;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].computed) {
            computed.push_back(m_fields[i]);
            computers.push_back(m_computers[i]);
        } else if (m_fields[i].memory) {
            memory.push_back(m_fields[i]);
        }
    }
    const db::TableDef* def = m_table.isEmpty() ? nullptr : db::table(m_table);
    const int columns = statement.columnCount();
    for (int c = 0; c < columns; ++c) {
        names.emplace_back(sqlite3_column_name(statement.handle(), c));
        Field f;
        f.name = QString::fromUtf8(names.back());
        const db::ColumnDef* column = def ? db::column(*def, f.name) : nullptr;
        if (column) {
            f.type = fieldTypeOf(column->type);
            f.size = column->size;
            f.label = QString::fromUtf8(column->label);
        }
        // A label set earlier on a stored field of the same name survives the new layout and takes
        // precedence over the schema's label.
        for (const Field& old : m_fields) {
            if (!old.computed && !old.memory && old.name == f.name && !old.label.isEmpty())
                f.label = old.label;
        }
        if (f.label.isEmpty())
            f.label = f.name;
        fields.push_back(f);
        fieldComputers.emplace_back();
    }
    for (const Field& f : memory) {
        fields.push_back(f);
        fieldComputers.emplace_back();
    }
    for (int i = 0; i < computed.size(); ++i) {
        fields.push_back(computed[i]);
        fieldComputers.push_back(computers[i]);
    }
}

void RecordSet::open(db::Connection& connection)
{
    db::Statement statement = connection.cached(m_sql);
    // Exactly the parameters the statement names; a name that merely appears inside
    // another (":PAR" in ":PARTE") is not one of them.
    // The names belong to the SQL's text: read from the statement when the text changes.
    if (m_parameterSql != m_sql || int(m_parameterNames.size()) != statement.parameterCount()) {
        // m_params is then looked up by the name without its first character, ":CNPJ" as "CNPJ",
        // and then by the full name.
        m_parameterNames.clear();
        for (int i = 1; i <= statement.parameterCount(); ++i) {
            const QString name = statement.parameterName(i);
            m_parameterNames.push_back({ name.mid(1), name });
        }
        m_parameterSql = m_sql;
    }
    for (int i = 1; i <= int(m_parameterNames.size()); ++i) {
        const auto& [bare, name] = m_parameterNames[size_t(i - 1)];
        auto it = m_params.constFind(bare);
        if (it == m_params.cend())
            it = m_params.constFind(name);
        // A parameter with no value in m_params is left unbound.
        if (it != m_params.cend())
            statement.bind(i, it.value());
    }

    // Everything is read into locals first: a failing step leaves the set as it was.
    const bool keepLayout = sameLayout(statement);
    QVector<Field> fields;
    std::vector<Computer> fieldComputers;
    std::vector<QByteArray> names;
    if (!keepLayout)
        layOut(statement, fields, fieldComputers, names);
    const QVector<Field>& layout = keepLayout ? m_fields : fields;
    const int columns = statement.columnCount();
    // Counts stored and memory fields, the cells each row carries.
    int width = 0;
    for (const Field& f : layout)
        width += f.computed ? 0 : 1;

    std::vector<Row> rows;
    qint64 nextId = m_nextRowId;
    while (statement.step()) {
        Row& row = rows.emplace_back();
        // Ids keep rising across opens, so an id from an earlier read never matches a row of a
        // later one.
        row.id = nextId++;
        row.values = cells::fromStatement(statement, columns, width);
        row.original = row.values; // shared until one of them changes
    }

    if (!keepLayout) {
        forgetFieldPositions();
        m_fields = std::move(fields);
        m_computers = std::move(fieldComputers);
        m_layoutNames = std::move(names);
        m_layoutSql = m_sql;
    }
    m_rows = std::move(rows);
    ++m_readGeneration;
    m_nextRowId = nextId;
    m_deleted.clear();
    m_state = State::Browse;
    invalidateOrderings();
    // The sort field is cleared, and the cursor goes to the first visible row, or to -1 when
    // nothing is visible.
    m_sortField.clear();
    rebuildView();
    m_cursor = m_view.empty() ? -1 : 0;
    m_eof = m_view.empty();
    m_currentId = currentRowId();
    m_rowBeforeInsert = -1;
    emit dataReset();
    emit currentChanged();
}

// Takes the given fields as the layout with no rows. Clearing m_layoutSql makes the next open()
// lay out again, and every computer is empty.
void RecordSet::openEmpty(const QVector<Field>& fields)
{
    ++m_readGeneration;
    forgetFieldPositions();
    m_fields = fields;
    m_layoutSql.clear();
    m_layoutNames.clear();
    m_computers.assign(fields.size(), Computer());
    m_rows.clear();
    m_deleted.clear();
    m_state = State::Browse;
    invalidateOrderings();
    rebuildView();
    m_cursor = -1;
    m_currentId = -1;
    emit dataReset();
    emit currentChanged();
}

// Fields and layout are kept, so a later open() with the same SQL reuses them.
void RecordSet::close()
{
    ++m_readGeneration;
    m_rows.clear();
    m_deleted.clear();
    m_view.clear();
    m_cursor = -1;
    m_currentId = -1;
    m_eof = true;
    m_state = State::Inactive;
    invalidateOrderings();
    emit dataReset();
}

void RecordSet::clearRows()
{
    // A set that is not open is refused; the fields stay and only the rows go.
    if (m_state == State::Inactive)
        throw Error(QStringLiteral("%1 não está aberto.").arg(m_name));
    ++m_readGeneration;
    m_rows.clear();
    m_deleted.clear();
    m_state = State::Browse;
    invalidateOrderings();
    resetView(-1, -1);
    emit stateChanged();
}

// Names match case-insensitively, but the cache is keyed by the exact spelling, so "Nome" and
// "NOME" each take an entry. Misses are cached as -1 too, and once 512 spellings are cached new
// ones are searched every time.
int RecordSet::fieldIndex(const QString& name) const
{
    const auto cached = m_fieldCache.constFind(name);
    if (cached != m_fieldCache.cend())
        return cached.value();
    int found = -1;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            found = i;
            break;
        }
    }
    if (m_fieldCache.size() < 512)
        m_fieldCache.insert(name, found);
    return found;
}

int RecordSet::fieldIndex(const char* name) const
{
    // Keyed by the name's address, then proved against the spelling seen there: a buffer that
    // holds another name at that address only costs the full look-up.
    const auto cached = m_literalCache.constFind(name);
    if (cached != m_literalCache.cend() && std::strcmp(cached->spelling.constData(), name) == 0)
        return cached->index;
    const int found = fieldIndex(QString::fromLatin1(name));
    // Only hits are cached here, unlike the string cache.
    if (found >= 0 && m_literalCache.size() < 512)
        m_literalCache.insert(name, { QByteArray(name), found });
    return found;
}

void RecordSet::forgetFieldPositions()
{
    m_fieldCache.clear();
    m_literalCache.clear();
}

void RecordSet::setLabel(const QString& field, const QString& label)
{
    const int i = fieldIndex(field);
    if (i >= 0)
        m_fields[i].label = label;
}

// -1 when the cursor is off the view.
qint64 RecordSet::currentRowId() const
{
    return m_cursor >= 0 && m_cursor < int(m_view.size()) ? m_rows[m_view[m_cursor]].id : -1;
}

void RecordSet::setCursor(int visibleRow)
{
    // An out-of-range position puts the cursor at -1 instead of clamping it, and currentChanged is
    // emitted only when the current row id changes.
    m_cursor = visibleRow >= 0 && visibleRow < int(m_view.size()) ? visibleRow : -1;
    m_eof = m_view.empty();
    const qint64 id = currentRowId();
    if (id != m_currentId) {
        m_currentId = id;
        emit currentChanged();
    }
}

bool RecordSet::placeCursorQuietly(qint64 rowId, int fallbackVisibleRow)
{
    // The fallback is clamped: with three visible rows, a fallback of 7 gives 2. A row id found in
    // the view wins over the fallback.
    int target = m_view.empty() ? -1 : qBound(0, fallbackVisibleRow, int(m_view.size()) - 1);
    for (int v = 0; rowId >= 0 && v < int(m_view.size()); ++v) {
        if (m_rows[m_view[v]].id == rowId) {
            target = v;
            break;
        }
    }
    m_cursor = target;
    m_eof = m_view.empty();
    const qint64 id = currentRowId();
    const bool changed = id != m_currentId;
    m_currentId = id;
    // Emits nothing; the return value tells the caller whether the current row changed.
    return changed;
}

void RecordSet::resetView(qint64 rowId, int fallbackVisibleRow)
{
    rebuildView();
    const bool changed = placeCursorQuietly(rowId, fallbackVisibleRow);
    // dataReset always follows the rebuild; currentChanged only when the current row id changed.
    emit dataReset();
    if (changed)
        emit currentChanged();
}

bool RecordSet::first()
{
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    if (m_view.empty())
        return false;
    setCursor(0);
    return true;
}

bool RecordSet::last()
{
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    if (m_view.empty())
        return false;
    setCursor(int(m_view.size()) - 1);
    return true;
}

bool RecordSet::next()
{
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    // At the last visible row the cursor stays put, eof is set and false is returned.
    if (m_cursor + 1 >= int(m_view.size())) {
        m_eof = true;
        return false;
    }
    setCursor(m_cursor + 1);
    return true;
}

bool RecordSet::prior()
{
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    if (m_cursor <= 0)
        return false;
    setCursor(m_cursor - 1);
    return true;
}

bool RecordSet::moveTo(int visibleRow)
{
    // An out-of-range target returns false without posting; the current row returns true without
    // posting.
    if (visibleRow < 0 || visibleRow >= int(m_view.size()))
        return false;
    if (visibleRow == m_cursor)
        return true;
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    setCursor(visibleRow);
    return true;
}

RecordSet::Row& RecordSet::currentRow()
{
    if (m_cursor < 0 || m_cursor >= int(m_view.size()))
        throw Error(QStringLiteral("Não há registro corrente em %1.").arg(m_name));
    return m_rows[m_view[m_cursor]];
}

const RecordSet::Row& RecordSet::currentRowConst() const
{
    // Shares the bounds check and its error with the non-const version.
    return const_cast<RecordSet*>(this)->currentRow();
}

// rawRow indexes m_rows directly, not the view. A computed field calls its callback with that raw
// index; without a callback it is null.
QVariant RecordSet::rawValue(int rawRow, int field) const
{
    if (field < 0 || field >= m_fields.size() || rawRow < 0 || rawRow >= int(m_rows.size()))
        return {};
    if (m_fields[field].computed)
        return m_computers[field] ? m_computers[field](*this, rawRow) : QVariant();
    return cells::value(m_rows[rawRow].values, field);
}

QVector<QVariant> RecordSet::originalValues(int rawRow) const
{
    // The values as the row was read, before any edit.
    return cells::values(m_rows[rawRow].original);
}

QVector<QVariant> RecordSet::deletedValues(int deletedIndex) const
{
    return cells::values(m_deleted[deletedIndex].values);
}

QVariant RecordSet::rawValue(int rawRow, const QString& field) const
{
    return rawValue(rawRow, fieldIndex(field));
}

template <typename Name>
std::optional<int> RecordSet::currentFieldIndex(const Name& field) const
{
    // With no current row this gives nullopt before the name is checked, so an unknown field
    // throws only while a row is current.
    if (m_cursor < 0 || m_cursor >= int(m_view.size()))
        return std::nullopt;
    const int index = fieldIndex(field);
    if (index < 0)
        throw Error(QStringLiteral("Campo %1 não encontrado em %2.").arg(QString(field), m_name));
    return index;
}

QVariant RecordSet::value(const QString& field) const
{
    const auto index = currentFieldIndex(field);
    return index ? rawValue(m_view[m_cursor], *index) : QVariant();
}

QVariant RecordSet::value(const char* field) const
{
    const auto index = currentFieldIndex(field);
    return index ? rawValue(m_view[m_cursor], *index) : QVariant();
}

QVariant RecordSet::rawValue(int rawRow, const char* field) const
{
    return rawValue(rawRow, fieldIndex(field));
}

std::optional<cells::View> RecordSet::cell(const char* field) const
{
    const auto index = currentFieldIndex(field);
    return index ? cellAt(m_cursor, *index) : std::nullopt;
}

std::optional<cells::View> RecordSet::cellAt(int visibleRow, int field) const
{
    // Computed fields hold no cell, so they give nullopt here; use valueAt for them.
    if (visibleRow < 0 || visibleRow >= int(m_view.size()) || field < 0 || field >= m_fields.size()
        || m_fields[field].computed)
        return std::nullopt;
    return cells::view(m_rows[m_view[visibleRow]].values, field);
}

QVariant RecordSet::valueAt(int visibleRow, int field) const
{
    if (visibleRow < 0 || visibleRow >= int(m_view.size()))
        return {};
    // Translates the visible position to the raw row, then reads it like rawValue.
    return rawValue(m_view[visibleRow], field);
}


} // namespace jx::data
