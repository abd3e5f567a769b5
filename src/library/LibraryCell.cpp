#include "library/LibraryCell.h"

#include "history/TextFolding.h"
#include "library/RelativeDate.h"

namespace LibraryCell {

QString meta(const HistoryItem& item, const QDateTime& now) {
    QString text = RelativeDate::format(item.date, now);
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    text += QStringLiteral(" · ");
    if (CaptureKinds::isMedia(item.kind))
        text += CaptureKinds::title(item.kind);
    else
        text += QStringLiteral("%1 × %2").arg(item.pixelWidth).arg(item.pixelHeight);
    return text;
}

QString title(const HistoryItem& item) {
    return item.title ? *item.title : CaptureKinds::title(item.kind);
}

QList<Mark> highlights(const QString& snippet, const QString& query) {
    const QStringList words = TextFolding::words(query);
    if (words.isEmpty())
        return {};
    const QString folded = TextFolding::fold(snippet);
    if (folded.size() != snippet.size())
        return {};
    QList<Mark> marks;
    for (const QString& word : words) {
        qsizetype from = 0;
        while (from < folded.size()) {
            const qsizetype at = folded.indexOf(word, from);
            if (at < 0)
                break;
            marks.append({at, word.size()});
            from = at + word.size();
        }
    }
    return marks;
}

} // namespace LibraryCell
