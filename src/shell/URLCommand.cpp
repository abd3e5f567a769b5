/*
 * Splits a URL's raw text by pattern and offset to get its scheme and host, and leaves query
 * decoding and file path conversion to Qt. Parsing checks the scheme first, then requires a host,
 * so item lookup works on a finished command.
 */
#include "shell/URLCommand.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {
const QString kScheme = QStringLiteral("vistrel");
} // namespace

QString URLCommand::rawScheme(const QString& text) {
    static const QRegularExpression scheme(QStringLiteral("\\A([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch match = scheme.match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString URLCommand::rawHost(const QString& text) {
    const QString scheme = rawScheme(text);
    if (scheme.isEmpty() || !text.mid(scheme.size() + 1).startsWith(QStringLiteral("//")))
        return {};
    const QString rest = text.mid(scheme.size() + 3);
    static const QRegularExpression end(QStringLiteral("[/?#]"));
    const qsizetype cut = rest.indexOf(end);
    return cut < 0 ? rest : rest.left(cut);
}

std::optional<URLCommand> URLCommand::parse(const QString& text) {
    if (rawScheme(text) != kScheme)
        return std::nullopt;
    URLCommand command;
    command.host_ = rawHost(text);
    if (command.host_.isEmpty())
        return std::nullopt;
    const QUrl url(text);
    // Full decoding turns "%20" into a space but keeps "+" as a plus.
    if (url.hasQuery())
        command.items_ = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    return command;
}

std::optional<QString> URLCommand::filePath(const QString& text) {
    if (text.startsWith(u'/'))
        return text;
    if (rawScheme(text) != QStringLiteral("file"))
        return std::nullopt;
    const QUrl url(text);
    if (!url.isLocalFile())
        return std::nullopt;
    return url.toLocalFile();
}

std::optional<QString> URLCommand::item(const QString& name) const {
    for (const auto& [key, value] : items_) {
        if (key == name)
            return value.isNull() ? std::nullopt : std::optional<QString>(value);
    }
    return std::nullopt;
}
