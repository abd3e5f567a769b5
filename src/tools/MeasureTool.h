#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// The pixel ruler: one measuring overlay per screen over a snapshot of it.
// TODO(tools): the ruler windows replace this stand-in, which only records the call.
class MeasureTool {
public:
    static MeasureTool& shared();

    // The ruler's windows; empty while the ruler is not shown.
    QList<QPointer<QWidget>> windows;

    // Snapshots every screen and opens the ruler; returns at once.
    void start();

private:
    MeasureTool() = default;
};
