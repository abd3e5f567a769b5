/*
 * Holds the state of a Studio project and the rules that keep it writable and in range. Setters
 * and toJson keep out numbers that are not finite, clampNumbers brings values into their ranges,
 * and fitToRecording adjusts times once the recording's length is known. The path functions derive
 * the project file and its backups from the video's path, and keepBackup rotates those backups.
 * compositionKey condenses the fields that shape the composition into text that can be compared.
 */
#include "studio/model/StudioSettings.h"

#include "core/Defaults.h"
#include "studio/model/StudioLook.h"
#include "util/FileUtil.h"
#include "util/NumberText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Brings `value` into [low, high]; a change adds a note naming `what`.
template <typename T>
void clampInto(T& value, T low, T high, const QString& what, QStringList* notes) {
    // std::clamp needs values that can be ordered, so a NaN has to be kept out before this point,
    // as the setters do.
    const T clamped = std::clamp(value, low, high);
    if (clamped == value)
        return;
    // Written before the assignment because the note quotes both values: a defaultZoom of 12 is
    // reported as out of range with 8 used instead.
    if (notes)
        notes->append(QStringLiteral("%1: %2 is out of range, %3 is used")
                          .arg(what, NumberText::shortest(double(value)),
                               NumberText::shortest(double(clamped))));
    value = clamped;
}

template <typename Record> QList<OrderedJson> recordsJson(const QList<Record>& records) {
    QList<OrderedJson> out;
    out.reserve(records.size());
    for (const Record& record : records)
        out.append(record.toJson());
    return out;
}

// An empty list counts as finite.
template <typename Record> bool allFinite(const QList<Record>& records) {
    return std::all_of(records.begin(), records.end(),
                       [](const Record& r) { return r.isFinite(); });
}

// StudioLook::toJson checks the same four numbers, so a number added to this check belongs there
// too.
bool isFiniteStyle(const BackgroundStyle& style) {
    return std::isfinite(style.padding) && std::isfinite(style.inset) &&
           std::isfinite(style.cornerRadius) && std::isfinite(style.shadow);
}

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// The other fields start from their initializers in the class; only the background is set up here.
// A default-constructed StudioLook does not share these values, as its background keeps
// BackgroundStyle's own defaults.
StudioSettings::StudioSettings() {
    // A Studio project frames its recording differently from a screenshot background.
    background_.fill = BackgroundStyle::Fill::preset(17);
    background_.padding = 56;
    background_.inset = 0;
    background_.cornerRadius = 14;
    background_.shadow = 0.7;
    background_.aspect = BackgroundStyle::Aspect::auto_;
    background_.alignment = {1, 1};
    background_.autoBalance = false;
    background_.clipContent = true;
}

StudioSettings StudioSettings::newProject(const Defaults& defaults) {
    StudioSettings project;
    // Without a saved look that decodes, the built-in defaults stand. With one, fields outside the
    // look, such as the trims, lists and music, still keep their defaults.
    if (const auto look = StudioLook::savedDefault(defaults))
        look->applyTo(project);
    return project;
}

// Checks only that the value is finite. Ranges are left to clampNumbers, so setVolume(5) is
// accepted and stays 5 until the project is clamped.
bool StudioSettings::setFinite(double& field, double value) {
    if (!std::isfinite(value))
        return false;
    field = value;
    return true;
}

bool StudioSettings::setBackground(const BackgroundStyle& v) {
    if (!isFiniteStyle(v))
        return false;
    background_ = v;
    return true;
}

bool StudioSettings::setTrimEnd(std::optional<double> v) {
    // No value is accepted and clears the trim end, so the project runs to the end of the
    // recording.
    if (v && !std::isfinite(*v))
        return false;
    trimEnd_ = v;
    return true;
}

bool StudioSettings::isFinite() const {
    // Lists the class's plain double fields. A new one has to be added here, or toJson could no
    // longer refuse a document in which it is NaN.
    for (double v : {defaultZoom_, cursorSize_, smoothing_, motionBlur_, idleDelay_, trimStart_,
                     volume_, musicVolume_, cameraSize_})
        if (!std::isfinite(v))
            return false;
    if (trimEnd_ && !std::isfinite(*trimEnd_))
        return false;
    return isFiniteStyle(background_) && allFinite(segments_) && allFinite(clipEdits_) &&
           allFinite(effects_) && allFinite(captions_) && allFinite(transcript_) &&
           allFinite(cameraSpans_);
}

std::optional<QByteArray> StudioSettings::toJson() const {
    // QJsonDocument would write a NaN or an infinity as null, which reads back as the
    // default: such a document is refused instead.
    if (!isFinite())
        return std::nullopt;
    OrderedJson json;
    json.add(QStringLiteral("format"), toString(format_))
        .add(QStringLiteral("resolution"), QJsonValue(resolution_))
        .add(QStringLiteral("background"), QJsonValue(background_.toJsonObject()))
        .add(QStringLiteral("zoomEnabled"), zoomEnabled_)
        .add(QStringLiteral("defaultZoom"), defaultZoom_)
        .add(QStringLiteral("segments"), recordsJson(segments_))
        .add(QStringLiteral("drawCursor"), drawCursor_)
        .add(QStringLiteral("cursorStyle"), toString(cursorStyle_))
        .add(QStringLiteral("cursorSize"), cursorSize_)
        .add(QStringLiteral("smoothing"), smoothing_)
        .add(QStringLiteral("clickEffect"), clickEffect_)
        .add(QStringLiteral("motionBlur"), motionBlur_)
        .add(QStringLiteral("hevc"), hevc_)
        .add(QStringLiteral("hideIdleCursor"), hideIdleCursor_)
        .add(QStringLiteral("idleDelay"), idleDelay_)
        .add(QStringLiteral("clickSound"), clickSound_)
        .add(QStringLiteral("trimStart"), trimStart_);
    // The key is left out when there is no trim end, because its absence is what stands for the
    // end of the recording. The music path below works the same way, with absence meaning no
    // music.
    if (trimEnd_)
        json.add(QStringLiteral("trimEnd"), *trimEnd_);
    json.add(QStringLiteral("clipEdits"), recordsJson(clipEdits_))
        .add(QStringLiteral("effects"), recordsJson(effects_))
        .add(QStringLiteral("captions"), recordsJson(captions_))
        .add(QStringLiteral("transcript"), recordsJson(transcript_))
        .add(QStringLiteral("burnCaptions"), burnCaptions_)
        .add(QStringLiteral("captionStyle"), toString(captionStyle_))
        .add(QStringLiteral("captionSize"), toString(captionSize_))
        .add(QStringLiteral("captionPosition"), toString(captionPosition_))
        .add(QStringLiteral("saveSubtitles"), saveSubtitles_)
        .add(QStringLiteral("volume"), volume_);
    if (musicPath_)
        json.add(QStringLiteral("musicPath"), *musicPath_);
    json.add(QStringLiteral("musicVolume"), musicVolume_)
        .add(QStringLiteral("cleanVoice"), cleanVoice_)
        .add(QStringLiteral("cameraLayout"), toString(cameraLayout_))
        .add(QStringLiteral("cameraCorner"), toString(cameraCorner_))
        .add(QStringLiteral("cameraSize"), cameraSize_)
        .add(QStringLiteral("cameraShape"), toString(cameraShape_))
        .add(QStringLiteral("cameraMirror"), cameraMirror_)
        .add(QStringLiteral("cameraRemoveBackground"), cameraRemoveBackground_)
        .add(QStringLiteral("hideCameraWhenSilent"), hideCameraWhenSilent_)
        .add(QStringLiteral("cameraSpans"), recordsJson(cameraSpans_))
        .add(QStringLiteral("deviceFrame"), deviceFrame_);
    return json.toJson();
}

QString StudioSettings::fileFor(const QString& videoPath) {
    // Only the last extension goes: Rec.final.mp4 gives Rec.final.studio.json.
    const QFileInfo info(videoPath);
    // The dot is searched for in the file name alone, so a dot in a folder's name cannot cut the
    // path.
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf('.');
    // Testing for more than 0 keeps a name whole when its only dot comes first: .clip gives
    // .clip.studio.json. A name without a dot gives -1 and is also used as it is.
    const QString base = dot > 0 ? name.left(dot) : name;
    return info.dir().filePath(base + QStringLiteral(".studio.json"));
}

QString StudioSettings::backupFileFor(const QString& videoPath) {
    return backupFileFor(videoPath, 0);
}

QString StudioSettings::backupFileFor(const QString& videoPath, int generation) {
    const QString newest = fileFor(videoPath) + QStringLiteral(".bak");
    // The newest backup carries no number, so Rec.mp4 has Rec.studio.json.bak, then
    // Rec.studio.json.bak.1 and Rec.studio.json.bak.2.
    return generation == 0 ? newest : newest + u'.' + QString::number(generation);
}

std::optional<QString> StudioSettings::keepBackup(const QString& videoPath,
                                                  const QByteArray& bytes) {
    const QString newest = backupFileFor(videoPath, 0);
    // Compared before anything moves: keeping the same bytes again would otherwise push a
    // different, older backup out with each call.
    if (FileUtil::readRegularFile(newest, kMaxFileBytes) == bytes)
        return std::nullopt;
    // Renames need no room on the disk; only the new backup's write can fail.
    for (int n = kBackupGenerations - 1; n > 0; --n) {
        // Runs from the oldest down: .bak.1 replaces .bak.2, then .bak replaces .bak.1. The other
        // direction would overwrite .bak.1 before it had moved. A generation that does not exist
        // yet only makes its rename fail, and that result is ignored.
        const QByteArray from = QFile::encodeName(backupFileFor(videoPath, n - 1));
        ::rename(from.constData(), QFile::encodeName(backupFileFor(videoPath, n)).constData());
    }
    // The former newest backup has moved to .bak.1 by now, so a failed write does not cost its
    // content. Mode 0600 lets only the owner read and write the file.
    QString error;
    if (!FileUtil::writeAtomically(newest, bytes, &error, 0600))
        return error;
    return std::nullopt;
}

namespace {

// How far past a recording's end its times may reach: a recording's streams end a little
// apart, and words or edits taken from its sound may end after its last picture.
constexpr double kEndSlack = 1.0;

// Drops the spans that begin after the recording's end and cuts those that run on past it.
template <typename Span>
void fitSpans(QList<Span>& spans, double duration, const QString& key, QStringList* notes) {
    qsizetype dropped = 0, cut = 0;
    // Walks backwards so that removeAt does not shift spans still to be visited.
    for (qsizetype i = spans.size() - 1; i >= 0; --i) {
        Span& span = spans[i];
        // For a duration of 10, a span starting at 11 is dropped, one from 8 to 11.5 is cut to end
        // at 10, and one from 8 to 10.8 lies within the slack and stays as written.
        if (span.start >= duration + kEndSlack) {
            spans.removeAt(i);
            ++dropped;
        } else if (span.end > duration + kEndSlack) {
            span.end = duration;
            ++cut;
        }
    }
    // One note for each list with a count, so a long transcript does not add a line for every
    // word.
    if (notes && dropped)
        notes->append(QStringLiteral("%1: %2 beginning after the recording's end were left out")
                          .arg(key)
                          .arg(dropped));
    if (notes && cut)
        notes->append(QStringLiteral("%1: %2 running past the recording's end were cut at it")
                          .arg(key)
                          .arg(cut));
}

} // namespace

void StudioSettings::fitToRecording(double duration, QStringList* notes) {
    // A length that is unknown or not positive says nothing about the times, so they are all left
    // alone; fitting to 0 would reset the trims and drop spans.
    if (!std::isfinite(duration) || duration <= 0)
        return;
    const auto note = [notes](const QString& key, double value, const QString& what) {
        if (notes)
            notes->append(QStringLiteral("%1: %2 %3").arg(key, NumberText::shortest(value), what));
    };
    // Settled before the trim end, whose lower limit is computed from this start.
    if (trimStart_ < 0 || trimStart_ >= duration) {
        note(QStringLiteral("trimStart"), trimStart_,
             QStringLiteral("lies outside the recording, 0 is used"));
        trimStart_ = 0;
    }
    // Within the slack past the end the trim ends with the recording, as it always did.
    const double shortest = std::min(trimStart_ + 0.5, duration);
    // The trim has to keep half a second, or run to the end when less than that remains: in a
    // recording of 10 seconds, a start of 9.8 needs an end of at least 10. The 1e-9 forgives an
    // end that falls short through floating-point rounding.
    if (trimEnd_ && (*trimEnd_ < shortest - 1e-9 || *trimEnd_ > duration + kEndSlack)) {
        note(QStringLiteral("trimEnd"), *trimEnd_,
             QStringLiteral("lies outside the recording, its end is used"));
        trimEnd_.reset();
    }
    fitSpans(segments_, duration, QStringLiteral("segments"), notes);
    fitSpans(clipEdits_, duration, QStringLiteral("clipEdits"), notes);
    fitSpans(effects_, duration, QStringLiteral("effects"), notes);
    fitSpans(captions_, duration, QStringLiteral("captions"), notes);
    fitSpans(transcript_, duration, QStringLiteral("transcript"), notes);
    fitSpans(cameraSpans_, duration, QStringLiteral("cameraSpans"), notes);
}

QString StudioSettings::compositionKey() const {
    using NumberText::shortest;
    // Each edit becomes its kind, range and rate, so one from 2 to 4 at rate 1.5 gives the kind's
    // name followed by 2.0-4.0x1.5. The list's order counts: the same edits in another order give
    // another key.
    QStringList edits;
    for (const ClipEdit& edit : clipEdits_)
        edits.append(toString(edit.kind) + shortest(edit.start) + '-' + shortest(edit.end) + 'x' +
                     shortest(edit.rate));
    // A missing trim end is written as -1.0 and a missing music path as empty text, so every field
    // keeps its place between the bars. A new setting that changes the composition has to be added
    // here, or projects that differ only in it would share one.
    return QStringList{shortest(trimStart_),
                       shortest(trimEnd_.value_or(-1.0)),
                       edits.join(','),
                       shortest(volume_),
                       musicPath_.value_or(QString()),
                       shortest(musicVolume_),
                       boolText(clickSound_),
                       boolText(cleanVoice_)}
        .join('|');
}

// Expects finite numbers. Values without a line here, such as idleDelay and background.inset, stay
// as they are, and times are left to fitToRecording.
void StudioSettings::clampNumbers(QStringList* notes) {
    // The type is spelled out because the limits are int literals and would not match the qint64
    // field in template deduction.
    clampInto<qint64>(resolution_, 144, 4320, QStringLiteral("resolution"), notes);
    clampInto(defaultZoom_, 1.0, 8.0, QStringLiteral("defaultZoom"), notes);
    clampInto(smoothing_, 0.0, 1.0, QStringLiteral("smoothing"), notes);
    clampInto(cursorSize_, 0.8, 3.0, QStringLiteral("cursorSize"), notes);
    clampInto(cameraSize_, 0.15, 0.45, QStringLiteral("cameraSize"), notes);
    clampInto(motionBlur_, 0.0, 1.0, QStringLiteral("motionBlur"), notes);
    clampInto(volume_, 0.0, 1.0, QStringLiteral("volume"), notes);
    clampInto(musicVolume_, 0.0, 1.0, QStringLiteral("musicVolume"), notes);
    clampInto(background_.padding, 0.0, 200.0, QStringLiteral("background.padding"), notes);
    clampInto(background_.cornerRadius, 0.0, 48.0, QStringLiteral("background.cornerRadius"),
              notes);
    clampInto(background_.shadow, 0.0, 1.0, QStringLiteral("background.shadow"), notes);
    // The index in the note counts from 0, matching the element's position in the list.
    for (qsizetype i = 0; i < segments_.size(); ++i)
        clampInto(segments_[i].scale, 1.0, 8.0, QStringLiteral("segments[%1].scale").arg(i), notes);
    for (qsizetype i = 0; i < clipEdits_.size(); ++i) {
        double& rate = clipEdits_[i].rate;
        // The timeline plays a rate of 0 or below at normal speed: that is what it reads as.
        if (rate <= 0) {
            if (notes)
                notes->append(QStringLiteral("clipEdits[%1].rate: %2 is not a speed, 1.0 is used")
                                  .arg(i)
                                  .arg(NumberText::shortest(rate)));
            rate = 1;
        }
        // Comes after the replacement above, since clamping alone would turn a rate of 0 into 0.1,
        // a tenth of normal speed. A small positive rate such as 0.05 does become 0.1.
        clampInto(rate, 0.1, 16.0, QStringLiteral("clipEdits[%1].rate").arg(i), notes);
    }
    for (qsizetype i = 0; i < effects_.size(); ++i)
        clampInto(effects_[i].strength, 0.0, 1.0, QStringLiteral("effects[%1].strength").arg(i),
                  notes);
}
