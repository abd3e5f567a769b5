#include "library/RelativeDate.h"

#include <cstdlib>

namespace {

QString units(qint64 n, const char* unit) {
    return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(unit)).arg(n == 1 ? "" : "s");
}

// "2 hours ago" or "in 2 hours"; the named forms for one day, week, month or year.
QString phrase(qint64 n, bool past, const char* unit, const char* lastName, const char* nextName) {
    if (n == 1 && lastName)
        return QLatin1String(past ? lastName : nextName);
    return past ? units(n, unit) + QStringLiteral(" ago") : QStringLiteral("in ") + units(n, unit);
}

// Whole calendar months from `from` to `to` (to ≥ from), counting a month only once its
// day and time have been reached.
qint64 wholeMonths(const QDateTime& from, const QDateTime& to) {
    qint64 months =
        (to.date().year() - from.date().year()) * 12LL + (to.date().month() - from.date().month());
    if (months > 0 && from.addMonths(static_cast<int>(months)) > to)
        --months;
    return months;
}

} // namespace

namespace RelativeDate {

QString format(const QDateTime& date, const QDateTime& now) {
    const bool past = date <= now;
    const QDateTime from = past ? date.toLocalTime() : now.toLocalTime();
    const QDateTime to = past ? now.toLocalTime() : date.toLocalTime();
    const qint64 seconds = from.secsTo(to);
    if (seconds < 60)
        return QStringLiteral("now");
    if (seconds < 3600)
        return phrase(seconds / 60, past, "minute", nullptr, nullptr);
    if (seconds < 86400)
        return phrase(seconds / 3600, past, "hour", nullptr, nullptr);
    const qint64 months = wholeMonths(from, to);
    if (months >= 12)
        return phrase(months / 12, past, "year", "last year", "next year");
    if (months >= 1)
        return phrase(months, past, "month", "last month", "next month");
    const qint64 days = seconds / 86400;
    if (days >= 7)
        return phrase(days / 7, past, "week", "last week", "next week");
    return phrase(days, past, "day", "yesterday", "tomorrow");
}

} // namespace RelativeDate
