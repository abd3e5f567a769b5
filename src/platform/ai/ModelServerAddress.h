#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

// The address of a local model server, and the loopback rule every request obeys: the host
// must be, or resolve only to, loopback addresses, and the connection goes to the checked
// address itself, so a later name lookup cannot send a request anywhere else.
namespace ModelServerAddress {

// The server's base from the settings text ("http://127.0.0.1:8080", "http://localhost:11434",
// with or without a trailing "/v1"); none unless it is an http address with a host.
std::optional<QUrl> parse(const QString& text);

// The address to connect to when every one of `resolved` is a loopback address (an IPv4 one
// first); none when the list is empty or any address lies outside this computer.
std::optional<QHostAddress> loopbackTarget(const QList<QHostAddress>& resolved);

// `base` with its host replaced by `target` and "/v1/<path>" appended to its path.
QUrl endpoint(const QUrl& base, const QHostAddress& target);
QUrl route(const QUrl& endpoint, const QString& path);

} // namespace ModelServerAddress
