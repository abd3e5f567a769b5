#pragma once

#include <QFuture>
#include <QString>
#include <functional>

class Autostart;
class Defaults;
class HistoryStore;
class HotKeyCenter;
class Navigator;
class RecordingInputs;
class ShortcutStore;
class Updater;
class QWidget;

// What the settings window and its pages use of the rest of the application, handed in by
// whoever creates the window (the shell, or a test with its own fakes).
struct SettingsEnvironment {
    // The user defaults the pages show and write; always set.
    Defaults* defaults = nullptr;
    ShortcutStore* shortcuts = nullptr;
    HotKeyCenter* hotKeys = nullptr;

    // The General page's version line ("Version 2.1 (214)").
    QString versionText;
    // The short version the sidebar footer shows ("2.1"); empty: "1.0".
    QString shortVersion;

    // The on-device model: a fresh availability check, then its state in words, and
    // whether it could be used as last checked (cheap).
    std::function<QFuture<bool>()> checkIntelligence;
    std::function<QString()> intelligenceStatus;
    std::function<bool()> intelligenceAvailable;

    // The Recording page's device lists and key check, kept between page rebuilds.
    RecordingInputs* recordingInputs = nullptr;

    // The desktop's keyboard settings: whether the desktop has a page for them, and opening it.
    std::function<bool()> hasKeyboardSettings;
    std::function<void()> openKeyboardSettings;

    // The refusal sound of the shortcut fields; none plays the system beep.
    std::function<void()> beep;

    HistoryStore* history = nullptr;
    Updater* updater = nullptr;
    Autostart* autostart = nullptr;
    // The command-line tool the install command links to.
    QString toolPath;
    // Other windows (the Library, the welcome guide) open through it; none opens nothing.
    Navigator* navigator = nullptr;
    // Opens the library folder in the desktop's file manager.
    std::function<void(const QString& folder)> revealFolder;

    // A question with a destructive answer: true when the user chose `accept`. None asks in
    // a modal message box over `parent`.
    struct Question {
        QString title;
        QString text;
        QString accept;
    };
    std::function<bool(const Question&, QWidget* parent)> confirm;
    // A folder chosen in a folder dialog that starts at `start`; empty when cancelled.
    std::function<QString(const QString& start, QWidget* parent)> chooseFolder;
};
