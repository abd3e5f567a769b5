#pragma once

#include <QWidget>

class CaptionCueList;
class CaptionRowDelegate;
class QListView;
class StudioModel;

// The caption editor, 420 × 440 points: the title "Captions" over a scrolling list with one
// row per cue of the open project, in stored order: the cue's start (a button that moves the
// player there), its text in a field and a remove button. Texts are corrected in place and
// stored as typed; no cue is added, retimed or reordered here. It edits the project directly
// through the model and follows it live. Rows are drawn only as they scroll into view, so
// opening it costs the same with 12 cues or 5,000.
class CaptionEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;
    static constexpr int kHeight = 440;

    explicit CaptionEditor(StudioModel& model, QWidget* parent = nullptr);

    QListView* list() const { return list_; }
    CaptionCueList* cues() const { return cues_; }
    CaptionRowDelegate* delegate() const { return delegate_; }

    // The actions of a row: its time button, its field and its remove button.
    void seekTo(int row);
    void setText(int row, const QString& text);
    void remove(int row);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    StudioModel& model_;
    CaptionCueList* cues_;
    CaptionRowDelegate* delegate_;
    QListView* list_;
};
