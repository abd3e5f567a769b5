#pragma once

#include "settings/SettingsEnvironment.h"

#include <QWidget>

class AccentSwitchStyle;
class QAbstractButton;
class QLabel;
class SettingsPicker;

// The General page: what happens after a capture, where and how captures are saved, update
// checks, the install command of the command-line tool, the welcome guide and launch at
// login (read from the autostart entry each time the page is made).
class GeneralSettings : public QWidget {
    Q_OBJECT
public:
    explicit GeneralSettings(const SettingsEnvironment& environment, QWidget* parent = nullptr);

    // The path with the home folder written as "~".
    static QString abbreviatedPath(const QString& path, const QString& home);

    QLabel* folderText() const { return folder_; }
    SettingsPicker* formatPicker() const { return format_; }
    AccentSwitchStyle* automaticUpdates() const { return automatic_; }
    AccentSwitchStyle* launchAtLogin() const { return launch_; }
    QAbstractButton* chooseButton() const { return choose_; }
    QAbstractButton* checkNowButton() const { return checkNow_; }
    QAbstractButton* installButton() const { return install_; }
    QAbstractButton* showAgainButton() const { return showAgain_; }
    // The development-build footer of the Updates section; null in a configured build.
    QLabel* updatesFooter() const { return updatesFooter_; }

    void chooseFolder();
    void copyInstallCommand();

private:
    void showFolder();

    const SettingsEnvironment& environment_;
    Defaults& defaults_;
    QLabel* folder_;
    SettingsPicker* format_;
    AccentSwitchStyle* automatic_;
    AccentSwitchStyle* launch_;
    QAbstractButton* choose_;
    QAbstractButton* checkNow_;
    QAbstractButton* install_;
    QAbstractButton* showAgain_;
    QLabel* updatesFooter_ = nullptr;
};
