#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

// The signed update feed. Its first line is the base64 Ed25519 signature of every byte
// after that line; the rest is a JSON object naming the newest version:
//
//   {"version": "1.2.0", "build": "120", "downloadPage": "https://…"}
//
// Nothing of an unsigned or altered feed is used. The feed only points to a page that the
// user may open in the browser: no code is ever downloaded or run.
namespace UpdateFeed {

struct Offer {
    QString version;
    QString build; // may be empty
    QUrl downloadPage;
};

struct Result {
    std::optional<Offer> offer;
    QString error; // why the feed was rejected; empty when offer is set
};

// Checks the signature with `publicKey` (32 raw bytes), then reads the offer.
Result read(const QByteArray& signedFeed, const QByteArray& publicKey);

// The 32 raw key bytes of a base64 public key; none when it is not one.
std::optional<QByteArray> decodePublicKey(const QString& base64);

// Dotted release numbers ("1.10.2"): 1 to 4 parts of digits, nothing else.
bool isVersion(const QString& text);
// True when `offered` is a later release than `current`; missing parts count as 0.
bool isNewer(const QString& offered, const QString& current);

} // namespace UpdateFeed
