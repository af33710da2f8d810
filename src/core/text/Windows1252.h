#pragma once

#include <QByteArray>
#include <QString>

// The receipts' code page, kept in the database as bytes.
namespace jx::text {

// Characters the code page lacks become "?" (one per character, not per UTF-16 unit).
QByteArray windows1252(const QString& text);
QString fromWindows1252(const QByteArray& bytes);

} // namespace jx::text
