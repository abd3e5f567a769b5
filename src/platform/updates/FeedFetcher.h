#pragma once

#include <QByteArray>
#include <QString>

// Downloads the update feed: HTTPS only (redirects too), the server's certificate and name
// verified, a size cap and a time limit. Blocking: call it from a worker thread.
namespace FeedFetcher {

struct Result {
    QByteArray body;
    QString error; // empty on success
    bool ok() const { return error.isEmpty(); }
};

struct Options {
    // Certificate authorities to trust instead of the system's (tests use their own).
    QString caFile;
    qint64 maxBytes = 256 * 1024;
    int timeoutSeconds = 30;
};

Result fetch(const QString& url, const Options& options);

} // namespace FeedFetcher
