#pragma once

#include "history/HistoryItem.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The texts of one Library cell: the meta line under the title and the marked words of a
// search snippet. Painting is LibraryCellPainter's.
namespace LibraryCell {

// "Yesterday · 2880 × 1800" for an image, "2 hours ago · Recording" for a media item: the
// relative date with its first character upper-cased, then the size or the kind's title.
QString meta(const HistoryItem& item, const QDateTime& now = QDateTime::currentDateTimeUtc());

// The title shown: the on-device title when set, else the kind's title.
QString title(const HistoryItem& item);

// A marked stretch of a snippet, in UTF-16 units.
struct Mark {
    qsizetype start = 0;
    qsizetype length = 0;
    friend bool operator==(const Mark&, const Mark&) = default;
};
// The stretches of `snippet` where the query's folded words occur in the folded snippet,
// as whole characters of the snippet; each word's occurrences do not overlap. None when the
// query has no words.
QList<Mark> highlights(const QString& snippet, const QString& query);

} // namespace LibraryCell
