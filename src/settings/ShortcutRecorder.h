#pragma once

#include "platform/hotkeys/Shortcut.h"

#include <QWidget>
#include <functional>
#include <optional>

class HotKeyCenter;
class KeyboardLayout;

// The click-to-record field of a global hot key. A click starts recording and suspends
// every global hot key, so a combination that is assigned to an action reaches the field
// instead of firing. While recording: Backspace or Delete clears the shortcut, Esc
// cancels, a combination with Ctrl, Alt or Super (or a function key alone, Print counts)
// becomes the new shortcut, anything else beeps and keeps recording; a modifier pressed
// alone is ignored. Every way out of recording (a key rule, losing the focus, the window
// hiding, closing or going away) resumes the hot keys exactly once. The layout tells which
// key was pressed and names it. GUI thread only.
class ShortcutRecorder : public QWidget {
    Q_OBJECT
public:
    ShortcutRecorder(HotKeyCenter& hotKeys, KeyboardLayout* layout, QWidget* parent = nullptr);
    ~ShortcutRecorder() override;

    std::optional<Shortcut> shortcut() const { return shortcut_; }
    // What the field shows when it is not recording. A value set while the field records is
    // kept for later and shown once recording has ended.
    void setShortcut(const std::optional<Shortcut>& shortcut);
    bool isRecording() const { return isRecording_; }
    // The text drawn now.
    QString displayedText() const;

    // Called after a key press set (a shortcut) or cleared (none) the field; not on Esc.
    std::function<void(const std::optional<Shortcut>&)> onChange;
    // The refusal of a key; QApplication::beep by default.
    std::function<void()> beep;

    QSize sizeHint() const override { return QSize(150, 24); }

Q_SIGNALS:
    // Recording began or ended.
    void recordingChanged(bool recording);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void startRecording();
    void stopRecording();
    void finish(const std::optional<Shortcut>& shortcut);

    HotKeyCenter& hotKeys_;
    KeyboardLayout* layout_;
    std::optional<Shortcut> shortcut_;
    std::optional<std::optional<Shortcut>> pending_; // a value set while recording
    bool isRecording_ = false;
};
