/*
 * Plays sounds as tasks on the global thread pool, so callers don't wait for the sound server.
 * Each task takes mutex_ and asks context() for the shared libcanberra context, which the first
 * task opens after checking that some output exists. A failure is remembered in failed_, and later
 * tasks then return without playing.
 */
#include "platform/sound/CanberraSoundPlayer.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThreadPool>

#include <canberra.h>

std::unique_ptr<SoundPlayer> SoundPlayer::create() {
    return std::make_unique<CanberraSoundPlayer>();
}

CanberraSoundPlayer::CanberraSoundPlayer() = default;

CanberraSoundPlayer::~CanberraSoundPlayer() {
    if (context_)
        ca_context_destroy(context_);
}

bool CanberraSoundPlayer::outputExists(const QString& pulseServer, const QString& runtimeDir,
                                       const QByteArray& asoundCards) {
    if (!pulseServer.isEmpty())
        return true;
    if (!runtimeDir.isEmpty() && QFileInfo(runtimeDir + "/pulse/native").exists())
        return true;
    // The text is empty when the file could not be read, and a kernel without cards writes "--- no
    // soundcards ---"; both count as no output.
    const QByteArray cards = asoundCards.trimmed();
    return !cards.isEmpty() && !cards.contains("no soundcards");
}

namespace {
bool systemOutputExists() {
    QFile cards(QStringLiteral("/proc/asound/cards"));
    const QByteArray text = cards.open(QIODevice::ReadOnly) ? cards.readAll() : QByteArray();
    return CanberraSoundPlayer::outputExists(qEnvironmentVariable("PULSE_SERVER"),
                                             qEnvironmentVariable("XDG_RUNTIME_DIR"), text);
}
} // namespace

// Call with mutex_ held, as it reads and sets context_ and failed_. After one failure it keeps
// returning null without trying again.
ca_context* CanberraSoundPlayer::context() {
    if (context_ || failed_)
        return context_;
    if (!systemOutputExists()) {
        // Said once in the application's log instead of the device errors on every sound.
        qInfo("No sound output found: capture sounds are not played.");
        failed_ = true;
        return nullptr;
    }
    if (ca_context_create(&context_) != CA_SUCCESS) {
        context_ = nullptr;
        failed_ = true;
        return nullptr;
    }
    ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, "Vistrel", CA_PROP_APPLICATION_ID,
                            "vistrel", nullptr);
    if (ca_context_open(context_) != CA_SUCCESS) {
        ca_context_destroy(context_);
        context_ = nullptr;
        failed_ = true;
    }
    return context_;
}

void CanberraSoundPlayer::playEvent(const QString& eventId, const QString& fallbackEvent) {
    const QByteArray id = eventId.toUtf8(), fallback = fallbackEvent.toUtf8();
    QThreadPool::globalInstance()->start([this, id, fallback] {
        QMutexLocker lock(&mutex_);
        ca_context* ctx = context();
        if (!ctx)
            return;
        // A repeated event is stopped first and played again from the start.
        const uint32_t playId = (qHash(id) & 0x7fffffff) | 1;
        // The id comes from the event's name, so this finds an earlier play of the same event. `|
        // 1` keeps it from being 0, the id playFile() uses: a masked hash of 6 gives 7.
        ca_context_cancel(ctx, playId);
        // The fallback is tried when this call itself returns an error, and uses the same id so
        // that a repeat cancels it too.
        if (ca_context_play(ctx, playId, CA_PROP_EVENT_ID, id.constData(), nullptr) != CA_SUCCESS &&
            !fallback.isEmpty())
            ca_context_play(ctx, playId, CA_PROP_EVENT_ID, fallback.constData(), nullptr);
    });
}

void CanberraSoundPlayer::playFile(const QString& path) {
    const QByteArray file = path.toUtf8();
    QThreadPool::globalInstance()->start([this, file] {
        QMutexLocker lock(&mutex_);
        if (ca_context* ctx = context())
            ca_context_play(ctx, 0, CA_PROP_MEDIA_FILENAME, file.constData(), nullptr);
    });
}
