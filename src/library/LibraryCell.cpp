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
    // Words are found in the folded snippet and marked in the original one: folding may
    // lengthen it (the snippet's "…" folds to three dots, "ß" to "ss").
    const TextFolding::Mapped folded = TextFolding::foldMapped(snippet);
    const auto originalEnd = [&](qsizetype foldedEnd) {
        // The end of the original character that the match's last folded unit came from.
        const qsizetype last = folded.origin[foldedEnd - 1];
        while (folded.origin[foldedEnd] <= last)
            ++foldedEnd;
        return folded.origin[foldedEnd];
    };
    QList<Mark> marks;
    for (const QString& word : words) {
        qsizetype from = 0;
        while (from < folded.text.size()) {
            const qsizetype at = folded.text.indexOf(word, from);
            if (at < 0)
                break;
            const qsizetype start = folded.origin[at];
            marks.append({start, originalEnd(at + word.size()) - start});
            from = at + word.size();
        }
    }
    return marks;
}

} // namespace LibraryCell
