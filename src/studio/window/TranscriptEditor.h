#pragma once

#include <QWidget>

class QScrollArea;
class SecondaryButtonStyle;
class StudioModel;
class TranscriptWordFlow;

// Editing the recording by its words, 460 × 460 points: the title with Cut and Restore, a
// hint, the transcript as flowing words in a scroll view, and the Remove Pauses and Remove
// Filler Words edits. Cut takes the selected words out of the movie (with 0.05 s on each
// side) and clears the selection; Restore gives back what cuts took of them and keeps the
// selection. Backspace is Cut. Reads and changes the project only through the model. GUI
// thread.
class TranscriptEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 460;

    explicit TranscriptEditor(StudioModel& model, QWidget* parent = nullptr);

    // Shows an editor on `model` as a popup under `anchor` (which owns it); it goes when it
    // loses the input.
    static TranscriptEditor* popUp(StudioModel& model, QWidget* anchor);

    void cut();
    void restore();

    TranscriptWordFlow* words() const { return words_; }
    QScrollArea* scrollArea() const { return scroll_; }
    SecondaryButtonStyle* cutButton() const { return cut_; }
    SecondaryButtonStyle* restoreButton() const { return restore_; }
    SecondaryButtonStyle* removePausesButton() const { return pauses_; }
    SecondaryButtonStyle* removeFillersButton() const { return fillers_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateButtons();

    StudioModel& model_;
    TranscriptWordFlow* words_;
    QScrollArea* scroll_;
    SecondaryButtonStyle* cut_;
    SecondaryButtonStyle* restore_;
    SecondaryButtonStyle* pauses_;
    SecondaryButtonStyle* fillers_;
};
