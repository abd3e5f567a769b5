// The stop road of a recording: the recorder's join, the camera and cursor tracks, the
// clean-up, and the finished recording's library item, card or Studio window.
#include "recording/session/RecordingController.h"

#include "core/Async.h"
#include "core/FailureMessage.h"
#include "core/Prefs.h"
#include "core/ScreenImage.h"
#include "core/settings/CapturePrefs.h"
#include "core/settings/RecordingPrefs.h"
#include "export/MediaExport.h"
#include "export/RecorderError.h"
#include "history/HistoryStore.h"
#include "platform/clock/HostClock.h"
#include "recording/core/CameraRecorder.h"
#include "recording/core/CameraTrackFile.h"
#include "recording/core/CursorJournal.h"
#include "recording/core/CursorTracker.h"
#include "recording/core/MediaImport.h"
#include "recording/core/ScreenRecorder.h"
#include "recording/core/SegmentFiles.h"
#include "util/MediaFiles.h"
#include "util/VideoInfo.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>

namespace {

// Turns a running recording into a library item, step by step: the recorder stops and joins its
// segments, then the camera file is aligned, the cursor track saved, the session cleaned up, and
// the result checked, perhaps exported as a GIF, and delivered. stop() moves the recorders out of
// the controller into one shared Stopping, which the continuations keep alive until stopped() has
// read it. The order matters, since camera and cursor are placed by the recorder's segments.
// Failures along the way become empty values or messages, so that the road still reaches
// finished().
const QString kWarning = QStringLiteral("exclamationmark.triangle.fill");
constexpr double kPosterPixels = 1600;

// "<base>.<extension>" of a recording's final file.
QString companion(const QString& output, const QString& extension) {
    // completeBaseName drops only the last suffix: A.mp4 with "camera.mp4" gives A.camera.mp4, and
    // with "gif" it gives A.gif, both in the recording's directory.
    const QFileInfo info(output);
    return info.dir().filePath(info.completeBaseName() + u'.' + extension);
}

// The recorder's segments that got a frame, in order.
QList<ScreenRecorder::Segment> recordedSegments(const ScreenRecorder& recorder) {
    // Because segments without a start are dropped, callers may dereference segment.start without
    // a test.
    QList<ScreenRecorder::Segment> segments;
    for (const ScreenRecorder::Segment& segment : recorder.segments())
        if (segment.start)
            segments.append(segment);
    return segments;
}

} // namespace

// What the stop road carries from step to step: the recorders it took from the session.
struct RecordingController::Stopping {
    // Kept until stopped(), because the camera and cursor steps still read its segments and first
    // frame after it has stopped.
    std::unique_ptr<ScreenRecorder> recorder;
    std::unique_ptr<CameraRecorder> camera;
    std::unique_ptr<CursorTracker> tracker;
    std::shared_ptr<CursorJournal> journal;
    // Host time at which stop() was called. It goes to the camera alignment together with the
    // segments.
    double stopHost = 0;
    // The path chosen at the start. Unlike url it is known even when the join failed, so a discard
    // can still find the files.
    QString output;
    std::optional<QString> url; // the joined recording, when the recorder's stop gave one
    QString failure;            // why the recorder's stop gave none
    bool discard = false;
    bool gif = false;
    bool studio = false;
};

// Works once per recording: the state leaves recording or paused and recorder_ is moved away, so a
// second call, such as one from the recorder's unexpected stop, returns at the guard.
void RecordingController::stop() {
    if ((state_ != State::recording && state_ != State::paused) || !recorder_)
        return;
    setState(State::finishing);
    auto stopping = std::make_shared<Stopping>();
    // Taken before waiting for a pause or resume and for the join, so that their duration does not
    // count as recorded time.
    stopping->stopHost = HostClock::now();
    stopping->recorder = std::move(recorder_);
    stopping->camera = std::move(camera_);
    stopping->tracker = std::move(tracker_);
    stopping->journal = std::move(journal_);
    stopping->output = output_;
    // A pause or resume under way ends first: the recorder then stops from a settled state.
    QFuture<void> transition = transition_ ? *transition_ : QtFuture::makeReadyFuture();
    transition_.reset();
    // Taking the future as the argument lets the stop go on even if that pause or resume failed.
    transition.then(this, [this, stopping](QFuture<void>) { stopRecorder(stopping); });
}

// A failed join does not end the road. It leaves url empty and keeps the reason as text, and
// camera and tracker are still stopped by the steps that follow.
void RecordingController::stopRecorder(const std::shared_ptr<Stopping>& stopping) {
    stopping->recorder->stop().then(this, [this, stopping](QFuture<QString> joined) {
        try {
            stopping->url = joined.result();
        } catch (...) {
            // No recording: discarded or reported as not saved below.
            stopping->failure = failureMessage(std::current_exception());
        }
        stopCamera(stopping);
    });
}

// Stops the camera and, if everything needed is there, cuts its raw file to the screen segments.
// Every path leads on to finishCursor, so trouble with the camera costs the camera track and not
// the recording.
void RecordingController::stopCamera(const std::shared_ptr<Stopping>& stopping) {
    // discard() may have come while the recorder stopped.
    stopping->discard = discardOnStop_;
    if (!stopping->camera) {
        finishCursor(stopping);
        return;
    }
    // A plain pointer is enough here: the continuation also holds stopping, which owns the camera
    // until finishCursor resets it.
    CameraRecorder* camera = stopping->camera.get();
    camera->stop().then(this, [this, stopping, camera](QFuture<std::optional<QString>> stopped) {
        std::optional<QString> raw;
        try {
            raw = stopped.result();
        } catch (...) {
        }
        // Read after the stop and before finishCursor destroys the camera. Without this time the
        // raw file cannot be placed against the segments.
        const std::optional<double> cameraStart = camera->firstHostTime();
        if (!raw || !stopping->url || !cameraStart || stopping->discard) {
            // Without a joined video, a start time or a wish to keep it, the raw file has no use.
            // Its removal runs in the background and is not waited for.
            if (raw)
                Async::run([file = *raw] { QFile::remove(file); });
            finishCursor(stopping);
            return;
        }
        // The screen segments, to cut the camera file to; one open segment from the first
        // frame (or the camera's) when the recorder kept none.
        QList<CameraTrackFile::Segment> segments;
        // Runs parallel to segments, with 0.0 where a segment has no duration. It stays empty when
        // the single open segment below stands in for a missing list.
        QList<double> durations;
        for (const ScreenRecorder::Segment& segment : recordedSegments(*stopping->recorder)) {
            segments.append({*segment.start, segment.end});
            durations.append(segment.duration.value_or(0.0));
        }
        if (segments.isEmpty())
            segments.append(
                {stopping->recorder->firstFrame().value_or(*cameraStart), std::nullopt});
        const QString to = companion(*stopping->url, QStringLiteral("camera.mp4"));
        // The worker gets copies only and touches neither stopping nor the controller. The raw
        // file is removed on both outcomes; after a failure the exception is thrown on, so that
        // the continuation can report it.
        Async::run([raw = *raw, start = *cameraStart, segments, durations,
                    stopHost = stopping->stopHost, to] {
            try {
                CameraTrackFile::align(raw, start, segments, durations, stopHost, to);
            } catch (...) {
                QFile::remove(raw);
                throw;
            }
            QFile::remove(raw);
        }).then(this, [this, stopping](QFuture<void> aligned) {
            try {
                aligned.waitForFinished();
            } catch (...) {
                message(QStringLiteral("Camera wasn't saved"),
                        failureMessage(std::current_exception()), kWarning, 2.5);
            }
            finishCursor(stopping);
        });
    });
}

// Ends the tracker in any case, but builds a track only when there is a joined video to save it
// beside. The tracker is moved into a local, so it is gone when this returns, while the track
// itself is copied into the worker.
void RecordingController::finishCursor(const std::shared_ptr<Stopping>& stopping) {
    stopping->camera.reset();
    std::unique_ptr<CursorTracker> tracker = std::move(stopping->tracker);
    QFuture<void> saved = QtFuture::makeReadyFuture();
    if (tracker && stopping->url) {
        const QList<ScreenRecorder::Segment> segments = recordedSegments(*stopping->recorder);
        // With segments, each sample's host time is mapped through them, so pauses between
        // segments are accounted for. Without them the first frame is the only reference.
        const CursorTrack track = segments.isEmpty()
                                      ? tracker->finish(stopping->recorder->firstFrame())
                                      : tracker->finish([segments](double host) {
                                            return CursorJournal::videoTime(segments, host);
                                        });
        // Once the whole track is saved its journal goes; else it stays for the next launch.
        if (!stopping->discard)
            saved = Async::run([track, url = *stopping->url, journal = stopping->journal] {
                if (track.save(url) && journal)
                    journal->remove();
            });
    } else if (tracker) {
        tracker->finish(std::optional<double>()); // its timer and monitors end; no track
    }
    // Runs after a failed save as well: the recording is delivered without its cursor track, and
    // the journal remains.
    saved.then(this, [this, stopping](QFuture<void>) { stopped(stopping); });
}

// Leaves the session and picks the outcome: discarded, joined or not saved. The discard wish is
// read again, because it may have come while camera and cursor were being finished. The flags are
// copied before cleanUp(), so nothing below depends on the session's fields.
void RecordingController::stopped(const std::shared_ptr<Stopping>& stopping) {
    stopping->discard = discardOnStop_;
    stopping->gif = recordingGIF_;
    stopping->studio = recordingStudio_;
    cleanUp();
    // Destroyed before any files are removed, so that no recorder object is left for them.
    stopping->recorder.reset();
    if (stopping->discard) {
        // Everything of the recording goes, also when its stop failed and the segments are
        // still there: nothing of it may come back as a recovered recording.
        if (stopping->journal)
            stopping->journal->remove();
        Async::run([output = stopping->output] {
            SegmentFiles::removeAll(output);
        }).then(this, [this](QFuture<void>) {
            // Only reported once the removal has run; until then the state stays at finishing and
            // a new recording does not meet the old one's files.
            message(QStringLiteral("Recording discarded"), QString(), QStringLiteral("trash"), 1.6);
            finished();
        });
        return;
    }
    if (stopping->url) {
        finish(*stopping->url, stopping->gif, stopping->studio);
        return;
    }
    // A join that could not be written (a full disk) keeps the segments: the next launch
    // joins them as after a crash.
    QString kept = stopping->failure;
    // These two messages, or no message, mean there is nothing kept to speak of, so the text is
    // cleared. Other failures get the note appended with exactly one full stop between: "Disk
    // full" and "Disk full." both become "Disk full. What was recorded ...". The test compares
    // message texts, so rewording either one changes the outcome.
    if (kept.isEmpty() || kept == RecorderError::notRunning().message() ||
        kept == QLatin1String("Nothing was recorded."))
        kept.clear();
    else
        kept += QStringLiteral("%1 What was recorded is kept and finished at the next launch.")
                    .arg(kept.endsWith(u'.') ? QString() : QStringLiteral("."));
    message(QStringLiteral("Recording could not be saved"), kept, kWarning,
            kept.isEmpty() ? 2.5 : 6);
    finished();
}

// Reads the joined file back before anything is delivered. A file whose info cannot be loaded is
// treated like one no longer than emptyLength: its files are removed and no library item is made.
void RecordingController::finish(const QString& url, bool gif, bool studio) {
    VideoInfo::loadAsync(url).then(this, [this, url, gif,
                                          studio](QFuture<std::optional<VideoInfo>> loaded) {
        std::optional<VideoInfo> info;
        try {
            info = loaded.result();
        } catch (...) {
        }
        if (!info || info->duration <= emptyLength) {
            // Nothing worth keeping: no file of the recording stays behind.
            Async::run([url] { SegmentFiles::removeAll(url); });
            message(QStringLiteral("Recording was empty"), QString(), kWarning, 2.5);
            finished();
            return;
        }
        const double duration = info->duration;
        const QSize videoSize = info->naturalSize;
        if (!gif) {
            delivered(url, url, duration, videoSize, false, studio);
            return;
        }
        message(QStringLiteral("Creating GIF\u2026"), QString(), QStringLiteral("hourglass"), 120);
        const QString gifFile = companion(url, QStringLiteral("gif"));
        // Clamped in 64 bits before the cast, so odd stored values still fit an int: 2 becomes 5
        // and 5000 becomes 1000. The width below is held between -1 and 1048576 in the same way.
        const int fps = int(std::clamp<qint64>(RecordingPrefs::gifFPS.value(settings()), 5, 1000));
        const int maxWidth =
            int(std::clamp<qint64>(RecordingPrefs::gifMaxWidth.value(settings()), -1, 1 << 20));
        // Two continuations follow. The first turns success or failure into an optional size, so
        // the second, back on the controller's thread, can take a plain value and is not skipped
        // by an exception.
        MediaExport::exportGIF(url, std::nullopt, fps, maxWidth, gifFile)
            .then([gifFile](QFuture<void> exported) -> std::optional<QSize> {
                // On the export's worker: the GIF's own frame size, or its partial file goes.
                try {
                    exported.waitForFinished();
                    if (const auto gifInfo = VideoInfo::load(gifFile))
                        return gifInfo->naturalSize;
                } catch (...) {
                }
                // Reached after a failed export and also when the written GIF cannot be read back,
                // so no unusable GIF stays beside the video.
                QFile::remove(gifFile);
                return std::nullopt;
            })
            .then(this, [this, url, gifFile, duration, videoSize,
                         studio](const std::optional<QSize>& gifSize) {
                if (gifSize) {
                    // The size is the GIF's own, which the width limit can make smaller than the
                    // video's; the library item stores it.
                    delivered(url, gifFile, duration, *gifSize, true, studio);
                    return;
                }
                message(QStringLiteral("GIF export failed"),
                        QStringLiteral("Kept the video instead"), kWarning, 2.5);
                // A GIF recording whose export failed gets a card, not the Studio.
                delivered(url, url, duration, videoSize, true, studio);
            });
    });
}

// url is the video and file is what the user gets; they differ only for a finished GIF. gif says
// what was asked for, while isGIF is read from the file's suffix, so after a failed export gif is
// true and isGIF false: a video item with a card.
void RecordingController::delivered(const QString& url, const QString& file, double duration,
                                    QSize size, bool gif, bool studio) {
    MediaExport::poster(url, kPosterPixels)
        .then(this, [this, url, file, duration, size, gif,
                     studio](QFuture<std::optional<QImage>> made) {
            // An empty poster costs only the card. The library item, the saved copy and the
            // closing message do not depend on it.
            std::optional<QImage> poster;
            try {
                poster = made.result();
            } catch (...) {
            }
            const bool isGIF = QFileInfo(file).suffix() == QLatin1String("gif");
            HistoryItem item;
            item.id = QUuid::createUuid();
            item.date = QDateTime::currentDateTimeUtc();
            item.kind = isGIF ? CaptureKind::gif : CaptureKind::recording;
            item.fileName = QFileInfo(file).fileName();
            item.pixelWidth = size.width();
            item.pixelHeight = size.height();
            item.scale = 1;
            // The GIF's item also names the video it was made from, which stays in the library's
            // directory.
            if (isGIF)
                item.sourceFileName = QFileInfo(url).fileName();
            item.duration = duration;
            HistoryStore& store = env_.store();
            // Inserted before the copy is attempted, so the recording is in the library whatever
            // happens to the copy. The card later refers to it by the same id.
            store.insert(item);

            const bool save = CapturePrefs::afterCaptureSave.value(settings());
            const bool copy = CapturePrefs::afterCaptureCopy.value(settings());
            // A ready empty future stands in when no copy is wanted, so both cases share the
            // continuation below. That one takes a plain value and would be skipped by an
            // exception, leaving the state at finishing; hence the worker catches its own.
            QFuture<std::optional<QString>> savedCopy =
                save ? Async::run([file, folder = Prefs::saveDirectory(
                                             settings())]() -> std::optional<QString> {
                    try {
                        return MediaFiles::saveCopy(file, folder);
                    } catch (...) {
                        return std::nullopt; // not reported: the library has the recording
                    }
                })
                     : QtFuture::makeReadyFuture(std::optional<QString>());
            savedCopy.then(this, [this, url, file, duration, gif, studio, isGIF, copy, poster,
                                  id = item.id](const std::optional<QString>& saved) {
                // Prefers the copy in the user's folder; without one, the library's file goes to
                // the pasteboard.
                if (copy)
                    MediaFiles::copyToPasteboard(saved.value_or(file));
                // The Studio gets the video's path and takes the place of the card. All other
                // recordings get a card, provided there is a poster and someone to present it.
                if (studio && !gif) {
                    if (env_.openStudio)
                        env_.openStudio(url);
                } else if (poster && env_.presentCard) {
                    ImportedMedia media;
                    media.image = ScreenImage{*poster, 1.0};
                    media.historyID = id;
                    media.file = file;
                    media.duration = duration;
                    media.isGIF = isGIF;
                    media.source = url;
                    media.savedPath = saved;
                    env_.presentCard(media);
                }
                message(isGIF ? QStringLiteral("GIF ready") : QStringLiteral("Recording ready"),
                        MediaExport::durationString(duration) + QStringLiteral("  \u00B7  ") +
                            MediaExport::fileSizeString(file),
                        QStringLiteral("film"), 1.6);
                finished();
            });
        });
}

// The common end of the stop road, for a discarded, unsaved, empty or delivered recording. It
// comes last on each of these paths, after cleanUp() has run in stopped().
void RecordingController::finished() {
    setState(State::idle);
}
