#pragma once

#include <QPointer>
#include <QWidget>

class PillSegmented;
class PrimaryButtonStyle;
class QLabel;
class ScrollCaptureModel;
class SecondaryButtonStyle;
class ToolButton;

// The scrolling capture's panel: title and length, the direction picker before Start, the
// growing preview, the instruction and warning lines, and Cancel, Auto (play/pause) and
// Start/Done. The slim variant, a bar along a screen edge, has all of it in one row but the
// preview. It reads the model and calls its actions; nothing else. No part of it takes the
// keyboard: every key goes to the panel window, which knows only Return, Enter and Esc.
class ScrollCapturePanelView : public QWidget {
public:
    ScrollCapturePanelView(ScrollCaptureModel* model, bool slim, QWidget* parent = nullptr);

    bool slim() const { return slim_; }
    // Brings every part up to date with the model.
    void refresh();

    // The parts, for tests.
    PillSegmented* directionPicker() const { return direction_; }
    QWidget* autoButton() const; // "Auto" before Start, then play/pause
    QWidget* mainButton() const; // Start, then Done
    QWidget* cancelButton() const;
    QLabel* statusLabel() const { return status_; }
    QLabel* warningLabel() const { return warning_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Preview;

    QPointer<ScrollCaptureModel> model_;
    bool slim_;
    QLabel* length_ = nullptr;
    PillSegmented* direction_ = nullptr;
    Preview* preview_ = nullptr;
    QLabel* status_ = nullptr;
    QWidget* warningRow_ = nullptr;
    QLabel* warning_ = nullptr;
    SecondaryButtonStyle* cancel_ = nullptr;
    SecondaryButtonStyle* autoStart_ = nullptr; // before Start
    ToolButton* auto_ = nullptr;                // after it
    PrimaryButtonStyle* start_ = nullptr;
    PrimaryButtonStyle* done_ = nullptr;
};
