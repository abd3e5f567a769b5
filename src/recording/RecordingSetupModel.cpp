/*
 * Keeps a copy of the stored recording switches, read once in the constructor, so later changes
 * made elsewhere in the settings are not seen. A change goes through set(), which updates the
 * copy, stores it, runs the camera or notes callback and then signals; setting the same value
 * again does none of this. choices() works from the copy alone.
 */
#include "recording/RecordingSetupModel.h"

#include "core/Defaults.h"

RecordingSetupModel::RecordingSetupModel(bool gif, QSizeF size, QObject* parent)
    : QObject(parent)
    , sizeText_(sizeText(size)) {
    const Defaults& defaults = Defaults::shared();
    // The number is both the index into values_ and the toggle given to key(), so a new toggle
    // needs this bound and key() extended.
    for (int i = 0; i < 9; ++i)
        values_[i] = defaults.boolValue(key(Toggle(i)));
    // The caller's format overrides the stored one for this model only; nothing is saved until
    // set() is called.
    values_[int(Toggle::gif)] = gif;
}

QString RecordingSetupModel::key(Toggle toggle) {
    switch (toggle) {
    case Toggle::gif:
        return QStringLiteral("recFormatGIF");
    case Toggle::microphone:
        return QStringLiteral("recMicrophone");
    case Toggle::systemAudio:
        return QStringLiteral("recSystemAudio");
    case Toggle::camera:
        return QStringLiteral("recCamera");
    case Toggle::cursor:
        return QStringLiteral("recShowCursor");
    case Toggle::clicks:
        return QStringLiteral("recClicks");
    case Toggle::keystrokes:
        return QStringLiteral("recKeystrokes");
    case Toggle::studio:
        return QStringLiteral("recStudio");
    case Toggle::notes:
        return QStringLiteral("recSpeakerNotes");
    }
    return {};
}

bool RecordingSetupModel::value(Toggle toggle) const {
    return values_[int(toggle)];
}

void RecordingSetupModel::set(Toggle toggle, bool on) {
    if (values_[int(toggle)] == on)
        return;
    values_[int(toggle)] = on;
    Defaults::shared().setBool(key(toggle), on);
    if (toggle == Toggle::camera && onCameraChange)
        onCameraChange(on);
    if (toggle == Toggle::notes && onNotesChange)
        onNotesChange(on);
    Q_EMIT changed();
}

void RecordingSetupModel::setSizeText(const QString& text) {
    if (sizeText_ == text)
        return;
    sizeText_ = text;
    Q_EMIT changed();
}

void RecordingSetupModel::setCanResize(bool canResize) {
    if (canResize_ == canResize)
        return;
    canResize_ = canResize;
    Q_EMIT changed();
}

RecordingChoices RecordingSetupModel::choices() const {
    RecordingChoices c;
    const bool gif = value(Toggle::gif);
    // A GIF switches off Studio, and Studio switches off cursor and clicks below. With all three
    // toggles on, studio is false and cursor stays true, so this line must come before those that
    // read c.studio.
    c.studio = value(Toggle::studio) && !gif;
    c.gif = gif;
    c.microphone = value(Toggle::microphone) && !gif;
    c.systemAudio = value(Toggle::systemAudio) && !gif;
    c.camera = value(Toggle::camera);
    c.cursor = value(Toggle::cursor) && !c.studio;
    c.clicks = value(Toggle::clicks) && !c.studio;
    c.keystrokes = value(Toggle::keystrokes);
    return c;
}

// Fractions are cut, not rounded: 640.9 by 480.2 gives 640 × 480.
QString RecordingSetupModel::sizeText(QSizeF size) {
    return QStringLiteral("%1 \u00D7 %2").arg(qint64(size.width())).arg(qint64(size.height()));
}
