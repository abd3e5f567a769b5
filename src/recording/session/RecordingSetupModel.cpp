/*
 * Holds the switches of one setup bar in memory, seeded from the user defaults, and turns them
 * into the choices a recording runs with. A change goes through set(), which updates the copy,
 * writes the default, calls the camera or notes callback and then emits changed(). The raw
 * switches may contradict each other; choices() settles that without altering them.
 */
#include "recording/session/RecordingSetupModel.h"

#include "core/settings/RecordingPrefs.h"

RecordingSetupModel::RecordingSetupModel(bool gif, QSizeF size, Defaults& defaults, QObject* parent)
    : QObject(parent)
    , defaults_(defaults)
    , sizeText_(sizeText(size)) {
    // Casts each index to a Toggle, so the array length, this bound and the enum (gif 0 to notes
    // 8) must change together.
    for (int i = 0; i < 9; ++i)
        values_[i] = setting(Toggle(i)).value(defaults_);
    // Comes after the loop so that the kind asked for replaces the stored one; the default stays
    // as it is until set() changes it.
    values_[int(Toggle::gif)] = gif;
}

const Setting<bool>& RecordingSetupModel::setting(Toggle toggle) {
    switch (toggle) {
    case Toggle::gif:
        return RecordingPrefs::formatGIF;
    case Toggle::microphone:
        return RecordingPrefs::microphone;
    case Toggle::systemAudio:
        return RecordingPrefs::systemAudio;
    case Toggle::camera:
        return RecordingPrefs::camera;
    case Toggle::cursor:
        return RecordingPrefs::showCursor;
    case Toggle::clicks:
        return RecordingPrefs::clicks;
    case Toggle::keystrokes:
        return RecordingPrefs::keystrokes;
    case Toggle::studio:
        return RecordingPrefs::studio;
    case Toggle::notes:
        break;
    }
    return RecordingPrefs::speakerNotes;
}

QString RecordingSetupModel::key(Toggle toggle) {
    return setting(toggle).key();
}

bool RecordingSetupModel::value(Toggle toggle) const {
    return values_[int(toggle)];
}

void RecordingSetupModel::set(Toggle toggle, bool on) {
    // Ends the echo when the view's sync() checks a chip and its toggled() comes back here;
    // otherwise the write, callback and signal would repeat.
    if (values_[int(toggle)] == on)
        return;
    values_[int(toggle)] = on;
    setting(toggle).set(on, defaults_);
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
    // GIF beats Studio, and the lines below test c.studio, not the raw switch: with GIF, Studio
    // and cursor all on, c.studio is false and c.cursor stays true.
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

QString RecordingSetupModel::sizeText(QSizeF size) {
    return QStringLiteral("%1 \u00D7 %2").arg(qint64(size.width())).arg(qint64(size.height()));
}
