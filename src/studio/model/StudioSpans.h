/*
 * Builds clip, zoom, effect and camera spans from a start and an end, with defaults for the other
 * values. Each helper fills a default-constructed struct and returns it by value. Nothing is
 * checked or reordered: a start after the end goes in as given.
 */
#pragma once

#include "studio/model/CameraSpan.h"
#include "studio/model/ClipEdit.h"
#include "studio/model/EffectSpan.h"
#include "studio/model/ZoomSegment.h"

#include <QRectF>
#include <optional>

// Spans of a project in one line each, with a fresh id.
namespace StudioSpans {

// The rate is stored whatever the kind, so a default cut carries 2 as well.
inline ClipEdit clip(double start, double end, ClipEdit::Kind kind = ClipEdit::Kind::cut,
                     double rate = 2) {
    ClipEdit c;
    c.kind = kind;
    c.start = start;
    c.end = end;
    c.rate = rate;
    return c;
}

// Following the pointer from the middle of the picture.
inline ZoomSegment zoom(double start, double end, double scale = 1.8,
                        std::optional<bool> loupe = {}) {
    ZoomSegment z;
    z.start = start;
    z.end = end;
    z.scale = scale;
    z.follow = true;
    z.focusX = 0.5;
    z.focusY = 0.5;
    // Left empty unless given, in which case toJson() writes no "loupe" key; an explicit false is
    // written.
    z.loupe = loupe;
    return z;
}

// The rectangle is x, y, width and height, so the default area runs from 0 to 0.2 on both axes.
inline EffectSpan effect(double start, double end, EffectSpan::Kind kind = EffectSpan::Kind::blur,
                         QRectF area = {0, 0, 0.2, 0.2}, double strength = 0.6) {
    EffectSpan e;
    e.kind = kind;
    e.start = start;
    e.end = end;
    e.x = area.x();
    e.y = area.y();
    e.width = area.width();
    e.height = area.height();
    e.strength = strength;
    return e;
}

inline CameraSpan camera(double start, double end, CameraLayout layout = CameraLayout::side) {
    CameraSpan c;
    c.start = start;
    c.end = end;
    c.layout = layout;
    return c;
}

} // namespace StudioSpans
