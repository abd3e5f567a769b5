#pragma once

#include <QFuture>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class AccentSwitchStyle;
class Autostart;
class Defaults;
class QLabel;
class QVBoxLayout;

// Step 2 of the welcome guide: five switches for what happens after each capture and at
// login. They write the same user defaults as the settings pages, at once; launch at login
// follows the General page's rule. Made afresh each time the step is shown.
class PreferencesStep : public QWidget {
public:
    struct Environment {
        std::function<bool()> intelligenceAvailable;
        std::function<QString()> intelligenceStatus;
        Autostart* autostart = nullptr;
        // Where the switches read and write; always set.
        Defaults* defaults = nullptr;
        // Asks the model afresh; the titles row shows the state as last known until the
        // answer comes. None: the last known state stays.
        std::function<QFuture<bool>()> checkIntelligence;
    };

    explicit PreferencesStep(const Environment& environment, QWidget* parent = nullptr);

    // The switches, in order: showOverlay, copy, playSound, autoTitles, launchAtLogin.
    const QList<AccentSwitchStyle*>& switches() const { return switches_; }
    // The detail under the titles row.
    QString titlesDetail() const { return titlesDetail_; }

private:
    // A row; its detail line, or null without a detail.
    QLabel* row(const QString& title, const std::optional<QString>& detail,
                AccentSwitchStyle* toggle, bool last);
    void showTitlesAvailability(bool available);

    Environment environment_;
    QWidget* card_;
    QVBoxLayout* rows_;
    QList<AccentSwitchStyle*> switches_;
    AccentSwitchStyle* titles_ = nullptr;
    QLabel* titlesDetailLabel_ = nullptr;
    QString titlesDetail_;
};
