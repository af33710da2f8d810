/*
 * Converts typed values to the stored form of each field type, and carries the current row through
 * the Edit and Insert states, deletion and the record of changes not yet sent. An edit writes into
 * a row's values while its original keeps what was read; posting, appending a finished row or
 * deleting stamps the change with the next sequence number, and pendingChanges sorts inserts,
 * updates and deletes by that number. markSent and purgeSentDeletes forget a change once it is
 * written, while cancelUpdates returns every row to its original, drops inserted rows and restores
 * deleted ones in reading order. Every change of values drops the cached orderings and locate
 * indexes.
 */
#include "data/RecordSet.h"

#include "Error.h"
#include "data/RowCells.h"
#include "text/Money.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

#include <algorithm>

namespace jx::data {

// Writes the cell into both values and original so it never counts as a change. When the two were
// equal before, original is reassigned from values so they share one buffer again; otherwise the
// cell is written into original separately, keeping the row's other edits visible as changes.
void RecordSet::setCellKeepingShare(Row& row, int field, const QVariant& value)
{
    // A row without changes keeps one copy of its bytes for both.
    const bool unchanged = row.values == row.original;
    cells::set(row.values, field, value);
    if (unchanged)
        row.original = row.values;
    else
        cells::set(row.original, field, value);
}

namespace {

// Both QString and QByteArray count as typed text, so the blank check and the text parsers below
// apply to either.
bool isText(const QVariant& v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray;
}

// Whole numbers up to 2^53 convert from double exactly.
constexpr double kExactDoubleLimit = 9007199254740992.0;

} // namespace

// The date in ISO form, a space, then the time as HH:mm:ss; no time zone or local clock is
// consulted, which is why a skipped hour still gives a valid text.
QString RecordSet::storedMoment(const QDate& date, const QTime& time)
{
    return date.toString(Qt::ISODate) + u' ' + time.toString(QStringLiteral("HH:mm:ss"));
}

// ok starts true, so NULL or invalid input gives NULL and is accepted; blank text (spaces only) is
// NULL for every type except Text and Blob.
QVariant RecordSet::toStored(FieldType type, const QVariant& value, bool* ok)
{
    *ok = true;
    if (value.isNull() || !value.isValid())
        return {};
    // Non-text values get an empty text here, so a value of the wrong kind falls through to the
    // text parsers and is refused, e.g. an integer given to a Date field.
    const QString text = isText(value) ? value.toString() : QString();
    if (type != FieldType::Text && type != FieldType::Blob && isText(value) && text.trimmed().isEmpty())
        return {};
    switch (type) {
    case FieldType::Date: {
        if (value.typeId() == QMetaType::QDate) {
            *ok = value.toDate().isValid();
            return *ok ? QVariant(value.toDate().toString(Qt::ISODate)) : QVariant();
        }
        if (value.typeId() == QMetaType::QDateTime) {
            *ok = value.toDateTime().isValid();
            return *ok ? QVariant(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) : QVariant();
        }
        const QString t = text.trimmed();
        // Only a bare 10-character ISO date is kept exactly as typed.
        if (QDate::fromString(t, Qt::ISODate).isValid() && t.size() == 10)
            return t;
        // Date and time apart: the local clock has no say over a stored moment.
        if (t.size() == 19 && t.at(10) == u' ' && QDate::fromString(t.left(10), Qt::ISODate).isValid()
            && QTime::fromString(t.mid(11), QStringLiteral("HH:mm:ss")).isValid())
            return t;
        // The typed dd/MM/yyyy form is rewritten to yyyy-MM-dd, so dates always compare and sort
        // as ISO text.
        const QDate typed = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
        if (typed.isValid())
            return typed.toString(Qt::ISODate);
        *ok = false;
        return {};
    }
    case FieldType::AutoInc:
    case FieldType::Integer:
    case FieldType::SmallInt: {
        if (isIntegral(value))
            return QVariant(value.toLongLong());
        // A double must be finite, whole and within 2^53: 3.0 becomes 3, while 3.5, NaN and 1e20
        // are refused.
        if (isFloating(value)) {
            const double d = value.toDouble();
            *ok = std::isfinite(d) && std::trunc(d) == d && std::fabs(d) <= kExactDoubleLimit;
            return *ok ? QVariant(qint64(d)) : QVariant();
        }
        if (value.typeId() == QMetaType::Bool)
            return QVariant(qint64(value.toBool() ? 1 : 0));
        // toLongLong sets ok itself, so " 42 " gives 42 and "4,2" is refused.
        const qint64 n = text.trimmed().toLongLong(ok);
        return *ok ? QVariant(n) : QVariant();
    }
    case FieldType::Decimal: {
        // An integer is taken as already scaled: 15 stays 15, i.e. 0.0015 in ten-thousandths.
        if (isIntegral(value))
            return QVariant(value.toLongLong()); // already the stored count
        if (isFloating(value)) {
            // An amount is scaled to ten-thousandths and rounded to the nearest count, so 12.5
            // becomes 125000; the 2^53 limit applies to the scaled value.
            const double scaled = value.toDouble() * double(money::kScale);
            *ok = std::isfinite(scaled) && std::fabs(scaled) <= kExactDoubleLimit;
            return *ok ? QVariant(qint64(std::llround(scaled))) : QVariant();
        }
        // Text goes through money::parse; an empty result refuses the value.
        const std::optional<qint64> count = money::parse(text);
        *ok = count.has_value();
        return *ok ? QVariant(*count) : QVariant();
    }
    case FieldType::Real: {
        if (isIntegral(value) || isFloating(value)) {
            const double d = value.toDouble();
            *ok = std::isfinite(d);
            return *ok ? QVariant(d) : QVariant();
        }
        // The Brazilian reading comes first so "12,5" gives 12.5; when it fails the C locale is
        // tried, and either way infinities and NaN are refused.
        const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
        double d = brazil.toDouble(text.trimmed(), ok);
        if (!*ok)
            d = QLocale::c().toDouble(text.trimmed(), ok);
        *ok = *ok && std::isfinite(d);
        return *ok ? QVariant(d) : QVariant();
    }
    // Any value becomes its bytes; a Blob never refuses.
    case FieldType::Blob:
        return QVariant(value.toByteArray());
    // Empty text stays empty text rather than NULL, since the blank check above skips Text.
    case FieldType::Text: {
        const QString t = value.toString();
        // The delivery files are ISO-8859-1: a character they cannot hold is refused here,
        // where it is typed, instead of turning into "?" in a file.
        for (const QChar c : t) {
            if (c.unicode() > 0xFF) {
                *ok = false;
                return {};
            }
        }
        return QVariant(t);
    }
    }
    return value;
}

// Uses the field's label when the name is known, else the name as given. For a text field it lists
// each character above 0xFF once, in order of first appearance: "ação€x€" gives "€".
QString RecordSet::refusedValueText(const QString& fieldName, const QVariant& value) const
{
    const int index = fieldIndex(fieldName);
    const Field* f = index >= 0 ? &m_fields[index] : nullptr;
    const QString label = f ? f->label : fieldName;
    if (f && f->type == FieldType::Text) {
        QString bad;
        for (const QChar c : value.toString()) {
            if (c.unicode() > 0xFF && !bad.contains(c))
                bad += c;
        }
        return QStringLiteral("O campo \"%1\" não aceita os caracteres \"%2\": os arquivos de entrega só "
                              "representam o alfabeto latino (ISO-8859-1).")
            .arg(label, bad);
    }
    return QStringLiteral("Valor inválido para o campo \"%1\": \"%2\".").arg(label, value.toString());
}

namespace {

// Both spellings of a field name become QString for the error messages; a literal is read as
// Latin-1.
QString spelled(const QString& name)
{
    return name;
}

QString spelled(const char* name)
{
    return QString::fromLatin1(name);
}

} // namespace

void RecordSet::setValue(const QString& fieldName, const QVariant& newValue)
{
    setNamedValue(fieldName, newValue);
}

void RecordSet::setValue(const char* fieldName, const QVariant& newValue)
{
    setNamedValue(fieldName, newValue);
}

// Checks run in order unknown name, computed field, refused value, and all throw before anything
// in the set changes; memory fields pass like stored ones.
template <typename Name>
std::pair<int, QVariant> RecordSet::storedFor(const Name& fieldName, const QVariant& newValue) const
{
    const int index = fieldIndex(fieldName);
    if (index < 0)
        throw Error(QStringLiteral("Campo %1 não encontrado em %2.").arg(spelled(fieldName), m_name));
    if (m_fields[index].computed)
        throw Error(QStringLiteral("O campo %1 é calculado e não pode ser alterado.").arg(spelled(fieldName)));
    bool ok = true;
    QVariant stored = toStored(m_fields[index].type, newValue, &ok);
    if (!ok)
        throw Error(refusedValueText(spelled(fieldName), newValue));
    return { index, std::move(stored) };
}

// Conversion runs before edit(), so a refused value leaves the state and the row untouched. In
// Edit or Insert the cell is written directly; the visible order is not rebuilt, so the cursor
// stays on the same row.
template <typename Name>
void RecordSet::setNamedValue(const Name& fieldName, const QVariant& newValue)
{
    const auto [index, stored] = storedFor(fieldName, newValue);
    if (m_state == State::Browse)
        edit();
    Row& row = currentRow();
    cells::set(row.values, index, stored);
    invalidateOrderings();
    emit rowChanged(m_cursor);
}

// Only memory fields are accepted. Each mark goes into both values and original, so isModified and
// post see no change, and every raw row is marked, including those hidden by the filter.
void RecordSet::setMarks(const QString& fieldName, const std::function<QVariant(int)>& mark)
{
    const int index = fieldIndex(fieldName);
    if (index < 0 || !m_fields[index].memory)
        throw Error(QStringLiteral("O campo %1 não é um campo de memória de %2.").arg(fieldName, m_name));
    ++m_readGeneration;
    for (size_t raw = 0; raw < m_rows.size(); ++raw) {
        const QVariant value = mark(int(raw));
        setCellKeepingShare(m_rows[raw], index, value);
    }
    invalidateOrderings();
    emit valuesChanged();
}

// Does nothing in Edit or Insert. Both the values and the status are saved, so cancel also
// restores a row that an earlier post had already made Modified.
void RecordSet::edit()
{
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (m_state == State::Inactive)
        throw Error(QStringLiteral("%1 não está aberto.").arg(m_name));
    Row& row = currentRow();
    m_editSnapshot = row.values;
    m_editStatus = row.status;
    m_state = State::Edit;
    emit stateChanged();
}

// An open edit or insert is posted first; the new row holds NULL for every stored and memory field
// (computed ones take no cell).
void RecordSet::append()
{
    if (m_state == State::Inactive)
        throw Error(QStringLiteral("%1 não está aberto.").arg(m_name));
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    addRow(cells::nulls(storedCount()), State::Insert);
}

// A name given twice keeps its last value; fields not named stay NULL. The row goes straight to
// Browse with a sequence, so it is a pending insert at once.
void RecordSet::appendRow(std::initializer_list<std::pair<const char*, QVariant>> values)
{
    if (m_state == State::Inactive)
        throw Error(QStringLiteral("%1 não está aberto.").arg(m_name));
    // Every value is converted before anything changes: a refused one leaves the set as it was.
    QVector<QVariant> stored(storedCount());
    for (const auto& [name, value] : values) {
        auto [index, converted] = storedFor(name, value);
        stored[index] = std::move(converted);
    }
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    addRow(cells::fromValues(stored), State::Browse);
    emit rowChanged(m_cursor);
}

// While typing, original equals the NULL values and the sequence stays 0 until post; a posted row
// gets an all-NULL original, so isModified reports each non-NULL cell. dataReset comes before the
// cursor moves so views know the row exists.
void RecordSet::addRow(const QByteArray& values, State state)
{
    Row row;
    row.values = values;
    row.original = state == State::Insert ? values : cells::nulls(cells::width(values));
    row.status = RowStatus::Inserted;
    if (state == State::Browse) // posted
        row.sequence = ++m_sequence;
    row.id = m_nextRowId++;
    // Dropping the new row returns to the row the user was on.
    m_rowBeforeInsert = currentRowId();
    m_rows.push_back(std::move(row));
    m_view.push_back(int(m_rows.size()) - 1);
    invalidateOrderings();
    m_state = state;
    emit dataReset();
    setCursor(int(m_view.size()) - 1);
    emit stateChanged();
}

// An insert takes a new sequence. An edited row becomes Modified only when its values differ from
// original, taking a new sequence each time; an edited inserted row keeps the sequence of its
// insert.
void RecordSet::post()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    Row& row = currentRow();
    if (m_state == State::Insert) {
        row.status = RowStatus::Inserted;
        row.sequence = ++m_sequence;
    } else if (row.status != RowStatus::Inserted && row.values != row.original) {
        row.status = RowStatus::Modified;
        row.sequence = ++m_sequence;
    }
    m_state = State::Browse;
    emit stateChanged();
    emit rowChanged(m_cursor);
}

void RecordSet::cancel()
{
    if (m_state == State::Insert) {
        // Erasing a raw row shifts later raw indices, which is why the visible rows are rebuilt
        // through resetView instead of being patched.
        const int cursor = m_cursor;
        if (cursor >= 0 && cursor < int(m_view.size()))
            m_rows.erase(m_rows.begin() + m_view[cursor]);
        m_state = State::Browse;
        invalidateOrderings();
        resetView(m_rowBeforeInsert, cursor);
        emit stateChanged();
        return;
    }
    if (m_state == State::Edit) {
        Row& row = currentRow();
        row.values = m_editSnapshot;
        row.status = m_editStatus;
        invalidateOrderings();
        m_state = State::Browse;
        emit rowChanged(m_cursor);
        emit stateChanged();
    }
}

// A row being inserted is just dropped through cancel, with nothing to send. An edit is discarded
// first; the deletion records the row's original values and its identity so cancelUpdates can
// restore it.
void RecordSet::remove()
{
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_state == State::Edit)
        cancel();
    currentRow(); // throws when there is no current row
    const int raw = m_view[m_cursor];
    Row& row = m_rows[raw];
    if (row.status != RowStatus::Inserted)
        m_deleted.push_back({ row.original, ++m_sequence, row.id });
    // With -1 no identity matches, so the cursor stays at the same visible index, clamped:
    // deleting row 2 of 5 makes the former row 3 current, and deleting the last row moves the
    // cursor to the new last.
    m_rows.erase(m_rows.begin() + raw);
    invalidateOrderings();
    // The row that took the deleted one's place becomes current.
    resetView(-1, m_cursor);
}

// Built afresh on every call from all rows and deletes; raw indices hold only until rows change.
// Sent deletes (sequence 0) are skipped. Sequences 4 (update), 2 (delete) and 5 (insert) come out
// as delete, update, insert.
std::vector<RecordSet::Change> RecordSet::pendingChanges() const
{
    std::vector<Change> changes;
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const Row& row = m_rows[i];
        if (row.status == RowStatus::Inserted)
            changes.push_back({ Change::Kind::Insert, i, -1, row.sequence });
        else if (row.status == RowStatus::Modified)
            changes.push_back({ Change::Kind::Update, i, -1, row.sequence });
    }
    for (int i = 0; i < int(m_deleted.size()); ++i) {
        if (m_deleted[i].sequence > 0)
            changes.push_back({ Change::Kind::Delete, -1, i, m_deleted[i].sequence });
    }
    std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return a.sequence < b.sequence; });
    return changes;
}

// Builds and sorts the whole list to count it, so each call scans every row.
int RecordSet::pendingCount() const
{
    return int(pendingChanges().size());
}

// The NULL test counts a change between NULL and a value even where the two compare equal.
bool RecordSet::isModified(int rawRow, int field) const
{
    const Row& row = m_rows[rawRow];
    const QVariant now = cells::value(row.values, field);
    const QVariant before = cells::value(row.original, field);
    return now != before || now.isNull() != before.isNull();
}

// A sent delete only has its sequence zeroed, so the deletedIndex of other changes from the same
// list stays valid until purgeSentDeletes removes it.
void RecordSet::markSent(const Change& change)
{
    if (change.kind == Change::Kind::Delete) {
        m_deleted[change.deletedIndex].sequence = 0; // purged after the send
        return;
    }
    Row& row = m_rows[change.rawRow];
    row.original = row.values;
    row.status = RowStatus::Unchanged;
    row.sequence = 0;
}

void RecordSet::purgeSentDeletes()
{
    m_deleted.erase(
        std::remove_if(m_deleted.begin(), m_deleted.end(), [](const Deleted& d) { return d.sequence == 0; }),
        m_deleted.end());
}

// Writing original too keeps a value from the database out of the changes; no signal is sent, so a
// batch ends with one notifyValuesChanged.
void RecordSet::setStoredValue(int rawRow, int field, const QVariant& value)
{
    ++m_readGeneration;
    Row& row = m_rows[rawRow];
    setCellKeepingShare(row, field, value);
    invalidateOrderings();
}

void RecordSet::notifyValuesChanged()
{
    emit valuesChanged();
}

// An open edit or insert is cancelled first. When the current row was inserted it will be dropped,
// so the cursor aims at the row that was current before that insert. Restored deleted rows come
// back Unchanged with their identity, and the stable sort by id puts every row back in reading
// order.
void RecordSet::cancelUpdates()
{
    if (m_state == State::Edit || m_state == State::Insert)
        cancel();
    qint64 current = currentRowId();
    const int cursor = m_cursor;
    if (m_cursor >= 0 && m_cursor < int(m_view.size()) && m_rows[m_view[m_cursor]].status == RowStatus::Inserted)
        current = m_rowBeforeInsert; // the current row is about to go
    std::vector<Row> kept;
    for (Row& row : m_rows) {
        if (row.status == RowStatus::Inserted)
            continue;
        row.values = row.original;
        row.status = RowStatus::Unchanged;
        kept.push_back(std::move(row));
    }
    for (Deleted& d : m_deleted) {
        Row row;
        row.values = d.values;
        row.original = d.values;
        row.id = d.id;
        kept.push_back(std::move(row));
    }
    // Rows restored from deletion go back to their place in reading order.
    std::stable_sort(kept.begin(), kept.end(), [](const Row& a, const Row& b) { return a.id < b.id; });
    m_rows = std::move(kept);
    m_deleted.clear();
    invalidateOrderings();
    resetView(current, cursor);
}

} // namespace jx::data
