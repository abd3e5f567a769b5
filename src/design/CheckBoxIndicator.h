#pragma once

class QPainter;
class QStyleOption;

// The box of a check box on the dark palette: a rounded square with a light rim when off; the
// accent colour with a white tick when on (a white bar when partly on). Fusion draws the box
// in the window's own dark colours, so an unticked box does not show at all.
namespace CheckBoxIndicator {
void paint(const QStyleOption& option, QPainter& p);
}
