#pragma once

#include "studio/window/StudioActions.h"

#include <QWidget>

class QLabel;
class QMenu;
class QToolButton;
class StudioModel;

// The bar between the Studio's preview and its timeline: play/pause, the playhead and movie
// times, a note when the movie is edited, the Add menu of everything that can be placed at
// the playhead with the quick automatic edits, Auto Zoom, Copy Frame and Delete. It keeps no
// state: it shows the model and calls its operations and the window's actions.
class StudioTransport : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 46;

    StudioTransport(StudioModel& model, StudioActions actions, QWidget* parent = nullptr);

    // The parts tests and the window read.
    QToolButton* playButton() const { return play_; }
    QLabel* timeLabel() const { return time_; }
    QLabel* totalLabel() const { return total_; }
    // Hidden while the movie is the recording as it is.
    QLabel* editedNote() const { return edited_; }
    QToolButton* addButton() const { return add_; }
    // The Add menu as it stands now (its items are made again each time it opens).
    QMenu* addMenu();
    QToolButton* autoZoomButton() const { return autoZoom_; }
    QToolButton* copyFrameButton() const { return copyFrame_; }
    QToolButton* deleteButton() const { return delete_; }

    // True when the timeline is the whole recording once at its own speed.
    static bool isUnedited(const class EditTimeline& timeline);

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateTimes();
    void updateControls();
    void fillAddMenu();

    StudioModel& model_;
    StudioActions actions_;
    QToolButton* play_;
    QLabel* time_;
    QLabel* total_;
    QLabel* edited_;
    QToolButton* add_;
    QMenu* menu_;
    QToolButton* autoZoom_;
    QToolButton* copyFrame_;
    QToolButton* delete_;
};
