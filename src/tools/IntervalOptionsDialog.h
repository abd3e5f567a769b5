#pragma once

#include <QDialog>
#include <optional>

class QCheckBox;
class QComboBox;
class QPushButton;

// What an interval capture run takes: a frame every `seconds`, `count` frames (0: until
// stopped), and whether the frames become a timelapse at the end.
struct IntervalOptions {
    double seconds = 5;
    int count = 60;
    bool timelapse = true;
};

// The options dialog of an interval capture run: "Every", "Frames" and the timelapse
// choice, with Start (the default button) and Cancel. Nothing is remembered between runs.
class IntervalOptionsDialog : public QDialog {
    Q_OBJECT
public:
    // `tray`: whether a tray shows the status item that stops the run (else the pill does).
    explicit IntervalOptionsDialog(bool tray, QWidget* parent = nullptr);

    // The choices as they stand.
    IntervalOptions options() const;

    // "1 second", "2 seconds", …, "1 minute", "5 minutes".
    static QString intervalLabel(int seconds);
    // The line under the title: where the frames go and what stops the run early.
    static QString explanation(bool tray);

    QComboBox* intervalPicker() const { return every_; }
    QComboBox* framesPicker() const { return frames_; }
    QCheckBox* timelapseToggle() const { return timelapse_; }
    QPushButton* startButton() const { return start_; }

    // Runs the dialog modally: the options, or none when cancelled.
    static std::optional<IntervalOptions> ask(bool tray);

private:
    QComboBox* every_;
    QComboBox* frames_;
    QCheckBox* timelapse_;
    QPushButton* start_;
};
