#pragma once

#include <QList>

// Our own top-level windows that a display grab must not show: every visible one except
// `included`. Empty unless the application draws on the X server we capture. Call on the
// GUI thread; it first makes sure the server has seen every window we showed or hid.
namespace OwnWindows {
QList<quint64> toHide(const QList<quint32>& included);
}
