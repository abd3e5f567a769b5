#pragma once

#include <QWidget>

class SettingsPicker;

// The Quick Access page: where and how the cards after a capture appear. Every control is
// bound to its user default; a stored value that matches no choice selects none.
class OverlaySettings : public QWidget {
    Q_OBJECT
public:
    explicit OverlaySettings(QWidget* parent = nullptr);

    SettingsPicker* sizePicker() const { return size_; }

private:
    SettingsPicker* size_;
};
