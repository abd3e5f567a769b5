#pragma once

#include "core/Defaults.h"
#include "core/Replies.h"
#include "core/ScreenImage.h"
#include <QFuture>

#include <QJsonObject>
#include <QString>
#include <QThreadPool>
#include <optional>

// The application's side of the command-line exchange: a `vistrel://` URL carries a request
// id, and the work that URL started answers with one JSON file named after the id in the
// "cli" folder beside the library folder.
//
// Only the work a URL started may answer its request: begin() hands out a Token that the
// URL command's work carries, and every answer must present it. Work the user starts by hot
// key, menu or card carries a null Token, so it can never answer a request that some other
// program left pending, nor write to that request's output file. A newer request replaces an
// older one; the older one's work then answers nothing.
//
// Call on the GUI thread. Encoding and file writes run in order on a worker thread of the
// bridge's own; the returned futures finish when the answer file is written (tests wait).
class CLIBridge final : public Replies {
public:
    using Token = RequestToken;

    // `folder` is where answer files go; resultsFolder() when empty. Images without an
    // output go to the save folder of `defaults`, in its format.
    CLIBridge(QString folder, const Defaults& defaults);
    ~CLIBridge() override;
    CLIBridge(const CLIBridge&) = delete;
    CLIBridge& operator=(const CLIBridge&) = delete;

    // Application Support/Vistrel/cli, beside the History library folder.
    static QString resultsFolder();
    // The whole id must be 8 to 64 ASCII letters, digits and hyphens.
    static bool isValidRequestID(const QString& id);
    // "~" and a leading "~/" name the home folder; other paths stay as written (URLOutput
    // refuses relative ones).
    static QString expandedOutputPath(const QString& output);

    // Starts a request. Without a request value, or with an invalid id, nothing changes and
    // the token is null. Otherwise the request replaces any pending one, with `output` (or
    // none) as the file a captured image goes to.
    Token begin(const std::optional<QString>& request, const std::optional<QString>& output);

    // True while `token`'s request is still waiting for its answer.
    bool isPending(Token token) const override;

    // Answers with an image: written to the request's output when URLOutput's rule allows it
    // (the format by its extension; otherwise an error answer and nothing written), or else
    // saved to the default location. Does nothing, saving nothing,
    // unless `token` is the pending request's.
    QFuture<void> complete(const ScreenImage& image, Token token) override;
    // Answers {"status": "ok", "path": path} plus "note" when given.
    QFuture<void> complete(const QString& path, const std::optional<QString>& note,
                           Token token) override;
    // Answers {"status": "error", "message": message}: work that failed.
    QFuture<void> fail(const QString& message, Token token) override;
    // Answers {"status": "cancelled"}: the user cancelled.
    QFuture<void> cancel(Token token) override;
    // Writes `answer` as the request's file. The request counts as answered even when writing
    // fails. Does nothing unless `token` is the pending request's.
    QFuture<void> finish(const QJsonObject& answer, Token token) override;

private:
    struct Pending {
        quint64 serial = 0;
        QString id;
        std::optional<QString> output;
    };
    // Takes the pending request when `token` is its own.
    std::optional<Pending> take(Token token);
    void writeAnswer(const QString& id, const QJsonObject& answer) const;

    QString folder_;
    const Defaults& defaults_;
    std::optional<Pending> pending_;
    quint64 lastSerial_ = 0;
    QThreadPool writer_; // one thread: answers are written in the order they were given
};
