#pragma once

#include "studio/window/StudioModel.h"

#include <QWidget>
#include <optional>

class QLabel;
class QVBoxLayout;
class Well;

// The first row of the inspector: a titled well with the controls of the span selected on
// the timeline (a zoom's look, amount and following; a speed-up's rate; a camera layout
// change's layout; an area effect's kind and strength) and a sentence on what it does. The
// controls change the span in place through the model's update operations; its times are
// edited on the timeline and an effect's area on the preview. Hidden, taking no room, while
// nothing is selected or the selected span is not in the project.
//
// The controls are made anew only when the selection or the span's kind changes (the kind
// decides the title, the labels and which controls there are); any other change of the
// project updates them in place, so a slider keeps its drag.
class SelectedSpanPanel : public QWidget {
    Q_OBJECT
public:
    explicit SelectedSpanPanel(StudioModel& model, QWidget* parent = nullptr);

    // The well's title as shown ("Selected zoom", "Cut", "Speed up", "Camera layout change",
    // or the effect's kind), empty while hidden.
    QString title() const;
    // The well of the shown span, null while hidden; replaced at each rebuild.
    Well* well() const { return well_; }
    // How many times the controls were made (tests).
    int builds() const { return builds_; }

    // The title of a speed option: "2×" for a whole rate, "1.5×" otherwise.
    static QString rateTitle(double rate);
    // The sentences under a speed-up and a cut of `length` source seconds.
    static QString speedExplanation(double length, double rate);
    static QString cutExplanation(double length);

private:
    // What the panel shows: the selected span and its kind; none when it shows nothing.
    struct Shown {
        StudioModel::Selection selection;
        int kind = 0;
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    std::optional<Shown> current() const;
    void refresh();
    void rebuild();

    void buildZoom(QVBoxLayout* content, const QUuid& id);
    void buildClip(QVBoxLayout* content, const QUuid& id, int kind);
    void buildCamera(QVBoxLayout* content, const QUuid& id);
    void buildEffect(QVBoxLayout* content, const QUuid& id, int kind);

    StudioModel& model_;
    std::optional<Shown> shown_;
    Well* well_ = nullptr;
    QLabel* title_ = nullptr;
    int builds_ = 0;
};
