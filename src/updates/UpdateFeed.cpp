/*
 * Turns the bytes of a signed feed into an offer or an error text, and compares version numbers.
 * read() verifies the signature before it parses anything, then checks the version and the page
 * address.
 */
#include "updates/UpdateFeed.h"

#include "platform/updates/FeedSignature.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace UpdateFeed {

namespace {
QList<qint64> parts(const QString& version) {
    QList<qint64> numbers;
    for (const QString& part : version.split('.'))
        numbers << part.toLongLong();
    return numbers;
}
} // namespace

std::optional<QByteArray> decodePublicKey(const QString& base64) {
    // Strict decoding refuses stray characters, line breaks included, instead of skipping them;
    // the length check then refuses data of another size.
    const auto decoded =
        QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != FeedSignature::publicKeyBytes)
        return std::nullopt;
    return decoded.decoded;
}

bool isVersion(const QString& text) {
    static const QRegularExpression pattern(R"(^\d{1,9}(\.\d{1,9}){0,3}$)");
    return pattern.match(text).hasMatch();
}

bool isNewer(const QString& offered, const QString& current) {
    QList<qint64> a = parts(offered);
    QList<qint64> b = parts(current);
    while (a.size() < b.size())
        a << 0;
    while (b.size() < a.size())
        b << 0;
    return a > b;
}

Result read(const QByteArray& signedFeed, const QByteArray& publicKey) {
    const qsizetype lineEnd = signedFeed.indexOf('\n');
    if (lineEnd < 0)
        return {std::nullopt, "The update feed is not signed."};
    const auto signature = QByteArray::fromBase64Encoding(signedFeed.left(lineEnd).trimmed(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
    // Exactly the bytes after the first line break, untrimmed, as the signature covers each of
    // them. Only the signature line is trimmed, which allows for a carriage return at its end.
    const QByteArray payload = signedFeed.mid(lineEnd + 1);
    if (!signature || !FeedSignature::verify(payload, signature.decoded, publicKey))
        return {std::nullopt, "The update feed's signature is not valid."};

    // Malformed JSON gives an empty object, so the version is empty and isVersion() rejects it
    // below.
    const QJsonObject feed = QJsonDocument::fromJson(payload).object();
    Offer offer;
    offer.version = feed.value("version").toString();
    offer.build = feed.value("build").toString();
    offer.downloadPage = QUrl(feed.value("downloadPage").toString(), QUrl::StrictMode);
    if (!isVersion(offer.version))
        return {std::nullopt, "The update feed names no valid version."};
    // Only a web page is ever opened, never a file or a program.
    if (!offer.downloadPage.isValid() || offer.downloadPage.scheme() != "https" ||
        offer.downloadPage.host().isEmpty())
        return {std::nullopt, "The update feed names no secure download page."};
    return {offer, {}};
}

} // namespace UpdateFeed
