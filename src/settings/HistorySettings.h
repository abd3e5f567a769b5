#pragma once

#include "settings/SettingsEnvironment.h"

#include <QWidget>

class QAbstractButton;
class QLabel;
class SettingsPicker;

// The Library page: how long captures are kept, how many there are, the Library window and
// folder, and clearing everything. A shorter retention that would delete captures asks
// first, with their number; Cancel keeps the previous choice. Clearing moves the files to
// the trash and asks about those the trash refused.
class HistorySettings : public QWidget {
    Q_OBJECT
public:
    explicit HistorySettings(const SettingsEnvironment& environment, QWidget* parent = nullptr);

    SettingsPicker* retentionPicker() const { return retention_; }
    QLabel* countText() const { return count_; }
    QAbstractButton* openButton() const { return open_; }
    QAbstractButton* revealButton() const { return reveal_; }
    QAbstractButton* clearButton() const { return clear_; }

    // The user picked the retention choice at `index`.
    void chooseRetention(int index);
    void confirmClear();

private:
    void showCount();

    const SettingsEnvironment& environment_;
    Defaults& defaults_;
    SettingsPicker* retention_;
    QLabel* count_;
    QAbstractButton* open_;
    QAbstractButton* reveal_;
    QAbstractButton* clear_;
};
