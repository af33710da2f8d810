/*
 * Packs one row's cells into a single QByteArray and reads them back without unpacking the rest.
 * Every writer (fromStatement, fromValues, nulls, and the slow path of set) fills an array of
 * Pending cells and hands it to encode. encode lays out a 4-byte count, one tag byte per cell,
 * zero padding up to a multiple of 8, an 8-byte slot per cell, then the text and blob bytes in
 * cell order. Readers find a cell with width and the same offset arithmetic, so slotsStart and
 * heapStart must stay in step with encode.
 */
#include "data/RowCells.h"

#include "data/RecordSet.h"
#include "db/Sqlite.h"

#include <sqlite3.h>

#include <QVarLengthArray>

#include <cstring>

namespace jx::data::cells {

namespace {

constexpr int kCountBytes = 4;

// Offset of the first slot: past the count and one tag byte per cell, rounded up to 8. With 3
// cells, (4 + 3 + 7) & ~7 = 8; with 5 cells it is 16.
int slotsStart(int count)
{
    return (kCountBytes + count + 7) & ~7;
}

// With 3 cells the heap starts at 8 + 3 * 8 = 32.
int heapStart(int count)
{
    return slotsStart(count) + 8 * count;
}

struct Span {
    quint32 offset;
    quint32 length;
};

// A cell about to be written: its tag, the slot's 8 bytes, and for a text or a blob the
// bytes that go to the heap.
struct Pending {
    Tag tag = Tag::Null;
    qint64 integer = 0;
    double real = 0;
    // Borrowed, never owned: the holder, statement column or row it points into must outlive the
    // encode call.
    const char* bytes = nullptr;
    int length = 0;
};

// The header and slots are zeroed first, so padding and null slots are always zero and equal cells
// give equal bytes. Each text or blob slot records the absolute offset where its bytes went. A
// zero length writes the span but copies nothing, so a null bytes pointer is never read.
QByteArray encode(const Pending* pending, int count)
{
    qsizetype size = heapStart(count);
    for (int c = 0; c < count; ++c)
        size += pending[c].length;
    QByteArray row(size, Qt::Uninitialized);
    char* d = row.data();
    std::memset(d, 0, heapStart(count));
    const qint32 n = count;
    std::memcpy(d, &n, sizeof n);
    char* slotBytes = d + slotsStart(count);
    quint32 heap = quint32(heapStart(count));
    for (int c = 0; c < count; ++c) {
        const Pending& p = pending[c];
        d[kCountBytes + c] = char(p.tag);
        switch (p.tag) {
        case Tag::Null:
            break;
        case Tag::Integer:
            std::memcpy(slotBytes + 8 * c, &p.integer, 8);
            break;
        case Tag::Real:
            std::memcpy(slotBytes + 8 * c, &p.real, 8);
            break;
        case Tag::Text:
        case Tag::Blob: {
            const Span span { heap, quint32(p.length) };
            std::memcpy(slotBytes + 8 * c, &span, 8);
            if (p.length > 0)
                std::memcpy(d + heap, p.bytes, size_t(p.length));
            heap += quint32(p.length);
            break;
        }
        }
    }
    return row;
}

// Keeps the converted bytes of a QVariant alive while the row is encoded.
Pending pendingOf(const QVariant& value, QByteArray& holder)
{
    Pending p;
    if (!value.isValid() || value.isNull())
        return p;
    // A bool is stored as an integer, so it reads back as a qint64 0 or 1.
    if (isIntegral(value) || value.typeId() == QMetaType::Bool) {
        p.tag = Tag::Integer;
        p.integer = value.toLongLong();
        return p;
    }
    if (isFloating(value)) {
        p.tag = Tag::Real;
        p.real = value.toDouble();
        return p;
    }
    // Only a QByteArray becomes a blob; any other type left is stored as the UTF-8 of its
    // toString(). p.bytes points into holder, so holder must outlive the encode.
    if (value.typeId() == QMetaType::QByteArray) {
        p.tag = Tag::Blob;
        holder = value.toByteArray();
    } else {
        p.tag = Tag::Text;
        holder = value.toString().toUtf8();
    }
    p.bytes = holder.constData();
    p.length = int(holder.size());
    return p;
}

Span spanOf(const QByteArray& row, int cell)
{
    Span span;
    std::memcpy(&span, row.constData() + slotsStart(width(row)) + 8 * cell, 8);
    return span;
}

} // namespace

// Reads the current row straight from SQLite. The column pointers are only valid while the
// statement stays on this row, and encode copies them before returning. Cells past columns keep
// the Null tag and columns past width are ignored: columns 3 with width 5 gives three read cells
// and two nulls.
QByteArray fromStatement(const db::Statement& statement, int columns, int width)
{
    sqlite3_stmt* stmt = statement.handle();
    QVarLengthArray<Pending, 64> pending(width);
    for (int c = 0; c < columns && c < width; ++c) {
        Pending& p = pending[c];
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER:
            p.tag = Tag::Integer;
            p.integer = sqlite3_column_int64(stmt, c);
            break;
        case SQLITE_FLOAT:
            p.tag = Tag::Real;
            p.real = sqlite3_column_double(stmt, c);
            break;
        case SQLITE_TEXT:
            p.tag = Tag::Text;
            p.bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
            p.length = sqlite3_column_bytes(stmt, c);
            break;
        case SQLITE_BLOB:
            p.tag = Tag::Blob;
            p.bytes = static_cast<const char*>(sqlite3_column_blob(stmt, c));
            // A zero-length blob can come back as a null pointer; its length is then forced to 0.
            p.length = p.bytes ? sqlite3_column_bytes(stmt, c) : 0;
            break;
        default:
            break;
        }
    }
    return encode(pending.data(), width);
}

// The UTF-8 of a text that holds no character past U+07FF, written by hand; false (nothing
// written) for any other text.
bool appendShortUtf8(QVarLengthArray<char, 1024>& out, QStringView text)
{
    // The whole text is checked before any byte is written, so on false out is unchanged and the
    // caller falls back to the general conversion. Surrogate halves lie at 0xD800 and above, so
    // any text with characters outside the BMP takes the fallback too.
    for (const QChar c : text) {
        if (c.unicode() >= 0x800)
            return false;
    }
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            out.append(char(u));
        } else {
            // For é (U+00E9) this gives 0xC0 | 3 = 0xC3 and then 0x80 | 0x29 = 0xA9.
            out.append(char(0xC0 | (u >> 6)));
            out.append(char(0x80 | (u & 0x3F)));
        }
    }
    return true;
}

QByteArray fromValues(const QVector<QVariant>& values)
{
    const int count = int(values.size());
    QVarLengthArray<Pending, 64> pending(count);
    QVarLengthArray<QByteArray, 64> holders(count);
    // The texts the tables hold (Latin-1) go through one buffer instead of a copy each; their
    // bytes are pointed at once the buffer has stopped growing.
    QVarLengthArray<char, 1024> texts;
    QVarLengthArray<qsizetype, 64> textAt(count);
    for (int c = 0; c < count; ++c) {
        textAt[c] = -1;
        const QVariant& v = values[c];
        // A null QString goes to pendingOf and becomes a Null cell. An empty one is buffered as a
        // Text cell of length 0.
        if (v.typeId() == QMetaType::QString && !v.isNull()) {
            const qsizetype at = texts.size();
            if (appendShortUtf8(texts, *static_cast<const QString*>(v.constData()))) {
                pending[c].tag = Tag::Text;
                pending[c].length = int(texts.size() - at);
                textAt[c] = at;
                continue;
            }
        }
        pending[c] = pendingOf(v, holders[c]);
    }
    // Appending to texts can reallocate it once it outgrows its 1024 inline bytes, which would
    // move the bytes under any pointer taken earlier.
    for (int c = 0; c < count; ++c) {
        if (textAt[c] >= 0)
            pending[c].bytes = texts.constData() + textAt[c];
    }
    return encode(pending.data(), count);
}

QByteArray nulls(int width)
{
    QVarLengthArray<Pending, 64> pending(width);
    return encode(pending.data(), width);
}

// A buffer shorter than the count, such as an empty QByteArray, counts as zero cells.
int width(const QByteArray& row)
{
    if (row.size() < kCountBytes)
        return 0;
    qint32 n = 0;
    std::memcpy(&n, row.constData(), sizeof n);
    return n;
}

Tag tag(const QByteArray& row, int cell)
{
    if (cell < 0 || cell >= width(row))
        return Tag::Null;
    return Tag(row.constData()[kCountBytes + cell]);
}

// Neither tag nor range is checked: the slot's 8 bytes are reinterpreted as they lie, so callers
// read the tag first.
qint64 integer(const QByteArray& row, int cell)
{
    qint64 v = 0;
    std::memcpy(&v, row.constData() + slotsStart(width(row)) + 8 * cell, 8);
    return v;
}

double real(const QByteArray& row, int cell)
{
    double v = 0;
    std::memcpy(&v, row.constData() + slotsStart(width(row)) + 8 * cell, 8);
    return v;
}

// The view points into row, so it is valid only while row lives unchanged; set can replace row's
// buffer.
QByteArrayView bytes(const QByteArray& row, int cell)
{
    const Span s = spanOf(row, cell);
    return QByteArrayView(row.constData() + s.offset, qsizetype(s.length));
}

View view(const QByteArray& row, int cell)
{
    View v;
    v.tag = tag(row, cell);
    switch (v.tag) {
    case Tag::Null:
        break;
    case Tag::Integer:
        v.integer = integer(row, cell);
        break;
    case Tag::Real:
        v.real = real(row, cell);
        break;
    case Tag::Text:
    case Tag::Blob:
        v.bytes = bytes(row, cell);
        break;
    }
    return v;
}

// Text is decoded into a QString and a blob is copied, so unlike bytes or view the result outlives
// the row.
QVariant value(const QByteArray& row, int cell)
{
    switch (tag(row, cell)) {
    case Tag::Null:
        return {};
    case Tag::Integer:
        return QVariant(integer(row, cell));
    case Tag::Real:
        return QVariant(real(row, cell));
    case Tag::Text: {
        const Span s = spanOf(row, cell);
        return QVariant(QString::fromUtf8(row.constData() + s.offset, qsizetype(s.length)));
    }
    case Tag::Blob: {
        const Span s = spanOf(row, cell);
        return QVariant(QByteArray(row.constData() + s.offset, qsizetype(s.length)));
    }
    }
    return {};
}

QVector<QVariant> values(const QByteArray& row)
{
    const int count = width(row);
    QVector<QVariant> out;
    out.reserve(count);
    for (int c = 0; c < count; ++c)
        out.push_back(value(row, c));
    return out;
}

// A cell out of range is ignored. When both the old and new cells are fixed-size the row keeps its
// length, so only the tag byte and slot change. A text or blob on either side changes the heap, so
// the whole row is re-encoded.
void set(QByteArray& row, int cell, const QVariant& newValue)
{
    const int count = width(row);
    if (cell < 0 || cell >= count)
        return;
    QByteArray holder;
    const Pending p = pendingOf(newValue, holder);
    const Tag old = tag(row, cell);
    const bool fixedOld = old == Tag::Null || old == Tag::Integer || old == Tag::Real;
    const bool fixedNew = p.tag == Tag::Null || p.tag == Tag::Integer || p.tag == Tag::Real;
    if (fixedOld && fixedNew) {
        char* d = row.data(); // detaches a row shared with its original
        d[kCountBytes + cell] = char(p.tag);
        char* slot = d + slotsStart(count) + 8 * cell;
        // A Null cell gets a zeroed slot, as encode writes it, so the row stays byte-equal to a
        // freshly encoded one.
        if (p.tag == Tag::Integer)
            std::memcpy(slot, &p.integer, 8);
        else if (p.tag == Tag::Real)
            std::memcpy(slot, &p.real, 8);
        else
            std::memset(slot, 0, 8);
        return;
    }
    // Re-encoded from the cells as they are, so the bytes stay canonical.
    QVarLengthArray<Pending, 64> pending(count);
    // The other cells' text and blob pointers point into the old row. They stay valid because the
    // old bytes are released only when row is reassigned, after encode has copied them.
    for (int c = 0; c < count; ++c) {
        if (c == cell) {
            pending[c] = p;
            continue;
        }
        Pending& q = pending[c];
        q.tag = tag(row, c);
        if (q.tag == Tag::Integer)
            q.integer = integer(row, c);
        else if (q.tag == Tag::Real)
            q.real = real(row, c);
        else if (q.tag == Tag::Text || q.tag == Tag::Blob) {
            const Span s = spanOf(row, c);
            q.bytes = row.constData() + s.offset;
            q.length = int(s.length);
        }
    }
    row = encode(pending.data(), count);
}

} // namespace jx::data::cells
