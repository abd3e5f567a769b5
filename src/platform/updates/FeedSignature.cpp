/*
 * Checks an Ed25519 signature with libsodium, answering false for wrong sizes or a failed library
 * start.
 */
#include "platform/updates/FeedSignature.h"

#include <sodium.h>

namespace FeedSignature {

static_assert(publicKeyBytes == crypto_sign_PUBLICKEYBYTES);
static_assert(signatureBytes == crypto_sign_BYTES);

bool verify(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey) {
    // libsodium gets bare pointers for these two, so a shorter array would be read past its end.
    if (signature.size() != signatureBytes || publicKey.size() != publicKeyBytes)
        return false;
    // Returns 1 when already initialised, so repeated calls pass.
    if (sodium_init() < 0)
        return false;
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char*>(signature.constData()),
               reinterpret_cast<const unsigned char*>(message.constData()),
               static_cast<unsigned long long>(message.size()),
               reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
}

} // namespace FeedSignature
