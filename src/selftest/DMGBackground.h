#pragma once

#include <QImage>
#include <QStringList>
#include <optional>

// The installer window background mode ("--dmg-background <folder>"): writes the picture
// behind the icons of the installer window at scale 1 and 2.
namespace DMGBackground {
// The size of the picture in points.
constexpr int width = 660;
constexpr int height = 400;

std::optional<int> runIfRequested(const QStringList& args);

// The picture at `scale` pixels per point; a null image when it cannot be made.
QImage render(qreal scale);
} // namespace DMGBackground
