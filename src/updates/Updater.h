#pragma once

#include "updates/UpdateConfiguration.h"
#include "updates/UpdateFeed.h"
#include "updates/UpdateWindow.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <optional>

class Defaults;

// Update checks: on only when the build names a feed and its public key. A check fetches
// the signed feed over HTTPS on a worker, verifies it, and when it offers a newer version
// shows a window with a button to the download page. Nothing downloaded is ever run. The
// choice of automatic checks is kept in the Defaults it is handed.
class Updater : public QObject {
    Q_OBJECT
public:
    struct Outcome {
        enum class Kind { updateAvailable, upToDate, failed };
        Kind kind = Kind::failed;
        UpdateFeed::Offer offer; // the newer version when updateAvailable
        QString error;           // why the check failed
    };

    struct Notice {
        QString title, detail, symbol;
        double duration = 0;
    };

    Updater(Defaults& defaults, UpdateConfiguration configuration, QObject* parent = nullptr);
    ~Updater() override;

    // Fixed at creation: the feed address and the (trimmed) key are both non-empty.
    bool isConfigured() const { return configuration_.isConfigured(); }
    bool hasController() const { return started_; }
    // Starts automatic checks: shortly after launch, then once a day. Only in a configured
    // build, and only while automatic checks are on.
    void startController();
    bool automaticChecks() const;
    // Stores the choice; starts or stops the automatic checks of a configured build.
    void setAutomaticChecks(bool on);

    // One check of the feed; resolves on the GUI thread's terms but never blocks it.
    QFuture<Outcome> check() const;
    // The check the user asked for: its result is always shown; without configuration the
    // message that updates are off.
    void checkForUpdates();

    // What the user is told when this build has no update configuration.
    static Notice offNotice();
    // "2.1": this build's version alone.
    static QString shortVersion();
    // "Version 2.1 (214)": this build's version and build number.
    static QString versionString();
    // The same from explicit entries; a missing one is written as "?".
    static QString versionString(const std::optional<QString>& version,
                                 const std::optional<QString>& build);

    // The window of the last offered update, if one is open (tests).
    UpdateWindow* window() const { return window_; }

    static constexpr int firstCheckDelayMs = 60 * 1000;
    static constexpr int checkIntervalMs = 24 * 60 * 60 * 1000;

Q_SIGNALS:
    // A check finished (automatic or asked for).
    void checked(const Updater::Outcome& outcome);

private:
    void runCheck(bool userInitiated);
    void present(const Outcome& outcome, bool userInitiated);

    Defaults& defaults_;
    UpdateConfiguration configuration_;
    bool started_ = false;
    bool checking_ = false;
    QTimer schedule_;
    QPointer<UpdateWindow> window_;
};
