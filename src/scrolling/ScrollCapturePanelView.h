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
// Start/Done. The slim variant, a bar along a screen edge, keeps only the title, the length,
// Cancel and Start/Done. It reads the model and calls its actions; nothing else.
class ScrollCapturePanelView : public QWidget {
public:
    ScrollCapturePanelView(ScrollCaptureModel* model, bool slim, QWidget* parent = nullptr);

    bool slim() const { return slim_; }
    // Brings every part up to date with the model.
    void refresh();

    // The parts, for tests.
    QWidget* directionPicker() const;
    QWidget* autoButton() const;
    QWidget* mainButton() const; // Start, then Done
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
    QLabel* warning_ = nullptr;
    ToolButton* auto_ = nullptr;
    PrimaryButtonStyle* start_ = nullptr;
    PrimaryButtonStyle* done_ = nullptr;
};
