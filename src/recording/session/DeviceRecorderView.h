#pragma once

#include <QWidget>

class DeviceRecorderController;
class PrimaryButtonStyle;
class QComboBox;
class QLabel;

// The content of the device recorder window: the preview (or, with no device, a symbol and
// the status text), the device picker and the row with the elapsed time and the record
// button. It shows the controller's state and hands choices back to it.
class DeviceRecorderView : public QWidget {
public:
    explicit DeviceRecorderView(DeviceRecorderController& controller);

    QComboBox& picker() const { return *picker_; }
    PrimaryButtonStyle& recordButton() const { return *record_; }
    QLabel& caption() const { return *caption_; }
    // The area the preview is drawn in.
    QRect previewArea() const;

    // Takes over the controller's state.
    void refresh();

protected:
    void paintEvent(QPaintEvent*) override;
    void closeEvent(QCloseEvent* event) override;

private:
    DeviceRecorderController& controller_;
    QWidget* previewSpace_;
    QComboBox* picker_;
    QLabel* caption_;
    PrimaryButtonStyle* record_;
    bool updating_ = false;
};
