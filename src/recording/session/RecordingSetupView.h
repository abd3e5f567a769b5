#pragma once

#include <QRegion>
#include <QWidget>

class PillSegmented;
class PrimaryButtonStyle;
class QAbstractButton;
class QMenu;
class RecordingSetupModel;
class ToggleChip;
class ToolButton;

// The setup bar's contents: one row on the dark glass with Video/GIF, the microphone,
// computer audio, camera and notes chips, the cursor, clicks and keystrokes chips, the
// Studio button, the size (a menu of window sizes when the window can be resized), cancel
// and Record, all inside 18 points of transparent margin. It follows the model and calls
// its callbacks; it works without a panel (a snapshot draws it into an image).
class RecordingSetupView : public QWidget {
public:
    static constexpr int kMargin = 18;
    static constexpr int kBarHeight = 58;

    explicit RecordingSetupView(RecordingSetupModel* model, QWidget* parent = nullptr);

    // The glass rectangle inside the margin.
    QRect barRect() const;
    // The window shape where windows cannot be see-through: the glass outline.
    QRegion opaqueShape() const;

    PillSegmented* formatPicker() const { return format_; }
    ToggleChip* chip(int toggle) const; // RecordingSetupModel::Toggle, except gif and studio
    QAbstractButton* studioButton() const { return studio_; }
    QAbstractButton* sizeButton() const { return sizeButton_; }
    QMenu* sizeMenu() const { return sizeMenu_; }
    ToolButton* cancelButton() const { return cancel_; }
    PrimaryButtonStyle* recordButton() const { return record_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void sync();

    RecordingSetupModel* model_;
    PillSegmented* format_ = nullptr;
    ToggleChip* chips_[9] = {};
    QAbstractButton* studio_ = nullptr;
    QAbstractButton* sizeButton_ = nullptr;
    QMenu* sizeMenu_ = nullptr;
    ToolButton* cancel_ = nullptr;
    PrimaryButtonStyle* record_ = nullptr;
    bool translucent_;
};
