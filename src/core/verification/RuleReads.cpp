#include "verification/RuleReads.h"

#include "data/RecordSet.h"

#include <algorithm>
#include <cmath>

namespace jx::rules {

using data::RecordSet;
using data::cells::Tag;

QString textOf(const RecordSet& set, const char* field)
{
    return set.isEmpty() ? QString() : set.value(field).toString();
}

namespace {

bool isAscii(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (uchar(c) >= 0x80)
            return false;
    }
    return true;
}

// The blanks that QString::trimmed removes, as far as ASCII goes.
bool isAsciiBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

// Empty: nothing but blanks.
bool empty(const RecordSet& set, const char* field)
{
    if (set.isEmpty())
        return true;
    if (const auto c = set.cell(field)) {
        switch (c->tag) {
        case Tag::Null:
            return true;
        case Tag::Integer:
        case Tag::Real:
            return false;
        case Tag::Text:
            if (isAscii(c->bytes))
                return std::all_of(c->bytes.begin(), c->bytes.end(), isAsciiBlank);
            break;
        case Tag::Blob:
            break;
        }
    }
    return textOf(set, field).trimmed().isEmpty();
}

// An empty numeric or identifier field counts as 0.
double number(const RecordSet& set, const char* field)
{
    if (set.isEmpty())
        return 0;
    if (const auto c = set.cell(field)) {
        if (c->tag == Tag::Null)
            return 0;
        if (c->tag == Tag::Integer)
            return double(c->integer);
        if (c->tag == Tag::Real && std::isfinite(c->real))
            return c->real;
    }
    const QVariant v = set.value(field);
    // A stored number is read as it is; its text would give the same value back.
    if (data::isIntegral(v))
        return double(v.toLongLong());
    if (data::isFloating(v) && std::isfinite(v.toDouble()))
        return v.toDouble();
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? d : 0;
}

bool zero(const RecordSet& set, const char* field)
{
    return number(set, field) == 0;
}

namespace {

// The digits of bytes[from, from + count), or -1.
int digits(QByteArrayView bytes, int from, int count)
{
    int n = 0;
    for (int i = from; i < from + count; ++i) {
        const char c = bytes[i];
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

} // namespace

// An empty date counts as the earliest possible date.
QDate dateOf(const RecordSet& set, const char* field)
{
    if (set.isEmpty())
        return QDate(1, 1, 1);
    if (const auto c = set.cell(field)) {
        if (c->tag == Tag::Null)
            return QDate(1, 1, 1);
        // A stored date as the program writes it: yyyy-MM-dd, maybe with a time after it.
        const QByteArrayView b = c->bytes;
        if (c->tag == Tag::Text && b.size() >= 10 && b[4] == '-' && b[7] == '-') {
            const int year = digits(b, 0, 4);
            const int month = digits(b, 5, 2);
            const int day = digits(b, 8, 2);
            if (year > 0 && month >= 0 && day >= 0) {
                const QDate d(year, month, day);
                return d.isValid() ? d : QDate(1, 1, 1);
            }
        }
    }
    const QDate d = QDate::fromString(textOf(set, field).left(10), Qt::ISODate);
    return d.isValid() ? d : QDate(1, 1, 1);
}

// Not empty (blanks aside) and shorter than 8 characters as stored.
bool shorterThan8(const RecordSet& set, const char* field)
{
    if (set.isEmpty())
        return false;
    if (const auto c = set.cell(field)) {
        if (c->tag == Tag::Null)
            return false;
        if (c->tag == Tag::Text && isAscii(c->bytes))
            return c->bytes.size() < 8 && !std::all_of(c->bytes.begin(), c->bytes.end(), isAsciiBlank);
    }
    const QString t = textOf(set, field);
    return !t.trimmed().isEmpty() && t.size() < 8;
}

// The visible rows' field as a number, as QVariant::toDouble reads it.
double numberAt(const RecordSet& set, int visibleRow, int field)
{
    if (const auto c = set.cellAt(visibleRow, field)) {
        if (c->tag == Tag::Integer)
            return double(c->integer);
        if (c->tag == Tag::Real)
            return c->real;
    }
    return set.valueAt(visibleRow, field).toDouble();
}

// The text of a visible row's field, as the two sets hold it, is the same.
bool sameText(const RecordSet& a, int rowA, int fieldA, const RecordSet& b, int rowB, int fieldB)
{
    const auto x = a.cellAt(rowA, fieldA);
    const auto y = b.cellAt(rowB, fieldB);
    // ASCII bytes are their text; anything else is compared as text.
    if (x && y && x->tag == Tag::Text && y->tag == Tag::Text && isAscii(x->bytes) && isAscii(y->bytes))
        return x->bytes == y->bytes;
    return a.valueAt(rowA, fieldA).toString() == b.valueAt(rowB, fieldB).toString();
}

bool isYes(const RecordSet& set, int visibleRow, int field)
{
    if (const auto c = set.cellAt(visibleRow, field)) {
        if (c->tag == Tag::Text)
            return c->bytes == QByteArrayView("S");
        if (c->tag == Tag::Null)
            return false;
    }
    return set.valueAt(visibleRow, field).toString() == QLatin1String("S");
}

} // namespace jx::rules
