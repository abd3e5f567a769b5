// The Studio self-check's editing operations without media: cutting and restoring ranges in
// the editor model, the pause finder and filler words on a fixed transcript, the typing-burst
// finder on fixed key times, and the grouping of timed words into captions.
#include "selftest/StudioCheckRun.h"

#include "background/BackgroundCaches.h"
#include "core/AppPaths.h"
#include "core/Defaults.h"
#include "design/WindowKeeper.h"
#include "platform/speech/SpeechEngine.h"
#include "selftest/CommandLineMode.h"
#include "studio/model/AutoEdit.h"
#include "studio/model/Captions.h"
#include "studio/render/OnDeviceMediaEngine.h"
#include "studio/window/DialogFileChooser.h"
#include "studio/window/StudioModel.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>

namespace {

// Follows from the steps in editedClips(): cutting 3-4 splits the speed-up 2-6 in two, cutting
// 7.5-9 joins the cut 7-8 into 7-9, and restoring 3.2-3.5 leaves the cuts 3.0-3.2 and 3.5-4.0. The
// restored piece does not get its speed-up back.
const char kExpectedEdits[] = "speed 2.0-3.0, cut 3.0-3.2, cut 3.5-4.0, speed 4.0-6.0, cut 7.0-9.0";
// The two long silences, 0.8-2.6 between words and 3.5-6 after the last one, each shortened by
// 0.25 s at both ends.
const char kExpectedPauses[] = "1.05-2.35, 3.75-5.75";
const char kExpectedBurst[] = "5.15-10.32";

// The rate is set for cuts too, but describe() leaves it out, so the comparison does not cover it.
ClipEdit clipEdit(ClipEdit::Kind kind, double start, double end) {
    ClipEdit edit;
    edit.kind = kind;
    edit.start = start;
    edit.end = end;
    edit.rate = 2;
    return edit;
}

// "speed 2.0-3.0, cut 3.0-3.2, …" in list order.
QString describe(const QList<ClipEdit>& edits) {
    // One decimal is what gets compared, so a deviation that rounds away passes: 3.24 reads as
    // 3.2. Any kind other than speed is shown as a cut.
    QStringList texts;
    for (const ClipEdit& edit : edits)
        texts << QString::asprintf("%s %.1f-%.1f",
                                   edit.kind == ClipEdit::Kind::speed ? "speed" : "cut", edit.start,
                                   edit.end);
    return texts.join(QStringLiteral(", "));
}

// Two decimals hide floating-point noise from sums such as 5.0 + 0.18 * 29, which makes an exact
// text comparison possible.
QString ranges(const std::vector<AutoEdit::Range>& found) {
    QStringList texts;
    for (const auto& [start, end] : found)
        texts << QString::asprintf("%.2f-%.2f", start, end);
    return texts.join(QStringLiteral(", "));
}

// Cuts and restores in a model of a 10 s recording that is never written, on the GUI thread
// that the model belongs to; gives its clip edits afterwards.
QString editedClips(const QString& folder) {
    // The model is handed references to the objects made here, so they are declared before it and,
    // as locals go in reverse order, outlive it.
    const std::unique_ptr<SpeechEngine> speech = SpeechEngine::create();
    OnDeviceMediaEngine media(*speech);
    DialogFileChooser chooser;
    StudioModel::Recording recording;
    recording.source = QDir(folder).filePath(QStringLiteral("none.mp4"));
    recording.duration = 10;
    recording.sourceSize = QSizeF(960, 540);
    recording.fps = 30;
    recording.hasCamera = QFile::exists(QDir(folder).filePath(QStringLiteral("none.camera.mp4")));
    const auto defaults = std::make_unique<Defaults>(AppPaths::settingsFile());
    const BackgroundCaches caches(nullptr);
    WindowKeeper windows; // the model alone, found by nothing else
    StudioModel model(recording, StudioSettings(), media, chooser, *defaults, caches.pictures,
                      windows);
    // The model saves its project when it changes and when it goes; this one only computes.
    model.setSavesProject(false);
    // This is a copy; the edits reach the model only through setSettings(), which must come before
    // the cuts that build on them.
    StudioSettings settings = model.settings();
    settings.setClipEdits(
        {clipEdit(ClipEdit::Kind::speed, 2, 6), clipEdit(ClipEdit::Kind::cut, 7, 8)});
    model.setSettings(settings);
    model.addCut(3, 4);
    model.addCut(7.5, 9);
    model.restore(3.2, 3.5);
    return describe(model.settings().clipEdits());
}

} // namespace

void StudioCheckRun::automaticEdits() {
    QString edits;
    // The call blocks until the GUI thread has run the lambda, so capturing the local by reference
    // works and the text is complete afterwards. Qt deadlocks on such a call from the receiver's
    // own thread, so this group has to run on a different thread, with the GUI event loop running.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { edits = editedClips(dir_.path()); },
        Qt::BlockingQueuedConnection);
    expect(edits == QLatin1String(kExpectedEdits));
    CommandLineMode::printLine(
        QStringLiteral("edits: %1 (expected %2)").arg(edits, QLatin1String(kExpectedEdits)));

    // Only the gap after "um," and the rest up to 6 s are long; the other gaps are at most 0.2 s.
    // "um," keeps its comma, so the filler test meets punctuation as well.
    const QList<Captions::Word> transcript{{QStringLiteral("So"), 0.2, 0.4},
                                           {QStringLiteral("um,"), 0.5, 0.8},
                                           {QStringLiteral("here"), 2.6, 2.9},
                                           {QStringLiteral("it"), 3.0, 3.1},
                                           {QStringLiteral("is."), 3.15, 3.5}};
    const QString pauses = ranges(AutoEdit::pauses(transcript, 6, 1, 0.25));
    QStringList fillers;
    for (const Captions::Word& word : transcript)
        if (AutoEdit::isFiller(word.text))
            fillers << word.text;
    expect(pauses == QLatin1String(kExpectedPauses));
    CommandLineMode::printLine(
        QStringLiteral("pauses: %1 (expected %2); fillers: %3")
            .arg(pauses, QLatin1String(kExpectedPauses), fillers.join(u',')));

    // Thirty keys 0.18 s apart run from 5.00 to 10.22. After a gap of 1.78 s come two keys, and
    // later five keys within 0.8 s; neither group appears in the expected text. The expected range
    // starts 0.15 s after the first key and ends 0.1 s after the last of the thirty.
    QList<double> keys;
    for (int j = 0; j < 30; ++j)
        keys << 5.0 + 0.18 * j;
    keys << 12.0 << 12.5 << 20.0 << 20.2 << 20.4 << 20.6 << 20.8;
    const QString bursts = ranges(AutoEdit::typingBursts(keys, 1.0, 2.5, 8));
    expect(bursts == QLatin1String(kExpectedBurst));
    CommandLineMode::printLine(QStringLiteral("typing bursts: %1 (expected one, about %2)")
                                   .arg(bursts, QLatin1String(kExpectedBurst)));
}

void StudioCheckRun::captionGrouping() {
    // "there." ends a sentence and is followed by 0.9 s of silence, while the other gaps are 0.05
    // s. The cues are printed for reading and not passed to expect().
    const QList<Captions::Word> words{{QStringLiteral("Hello"), 0.0, 0.3},
                                      {QStringLiteral("there."), 0.35, 0.6},
                                      {QStringLiteral("This"), 1.5, 1.7},
                                      {QStringLiteral("is"), 1.75, 1.85},
                                      {QStringLiteral("Studio"), 1.9, 2.3}};
    QStringList cues;
    for (const CaptionCue& cue : Captions::cues(words))
        cues << QString::asprintf("[%.2f-%.2f ", cue.start, cue.end) + cue.text + u']';
    CommandLineMode::printLine(QStringLiteral("caption grouping: ") + cues.join(u' '));
}
