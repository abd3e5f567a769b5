#pragma once

#include <QWidget>

class Defaults;

class SettingsPicker;

// The Quick Access page: where and how the cards after a capture appear. Every control is
// bound to its user default; a stored value that matches no choice selects none.
class OverlaySettings : public QWidget {
    Q_OBJECT
public:
    explicit OverlaySettings(Defaults& defaults, QWidget* parent = nullptr);

    SettingsPicker* sizePicker() const { return size_; }

private:
    Defaults& defaults_;
    SettingsPicker* size_;
};
