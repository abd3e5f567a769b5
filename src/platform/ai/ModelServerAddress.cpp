/*
 * Turns settings text into a request URL in steps: parse gives the base, loopbackTarget picks from
 * the resolved addresses, endpoint pins the host and route adds the API path. The functions share
 * no state.
 */
#include "platform/ai/ModelServerAddress.h"

namespace ModelServerAddress {

std::optional<QUrl> parse(const QString& text) {
    QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare("http", Qt::CaseInsensitive) != 0 ||
        url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    QString path = url.path();
    // Slashes go first, so "/v1/" becomes "/v1" and then "", which route() extends to
    // "/v1/models".
    while (path.endsWith('/'))
        path.chop(1);
    if (path.endsWith("/v1"))
        path.chop(3);
    url.setPath(path);
    return url;
}

std::optional<QHostAddress> loopbackTarget(const QList<QHostAddress>& resolved) {
    if (resolved.isEmpty())
        return std::nullopt;
    // One outside address rejects the whole list, even beside loopback ones.
    for (const QHostAddress& address : resolved)
        if (!address.isLoopback())
            return std::nullopt;
    // Local servers mostly listen on 127.0.0.1, while "localhost" may resolve to ::1 first.
    for (const QHostAddress& address : resolved)
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address;
    return resolved.front();
}

QUrl endpoint(const QUrl& base, const QHostAddress& target) {
    QUrl url = base;
    QHostAddress plain = target;
    // toString() would append an IPv6 scope id after a "%", which doesn't belong in this host.
    plain.setScopeId({});
    url.setHost(plain.toString());
    return url;
}

QUrl route(const QUrl& endpoint, const QString& path) {
    QUrl url = endpoint;
    url.setPath(endpoint.path() + "/v1/" + path);
    return url;
}

} // namespace ModelServerAddress
