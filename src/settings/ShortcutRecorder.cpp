/*
 * Turns a click and the next usable key press into a shortcut. startRecording() suspends the hot
 * keys and stopRecording() resumes them; a finished or cancelled recording ends through
 * stopRecording(), whose guard makes repeated calls do nothing. keyPressEvent() judges a key in a
 * fixed order: clear, cancel, bare modifier, then a combination looked up through the layout. Only
 * finish() calls onChange, so an owner may call setShortcut() from its handler without starting a
 * loop.
 */
#include "settings/ShortcutRecorder.h"

#include "design/DS.h"
#include "design/controls/ControlPainting.h"
#include "hotkeys/HotKeyCenter.h"
#include "platform/hotkeys/KeyboardLayout.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

namespace {

bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

// Shift is left out on purpose: Shift with a letter is ordinary typing and would be lost to every
// application as a global hot key.
constexpr quint32 kNeedsOne = Shortcut::command | Shortcut::option | Shortcut::control;

} // namespace

ShortcutRecorder::ShortcutRecorder(HotKeyCenter& hotKeys, KeyboardLayout* layout, QWidget* parent)
    : QWidget(parent)
    , hotKeys_(hotKeys)
    , layout_(layout) {
    beep = [] { QApplication::beep(); };
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(DS::systemFont(12, QFont::Medium));
}

// Going away while recording must not leave every hot key of the application dead.
ShortcutRecorder::~ShortcutRecorder() {
    stopRecording();
}

void ShortcutRecorder::setShortcut(const std::optional<Shortcut>& shortcut) {
    if (isRecording_) {
        // The outer optional says that a value waits, the inner one what it is, so a shortcut
        // cleared during recording is applied later too.
        pending_ = shortcut;
        return;
    }
    shortcut_ = shortcut;
    update();
}

QString ShortcutRecorder::displayedText() const {
    if (isRecording_)
        return QStringLiteral("Type shortcut…");
    if (!shortcut_)
        return QStringLiteral("Record Shortcut");
    return shortcut_->displayName(layout_);
}

void ShortcutRecorder::startRecording() {
    // A second click while recording comes through here again; `began` keeps the signal to one per
    // recording.
    const bool began = !isRecording_;
    isRecording_ = true;
    update();
    hotKeys_.suspend(); // a second suspension does nothing
    if (began)
        Q_EMIT recordingChanged(true);
}

void ShortcutRecorder::stopRecording() {
    if (!isRecording_)
        return;
    // Cleared before resume() and the signal, so a nested call from either returns at the guard
    // above.
    isRecording_ = false;
    if (pending_) {
        shortcut_ = *pending_;
        pending_.reset();
    }
    update();
    hotKeys_.resume();
    Q_EMIT recordingChanged(false);
}

// The hot keys are back before the new value is stored (storing registers them again).
void ShortcutRecorder::finish(const std::optional<Shortcut>& shortcut) {
    // Dropped first, or stopRecording() would briefly put the waiting value in the field before
    // the key press replaces it.
    pending_.reset();
    stopRecording();
    shortcut_ = shortcut;
    update();
    if (onChange)
        onChange(shortcut);
}

bool ShortcutRecorder::event(QEvent* event) {
    // Accepting the override makes Ctrl and Alt combinations arrive here as key presses
    // instead of triggering a menu's shortcut.
    if (event->type() == QEvent::ShortcutOverride && isRecording_) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void ShortcutRecorder::mousePressEvent(QMouseEvent* event) {
    // Taking the focus first lets a recording field elsewhere end (and resume) before this
    // one suspends.
    setFocus(Qt::MouseFocusReason);
    startRecording();
    event->accept();
}

void ShortcutRecorder::keyPressEvent(QKeyEvent* event) {
    if (!isRecording_) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    const int key = event->key();
    // Tested before any modifier is looked at, so Ctrl+Backspace clears the field as well and
    // can't be recorded.
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        finish(std::nullopt);
        return;
    }
    if (key == Qt::Key_Escape) {
        stopRecording();
        return;
    }
    if (isModifierKey(key))
        return;

    // Without a layout no key code is found, so every combination ends in the beep below.
    const std::optional<quint32> keyCode =
        layout_ ? layout_->virtualKeyCode(event->nativeScanCode()) : std::nullopt;
    const quint32 modifiers = Shortcut::carbonFlags(event->modifiers());
    // Shift+A leaves nothing after the mask and A is no function key, so it is refused;
    // Ctrl+Shift+A keeps the control bit and is stored with both modifiers.
    if (keyCode && ((modifiers & kNeedsOne) || Shortcut::functionKeyCodes().contains(*keyCode))) {
        finish(Shortcut(*keyCode, modifiers));
        return;
    }
    if (beep)
        beep();
}

void ShortcutRecorder::focusOutEvent(QFocusEvent* event) {
    stopRecording();
    QWidget::focusOutEvent(event);
}

void ShortcutRecorder::hideEvent(QHideEvent* event) {
    stopRecording();
    QWidget::hideEvent(event);
}

void ShortcutRecorder::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side centres the 1-pixel outline on whole pixels; on the edge itself
    // half of it would be clipped.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath path = DS::continuousRoundedRect(shape, 7);
    QColor fill = DS::NS::accent;
    fill.setAlphaF(0.20);
    p.fillPath(path, isRecording_ ? fill : ControlPainting::white(0.06));
    p.setPen(QPen(isRecording_ ? DS::NS::accent : ControlPainting::white(0.10), 1));
    p.drawPath(path);

    QColor text;
    if (isRecording_)
        text = QColor(183, 194, 255);
    else if (!shortcut_)
        text = ControlPainting::white(0.30); // tertiary label
    else
        text = DS::Graphite::g100;
    p.setPen(text);
    p.setFont(font());
    const QRect box = rect().adjusted(6, 0, -6, 0);
    p.drawText(box, Qt::AlignCenter,
               p.fontMetrics().elidedText(displayedText(), Qt::ElideMiddle, box.width()));
}
