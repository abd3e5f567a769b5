#pragma once

#include <QByteArray>

// Ed25519 detached signatures of the update feed.
namespace FeedSignature {

constexpr int publicKeyBytes = 32;
constexpr int signatureBytes = 64;

// True only when `signature` is a valid signature of exactly `message` by `publicKey`.
bool verify(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey);

} // namespace FeedSignature
