#pragma once

#include <QDate>

namespace jx::clock {

// The local date, as QDate::currentDate gives it, for code that asks many times a second:
// the day's bounds are kept as moments and the time zone is worked out again only when the
// clock leaves them, or a minute after it was last worked out (a zone changed meanwhile).
QDate today();

} // namespace jx::clock
