#pragma once

#include <QDateTime>
#include <QString>

// A date told relative to now in full words, naming the nearest days, weeks, months and
// years ("yesterday", "last week") and otherwise giving the distance in whole units of the
// largest unit that is not zero ("2 hours ago", "in 3 days"). English wording.
namespace RelativeDate {
QString format(const QDateTime& date, const QDateTime& now);
} // namespace RelativeDate
