#pragma once

#include <QDate>
#include <QString>

namespace jx::data {
class RecordSet;
}

// How the rules read a field of the current row (or of a visible row). The rules read thousands
// of cells a run: a stored cell is looked at in place, and only what the shortcuts do not settle
// goes through the value's text, so each reads exactly as the text would.
namespace jx::rules {

QString textOf(const data::RecordSet& set, const char* field);
// Nothing but blanks (those QString::trimmed removes).
bool empty(const data::RecordSet& set, const char* field);
// An empty numeric or identifier field counts as 0.
double number(const data::RecordSet& set, const char* field);
bool zero(const data::RecordSet& set, const char* field);
// An empty (or unreadable) date counts as the earliest possible date.
QDate dateOf(const data::RecordSet& set, const char* field);
// Not empty (blanks aside) and shorter than 8 characters as stored.
bool shorterThan8(const data::RecordSet& set, const char* field);
// A visible row's field as a number, as QVariant::toDouble reads it.
double numberAt(const data::RecordSet& set, int visibleRow, int field);
// The text of a visible row's field, as the two sets hold it, is the same.
bool sameText(const data::RecordSet& a, int rowA, int fieldA, const data::RecordSet& b, int rowB, int fieldB);
// The visible row's field holds "S".
bool isYes(const data::RecordSet& set, int visibleRow, int field);

} // namespace jx::rules
