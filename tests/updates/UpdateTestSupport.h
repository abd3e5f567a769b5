#pragma once

#include <QByteArray>
#include <QSslServer>
#include <QString>
#include <QTemporaryDir>

// A signing key made for one test, and feeds signed with it.
struct TestFeedKey {
    TestFeedKey();
    QByteArray publicKey; // 32 raw bytes
    QByteArray secretKey;
    QString publicKeyBase64() const { return QString::fromLatin1(publicKey.toBase64()); }
    // The signature line, a line feed, then `payload`.
    QByteArray sign(const QByteArray& payload) const;
};

// An HTTPS server on the loopback interface with a self-signed certificate made for this
// test alone; every request is answered with `body`.
class LoopbackFeedServer {
public:
    LoopbackFeedServer();
    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }
    QString url(const QString& path = "/feed") const;
    // The certificate as a CA file, for the fetcher to trust.
    QString caFile() const { return dir_.filePath("cert.pem"); }

    QByteArray body;
    int requests = 0;

private:
    QTemporaryDir dir_;
    QSslServer server_;
    QString error_;
};
