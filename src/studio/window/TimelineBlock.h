#pragma once

#include "studio/window/StudioModel.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QUuid>

class StudioSettings;

// One span of the project as the timeline draws it: which lane, which source range, its
// fill (a gradient from the leading to the trailing edge, or one colour when both ends
// match), its title and symbol, whether it is selected, and how short a resize may make it.
struct TimelineBlock {
    using Kind = StudioModel::Selection::Kind;

    Kind kind = Kind::zoom;
    QUuid id;
    double start = 0;
    double end = 0;
    QColor leading;
    QColor trailing;
    QString title;
    QString symbol;
    bool selected = false;
    double minLength = 0.3;

    friend bool operator==(const TimelineBlock&, const TimelineBlock&) = default;

    // The blocks of every lane: camera spans (only with a camera), clip edits, zoom
    // segments, effects, each lane in list order (a later span lies on top).
    static QList<TimelineBlock> of(const StudioSettings& settings,
                                   const std::optional<StudioModel::Selection>& selection,
                                   bool hasCamera);

    // The top and height of a kind's lane.
    struct Lane {
        double top = 0;
        double height = 0;
    };
    static Lane lane(Kind kind);
    static double laneTop(Kind kind) { return lane(kind).top; }
    static double laneHeight(Kind kind) { return lane(kind).height; }

    // Titles, in the C locale: "2×", "1.5×", "Loupe 2.0×".
    static QString rateTitle(double rate);
    static QString zoomTitle(double scale, bool loupe);
};
