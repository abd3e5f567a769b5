/*
 * Carries an update check from its trigger to what the user sees. The timer and the user's request
 * both enter runCheck(), which lets one check run at a time; check() then fetches and verifies the
 * feed on a pool thread, and present() handles the outcome back on this object's thread. An
 * outcome travels by value, so the worker shares no state with the Updater.
 */
#include "updates/Updater.h"

#include "core/TestLog.h"
#include "core/settings/AppPrefs.h"
#include "design/HUD.h"
#include "platform/updates/FeedFetcher.h"
#include "updates/UpdateWindow.h"

#include <QtConcurrent>

Updater::Updater(Defaults& defaults, UpdateConfiguration configuration, QObject* parent)
    : QObject(parent)
    , defaults_(defaults)
    , configuration_(std::move(configuration)) {
    // The first timeout comes after firstCheckDelayMs; setting the interval here moves the running
    // timer to the daily rhythm. A day is 86,400,000 ms, which fits the int a QTimer takes.
    connect(&schedule_, &QTimer::timeout, this, [this] {
        schedule_.setInterval(checkIntervalMs);
        runCheck(false);
    });
}

Updater::~Updater() {
    // The window is created without a parent, so nothing else here deletes it. If it is already
    // gone, the QPointer is null and the delete does nothing.
    delete window_;
}

void Updater::startController() {
    if (!isConfigured() || started_ || !automaticChecks())
        return;
    // The started_ test above keeps a repeated call from restarting the timer and postponing the
    // next check.
    started_ = true;
    schedule_.start(firstCheckDelayMs);
}

bool Updater::automaticChecks() const {
    return AppPrefs::automaticUpdateChecks.value(defaults_);
}

void Updater::setAutomaticChecks(bool on) {
    AppPrefs::automaticUpdateChecks.set(on, defaults_);
    if (on) {
        startController();
    } else {
        schedule_.stop();
        // Clearing the flag lets a later switch-on start again with the short first delay. A check
        // already running still finishes and is presented.
        started_ = false;
    }
}

QFuture<Updater::Outcome> Updater::check() const {
    // The worker gets its own copy and never captures `this`, so it may outlive the Updater.
    const UpdateConfiguration configuration = configuration_;
    return QtConcurrent::run([configuration] {
        // An Outcome begins as failed, so the early returns below only fill in the error.
        Outcome outcome;
        const auto key = UpdateFeed::decodePublicKey(configuration.trimmedKey());
        if (!key) {
            outcome.error = "The update key of this build is not valid.";
            return outcome;
        }
        FeedFetcher::Options options;
        options.caFile = configuration.caFile;
        const FeedFetcher::Result fetched = FeedFetcher::fetch(configuration.feedUrl, options);
        if (!fetched.ok()) {
            outcome.error = fetched.error;
            return outcome;
        }
        const UpdateFeed::Result feed = UpdateFeed::read(fetched.body, *key);
        if (!feed.offer) {
            outcome.error = feed.error;
            return outcome;
        }
        const bool newer = UpdateFeed::isNewer(feed.offer->version, configuration.currentVersion);
        outcome.kind = newer ? Outcome::Kind::updateAvailable : Outcome::Kind::upToDate;
        // The offer is filled in for upToDate too; `kind` alone tells whether it is newer.
        outcome.offer = *feed.offer;
        return outcome;
    });
}

void Updater::runCheck(bool userInitiated) {
    if (checking_)
        return;
    checking_ = true;
    // With `this` as context the continuation runs on this object's thread, and not at all once
    // the object is destroyed.
    check().then(this, [this, userInitiated](const Outcome& outcome) {
        checking_ = false;
        present(outcome, userInitiated);
    });
}

void Updater::checkForUpdates() {
    // A build with a feed checks when asked, whether or not automatic checks are on.
    if (!isConfigured()) {
        const Notice off = offNotice();
        HUD::show(off.title, off.detail, off.symbol, off.duration);
        return;
    }
    runCheck(true);
}

void Updater::present(const Outcome& outcome, bool userInitiated) {
    TestLog::record("update-check", {{"kind", static_cast<int>(outcome.kind)}});
    // Listeners get the outcome before any window or message appears.
    Q_EMIT checked(outcome);
    switch (outcome.kind) {
    case Outcome::Kind::updateAvailable:
        if (!window_)
            window_ = new UpdateWindow();
        window_->showOffer(outcome.offer, configuration_.currentVersion);
        return;
    case Outcome::Kind::upToDate:
        if (userInitiated)
            HUD::show("Vistrel is up to date", versionString(), "checkmark.circle.fill", 1.6);
        return;
    case Outcome::Kind::failed:
        if (userInitiated)
            HUD::show("Update check failed", outcome.error, "exclamationmark.triangle.fill", 2.5);
        return;
    }
}

Updater::Notice Updater::offNotice() {
    return {"Updates are off in this build",
            "Release builds check " + UpdateConfiguration::updateDomain() + " for updates",
            "arrow.down.circle", 1.6};
}

QString Updater::versionString(const std::optional<QString>& version,
                               const std::optional<QString>& build) {
    return "Version " + version.value_or("?") + " (" + build.value_or("?") + ")";
}

QString Updater::shortVersion() {
    return QStringLiteral(VISTREL_VERSION);
}

QString Updater::versionString() {
    const QString build = UpdateConfiguration::buildNumber();
    // An empty build number becomes a missing entry, giving "Version 2.1 (?)" rather than empty
    // brackets.
    return versionString(shortVersion(), build.isEmpty() ? std::nullopt : std::optional(build));
}
