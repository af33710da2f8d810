/*
 * Keeps, per thread, the local date with the epoch milliseconds where that day starts and ends;
 * the time zone is consulted again only outside those bounds or after one steady-clock minute.
 */
#include "platform/Today.h"

#include <QDateTime>

#include <chrono>

namespace jx::clock {

QDate today()
{
    struct Day {
        QDate date;
        qint64 startsMs = 0;
        qint64 endsMs = 0;
        std::chrono::steady_clock::time_point workedOut;
    };
    thread_local Day day;
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    const auto now = std::chrono::steady_clock::now();
    // The steady clock times the minute, so a jump of the wall clock cannot lengthen it.
    if (day.date.isValid() && nowMs >= day.startsMs && nowMs < day.endsMs
        && now - day.workedOut < std::chrono::minutes(1))
        return day.date;
    day.date = QDate::currentDate();
    day.startsMs = day.date.startOfDay().toMSecsSinceEpoch();
    day.endsMs = day.date.addDays(1).startOfDay().toMSecsSinceEpoch();
    day.workedOut = now;
    return day.date;
}

} // namespace jx::clock
