/*
 * Builds what an update check needs in a test: feed text signed with a fresh Ed25519 key, and an
 * HTTPS server that hands it out. The server does all its setup in the constructor, from
 * certificate to TLS settings to listening, and the first step that fails leaves its message in
 * error_, so a test has to see ok() before it uses url(). Requests are answered later from the
 * event loop of the thread that made the server. The body is read at that moment, so it can be set
 * after construction.
 */
#include "UpdateTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <memory>
#include <sodium.h>

TestFeedKey::TestFeedKey() {
    // libsodium writes straight into these buffers, so they need their full size first.
    publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    secretKey.resize(crypto_sign_SECRETKEYBYTES);
    if (sodium_init() >= 0)
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                            reinterpret_cast<unsigned char*>(secretKey.data()));
}

QByteArray TestFeedKey::sign(const QByteArray& payload) const {
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(payload.constData()),
                         static_cast<unsigned long long>(payload.size()),
                         reinterpret_cast<const unsigned char*>(secretKey.constData()));
    // Base64 adds no line breaks, so the first line feed ends the signature even if the payload
    // has more of them.
    return signature.toBase64() + "\n" + payload;
}

LoopbackFeedServer::LoopbackFeedServer() {
    const QString key = dir_.filePath("key.pem");
    QProcess openssl;
    openssl.start("openssl",
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                   "-nodes", "-keyout", key, "-out", caFile(), "-days", "1", "-subj",
                   "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0) {
        error_ = "openssl could not make a certificate: " + openssl.readAllStandardError();
        return;
    }
    QFile keyFile(key), certFile(caFile());
    if (!keyFile.open(QIODevice::ReadOnly) || !certFile.open(QIODevice::ReadOnly)) {
        error_ = "certificate files missing";
        return;
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec));
    tls.setLocalCertificate(QSslCertificate(certFile.readAll()));
    server_.setSslConfiguration(tls);
    QObject::connect(&server_, &QSslServer::pendingConnectionAvailable, [this] {
        // One signal can stand for several waiting connections, so the queue is emptied.
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            // A request may arrive in pieces. Each connection gets its own buffer, kept alive by
            // the readyRead handler that shares it.
            auto request = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                request->append(socket->readAll());
                if (!request->contains("\r\n\r\n"))
                    return;
                ++requests;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
                              body);
                // Closes only after the written response has gone out.
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    // Port 0 lets the system pick a free port, which url() reads back.
    if (!server_.listen(QHostAddress::LocalHost, 0))
        error_ = "cannot listen: " + server_.errorString();
}

QString LoopbackFeedServer::url(const QString& path) const {
    return QStringLiteral("https://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
}
