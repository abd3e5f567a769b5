#pragma once

#include <QImage>

class CaptureCoordinator;
class Navigator;

// The status-menu rows that act at once instead of going through the dispatcher.
namespace StatusMenuActions {
// Pins the newest screenshot of `capture`, or says there is none yet.
void pinLast(const CaptureCoordinator& capture, Navigator& navigator);
// Pins the clipboard's image, or says there is none.
void pinFromClipboard(Navigator& navigator);
// Pixels per point of a clipboard image: its pixel width over its width in points, rounded
// to a whole number, at least 1; 1 when the point width is unknown.
double pinScale(const QImage& image);
} // namespace StatusMenuActions
