#include "history/TextFolding.h"

#include <QHash>

namespace {

bool isMark(char32_t cp) {
    switch (QChar::category(cp)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// The folding of one code point. Folding character by character gives the same text as
// folding the whole string (NFKD never composes, and the marks that canonical ordering
// would move are dropped), and lets the caller know where each folded unit came from.
const QString& foldedCodePoint(char32_t cp) {
    thread_local QHash<char32_t, QString> cache;
    auto it = cache.constFind(cp);
    if (it != cache.constEnd())
        return *it;
    const QString decomposed = QString::fromUcs4(&cp, 1).normalized(QString::NormalizationForm_KD);
    QString kept;
    for (const char32_t part : decomposed.toUcs4()) {
        if (!isMark(part))
            kept.append(QString::fromUcs4(&part, 1));
    }
    // Qt folds one unit to one unit; sharp s is the one full folding that NFKD and the
    // dropped marks do not already give (the ligatures decompose, ǰ loses its caron).
    QString folded = kept.toCaseFolded();
    folded.replace(QChar(u'ß'), QStringLiteral("ss"));
    return *cache.insert(cp, folded);
}

template <typename Emit> void foldEach(QStringView text, Emit emit) {
    const qsizetype n = text.size();
    const QChar* data = text.data();
    for (qsizetype i = 0; i < n;) {
        const char16_t u = data[i].unicode();
        if (u < 0x80) {
            emit(QChar(u >= 'A' && u <= 'Z' ? u + 32 : u), i);
            ++i;
            continue;
        }
        char32_t cp = u;
        qsizetype width = 1;
        if (QChar::isHighSurrogate(u) && i + 1 < n && data[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(u, data[i + 1].unicode());
            width = 2;
        }
        for (const QChar c : foldedCodePoint(cp))
            emit(c, i);
        i += width;
    }
}

} // namespace

namespace TextFolding {

QString fold(QStringView text) {
    QString out;
    out.reserve(text.size());
    foldEach(text, [&](QChar c, qsizetype) { out.append(c); });
    return out;
}

Mapped foldMapped(QStringView text) {
    Mapped m;
    m.text.reserve(text.size());
    m.origin.reserve(text.size() + 1);
    foldEach(text, [&](QChar c, qsizetype from) {
        m.text.append(c);
        m.origin.append(from);
    });
    m.origin.append(text.size());
    return m;
}

QStringList words(QStringView query) {
    QStringList result;
    const QString folded = fold(query);
    qsizetype start = -1;
    for (qsizetype i = 0; i <= folded.size(); ++i) {
        const bool space = i == folded.size() || folded[i].isSpace();
        if (space && start >= 0) {
            result.append(folded.mid(start, i - start));
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return result;
}

} // namespace TextFolding
