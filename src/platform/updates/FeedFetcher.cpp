/*
 * Downloads a feed into memory over HTTPS with libcurl, blocking until it ends. fetch() lends curl
 * a Download on its stack, which receive() fills piece by piece up to the size limit. The result
 * holds either the body or an error text.
 */
#include "platform/updates/FeedFetcher.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace FeedFetcher {

namespace {
struct Download {
    QByteArray body;
    qint64 maxBytes = 0;
    bool tooLarge = false;
};

size_t receive(char* data, size_t size, size_t count, void* context) {
    auto* download = static_cast<Download*>(context);
    const qint64 bytes = static_cast<qint64>(size * count);
    // Tested before appending, so the body never exceeds the limit: with 90 of 100 bytes used, a
    // piece of 10 fits and one of 11 ends the transfer.
    if (download->body.size() + bytes > download->maxBytes) {
        download->tooLarge = true;
        return 0; // ends the transfer
    }
    download->body.append(data, bytes);
    return size * count;
}

void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
} // namespace

Result fetch(const QString& url, const Options& options) {
    if (!url.startsWith("https://", Qt::CaseInsensitive))
        return {{}, "The update feed address does not use HTTPS."};
    initialiseOnce();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return {{}, "The network library could not be started."};

    Download download;
    download.maxBytes = options.maxBytes;
    const QByteArray address = url.toUtf8();
    const QByteArray caFile = options.caFile.toLocal8Bit();
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, address.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    // Redirects are followed, so they need the HTTPS restriction as well.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(options.timeoutSeconds));
    // Keeps curl's timeouts from using signals, which would affect the whole process.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Makes an HTTP status of 400 or above an error, so a server's error page is not returned as
    // the feed.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Vistrel");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &download);

    const CURLcode code = curl_easy_perform(c);
    // Tested before the code, since curl reports the stopped transfer only as a general write
    // error.
    if (download.tooLarge)
        return {{}, "The update feed is too large."};
    if (code != CURLE_OK)
        return {{}, QString::fromUtf8(curl_easy_strerror(code))};
    return {download.body, {}};
}

} // namespace FeedFetcher
