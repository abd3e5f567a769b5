#pragma once

#include <QImage>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

// The interface snapshots mode ("--ui-snapshots DIR"): eleven pieces of the interface with
// fixed sample data, each drawn at its size hint with 28 points of padding on the
// snapshots' gradient at two pixels per point, written as DIR/<name>.png. One line per
// picture ("ok   NAME W×H pt", or "FAIL NAME: why" when it could not be drawn, encoded or
// written), then a summary; exit status 1 when any picture failed.
namespace UISnapshotTest {

struct Entry {
    QString name;
    std::function<std::unique_ptr<QWidget>()> make;
};

// The pictures in the order they are written.
QList<Entry> table();
// `view` at its size hint in the snapshots' frame, at two pixels per point; null when it
// cannot be drawn.
QImage render(QWidget& view);
// The 1280 × 720-point sample picture of the cards, at two pixels per point.
QImage sampleImage();

std::optional<int> runIfRequested(const QStringList& args);

} // namespace UISnapshotTest
