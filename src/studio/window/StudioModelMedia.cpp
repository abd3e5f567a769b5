// The StudioModel actions that reach outside the project: captions from a transcription,
// SubRip subtitles, voice clean-up, music and the background image.
#include "studio/window/StudioModel.h"

#include "core/Async.h"
#include "core/FailureMessage.h"
#include "core/Prefs.h"
#include "core/UserError.h"
#include "design/HUD.h"
#include "design/WindowKeeper.h"
#include "studio/model/Captions.h"
#include "studio/render/StudioMediaEngine.h"
#include "studio/window/StudioFileChooser.h"
#include "util/FileUtil.h"
#include "util/MediaFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <type_traits>

namespace {

const QString kWarning = QStringLiteral("exclamationmark.triangle.fill");
const QString kCaptions = QStringLiteral("captions.bubble");

// The failure of a finished future as text; none when it ended with its result.
template <typename T> std::optional<QString> failureOf(QFuture<T>& future) {
    try {
        future.waitForFinished(); // throws what the work threw
    } catch (...) {
        return failureMessage(std::current_exception());
    }
    bool missing = future.isCanceled();
    if constexpr (!std::is_void_v<T>)
        missing = missing || future.resultCount() == 0;
    if (missing)
        return QStringLiteral("The work stopped before it finished.");
    return std::nullopt;
}

// Calls `done` with the future on the GUI thread once it has ended in any way: with a
// result, an error or cancelled. The application is the context, not the model: a result
// that arrives after its window closed is still put somewhere (see toProject).
template <typename T, typename Done> void whenFinished(QFuture<T> future, Done done) {
    QObject* context = QCoreApplication::instance();
    future.then(context, [done](QFuture<T> finished) { done(finished); })
        .onCanceled(context, [done, future]() mutable { done(future); });
}

// Applies `change` to the project of `source`: in `model` while it exists, else in the model
// of `windows` now open on that recording, else in the project file beside it (`fresh` when
// there is none yet).
void toProject(const QPointer<StudioModel>& model, const QPointer<WindowKeeper>& windows,
               const QString& source, const StudioSettings& fresh,
               const std::function<void(StudioSettings&)>& change,
               const std::function<void(StudioModel&)>& afterwards = {}) {
    StudioModel* target =
        model ? model.data() : (windows ? StudioModel::openOn(*windows, source) : nullptr);
    if (target) {
        StudioSettings edited = target->settings();
        change(edited);
        target->setSettings(edited);
        if (afterwards)
            afterwards(*target);
        return;
    }
    whenFinished(Async::run([source, fresh, change] {
                     StudioSettings::Loaded loaded = StudioSettings::load(source, fresh);
                     change(loaded.settings);
                     if (const std::optional<QString> error = loaded.settings.save(source))
                         throw UserError(*error);
                 }),
                 [](QFuture<void> saved) {
                     if (const std::optional<QString> error = failureOf(saved))
                         HUD::show(QStringLiteral("Couldn't save the project"), *error, kWarning,
                                   2.5);
                 });
}

} // namespace

void StudioModel::generateCaptions(bool burnIn, std::function<void()> then) {
    transcribe(true, burnIn, std::move(then));
}

void StudioModel::transcribe(bool storeCaptions, bool burnIn, std::function<void()> then) {
    if (captioning_)
        return;
    setCaptioning(true);
    const QPointer<StudioModel> self(this);
    const QPointer<WindowKeeper> windows = windows_;
    const QString source = recording_.source;
    // Read now: the window may be closed (and its defaults out of reach) when the words come.
    const StudioSettings fresh = StudioSettings::newProject(defaults_);
    StudioMediaEngine* media = &media_;
    const auto finish = [self] {
        if (self)
            self->setCaptioning(false);
    };
    const auto fail = [finish](const QString& why) {
        HUD::show(QStringLiteral("Couldn't transcribe"), why, kWarning, 2.5);
        finish();
    };
    whenFinished(media->authorize(), [=](QFuture<bool> allowed) {
        if (const std::optional<QString> error = failureOf(allowed))
            return fail(*error);
        if (!allowed.result())
            return fail(QStringLiteral("Allow Speech Recognition for Vistrel in System Settings "
                                       "› Privacy & Security"));
        whenFinished(media->timedWords(source), [=](QFuture<QList<Captions::Word>> found) {
            if (const std::optional<QString> error = failureOf(found))
                return fail(*error);
            const QList<Captions::Word> words = found.result();
            if (words.isEmpty()) {
                // The project keeps its transcript and captions.
                HUD::show(QStringLiteral("No speech found"),
                          QStringLiteral("There's nothing to transcribe"), kCaptions, 1.6);
                return finish();
            }
            const QList<CaptionCue> cues =
                storeCaptions ? Captions::cues(words) : QList<CaptionCue>();
            toProject(self, windows, source, fresh, [=](StudioSettings& project) {
                project.setTranscript(words);
                if (!storeCaptions)
                    return; // a transcript for the automatic edits leaves the captions be
                project.setCaptions(cues);
                if (burnIn)
                    project.setBurnCaptions(true);
            });
            HUD::show(QStringLiteral("Transcript ready"),
                      QStringLiteral("%1 words, made on this computer").arg(words.size()),
                      kCaptions, 1.6);
            if (then && self)
                then();
            finish();
        });
    });
}

void StudioModel::saveSubtitles() {
    if (settings_.captions().isEmpty()) {
        HUD::show(QStringLiteral("No captions to save"), kWarning, 2.5);
        return;
    }
    StudioFileChooser::Request request;
    request.title = QStringLiteral("Save Subtitles");
    request.folder = Prefs::saveDirectory(defaults_);
    request.fileName = QStringLiteral("Studio Recording.srt");
    request.filter = QStringLiteral("SubRip subtitles (*.srt)");
    const std::optional<QString> path = chooser_.saveFile(request);
    if (!path || path->isEmpty())
        return;
    const QByteArray text = Captions::srt(settings_.captions(), timeline_).toUtf8();
    const QString destination = *path;
    whenFinished(Async::run([destination, text] {
                     QString error;
                     if (!FileUtil::writeAtomically(destination, text, &error))
                         throw UserError(error);
                 }),
                 [destination](QFuture<void> written) {
                     if (const std::optional<QString> error = failureOf(written))
                         HUD::show(QStringLiteral("Couldn't save subtitles"), *error, kWarning,
                                   2.5);
                     else
                         HUD::show(QStringLiteral("Subtitles saved"),
                                   QFileInfo(destination).fileName(), kCaptions, 1.6);
                 });
}

void StudioModel::setCleanVoice(bool on) {
    if (!on) {
        StudioSettings edited = settings_;
        edited.setCleanVoice(false);
        setSettings(edited); // the cleaned files stay for the next time
        return;
    }
    if (cleaningVoice_)
        return;
    setCleaningVoice(true);
    const QPointer<StudioModel> self(this);
    const QPointer<WindowKeeper> windows = windows_;
    const QString source = recording_.source;
    const StudioSettings fresh = StudioSettings::newProject(defaults_);
    whenFinished(
        media_.cleanUpVoice(source), [self, windows, source, fresh](QFuture<void> cleaned) {
            if (const std::optional<QString> error = failureOf(cleaned)) {
                HUD::show(QStringLiteral("Couldn't clean up the voice"), *error, kWarning, 2.5);
            } else {
                // The movie is built again with the cleaned files even when the flag was on.
                toProject(
                    self, windows, source, fresh,
                    [](StudioSettings& project) { project.setCleanVoice(true); },
                    [](StudioModel& model) { model.rebuild(true); });
                HUD::show(QStringLiteral("Voice cleaned up"),
                          QStringLiteral("Less rumble and background noise"),
                          QStringLiteral("waveform"), 1.6);
            }
            if (self)
                self->setCleaningVoice(false);
        });
}

void StudioModel::chooseMusic() {
    StudioFileChooser::Request request;
    request.title = QStringLiteral("Choose Music");
    request.message =
        QStringLiteral("Choose a song or loop. It plays under the recording and repeats to fit.");
    request.folder = QDir::homePath();
    request.filter =
        QStringLiteral("Audio (*.m4a *.mp3 *.aac *.wav *.aif *.aiff *.caf *.flac *.ogg *.opus)");
    const std::optional<QString> path = chooser_.openFile(request);
    if (!path || path->isEmpty())
        return;
    StudioSettings edited = settings_;
    edited.setMusicPath(*path);
    setSettings(edited);
}

void StudioModel::chooseBackgroundImage() {
    StudioFileChooser::Request request;
    request.title = QStringLiteral("Choose Background Image");
    request.folder = QDir::homePath();
    request.filter =
        QStringLiteral("Images (*.png *.jpg *.jpeg *.heic *.heif *.gif *.bmp *.tif *.tiff *.webp)");
    const std::optional<QString> path = chooser_.openFile(request);
    if (!path || path->isEmpty())
        return;
    BackgroundStyle background = settings_.background();
    background.fill = BackgroundStyle::Fill::image(*path);
    StudioSettings edited = settings_;
    if (edited.setBackground(background))
        setSettings(edited);
}
