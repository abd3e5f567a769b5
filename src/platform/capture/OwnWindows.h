#pragma once

#include <QList>
#include <QRect>
#include <optional>

// Our own top-level windows that a display grab must not show: every visible one except
// `included`, and with an `area` (root-window pixels) only those over it, so that panels
// beside a grabbed area stay on screen. Empty unless the application draws on the X server
// we capture. Call on the GUI thread; it first makes sure the server has seen every window
// we showed or hid.
namespace OwnWindows {
QList<quint64> toHide(const QList<quint32>& included,
                      const std::optional<QRect>& area = std::nullopt);
}
