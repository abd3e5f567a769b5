/*
 * Ties each sensitive kind to its stored name and its display words through one constant table,
 * whose row order is also the order of lists and summaries. Lookups by kind index the table
 * directly, while parsing and counting scan it row by row.
 */
#include "intelligence/SensitiveDetector.h"

#include "core/settings/IntelligencePrefs.h"

#include <QStringList>

namespace SensitiveDetector {

namespace {

struct KindInfo {
    Kind kind;
    const char* raw;
    const char* label;
    const char* plural;
};

// Rows must follow the enum's declaration order, because infoOf() uses the enum value as index:
// Kind::card is 2 and must find row 2.
constexpr KindInfo kKinds[] = {
    {Kind::email, "email", "email", "emails"},
    {Kind::phone, "phone", "phone number", "phone numbers"},
    {Kind::card, "card", "card number", "card numbers"},
    {Kind::secret, "secret", "secret", "secrets"},
    {Kind::ip, "ip", "IP address", "IP addresses"},
    {Kind::face, "face", "face", "faces"},
};

const KindInfo& infoOf(Kind kind) {
    return kKinds[int(kind)];
}

} // namespace

const QList<Kind>& allKinds() {
    static const QList<Kind> kinds = [] {
        QList<Kind> list;
        for (const KindInfo& info : kKinds)
            list << info.kind;
        return list;
    }();
    return kinds;
}

QString toString(Kind kind) {
    return QString::fromLatin1(infoOf(kind).raw);
}

// The comparison is exact and case-sensitive, so "Email" gives none.
std::optional<Kind> kindFromString(const QString& raw) {
    for (const KindInfo& info : kKinds)
        if (raw == QLatin1String(info.raw))
            return info.kind;
    return std::nullopt;
}

QString label(Kind kind) {
    return QString::fromLatin1(infoOf(kind).label);
}

QSet<Kind> enabledKinds(const Defaults& defaults) {
    QSet<Kind> kinds;
    const std::optional<QStringList> stored = IntelligencePrefs::redactKinds.stored(defaults);
    if (!stored) {
        for (Kind kind : allKinds())
            kinds.insert(kind);
        return kinds;
    }
    // A stored list holding only unknown names ends as an empty set, not as every kind.
    for (const QString& raw : *stored)
        if (const auto kind = kindFromString(raw))
            kinds.insert(*kind);
    return kinds;
}

QString summary(const QList<Finding>& findings) {
    QStringList parts;
    // Counting row by row makes the order independent of the findings' own order.
    for (const KindInfo& info : kKinds) {
        const auto count = std::count_if(findings.begin(), findings.end(),
                                         [&](const Finding& f) { return f.kind == info.kind; });
        if (count > 0)
            parts << QStringLiteral("%1 %2").arg(count).arg(
                QString::fromLatin1(count == 1 ? info.label : info.plural));
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace SensitiveDetector
