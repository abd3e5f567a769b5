#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// One URL as it reached the application, read the way the commands need it. The scheme and
// the host are taken from the raw text, because QUrl lower-cases both and commands are
// compared case-sensitively; the query items come from QUrlQuery.
class URLCommand {
public:
    // A `vistrel://host?items` command; none for a file, a foreign or missing scheme or a
    // missing host.
    static std::optional<URLCommand> parse(const QString& text);

    // The local path of a file URL ("file:///…") or of a plain absolute path; none otherwise.
    static std::optional<QString> filePath(const QString& text);

    // "scheme" before the first ":", as written; empty when the text starts with no scheme.
    static QString rawScheme(const QString& text);
    // The host of "scheme://host/…", as written; empty when there is none.
    static QString rawHost(const QString& text);

    const QString& host() const { return host_; }
    // The first query item named `name`, decoded; none when there is no such item or the
    // first one has no value ("?q" as opposed to "?q=").
    std::optional<QString> item(const QString& name) const;

private:
    QString host_;
    QList<QPair<QString, QString>> items_;
};
