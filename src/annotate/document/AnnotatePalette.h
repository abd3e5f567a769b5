#pragma once

#include <QColor>
#include <QList>

// The twelve colours the toolbar offers for annotations, in the order it shows them.
namespace AnnotatePalette {
const QList<QColor>& colors();
} // namespace AnnotatePalette
