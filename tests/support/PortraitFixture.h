#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// The hand-marked portrait of tests/fixtures/segmentation (see its README): a person in front
// of a studio backdrop, 256 × 172, and the person's outline marked by hand.
namespace PortraitFixture {

// A file of the fixture folder.
QString path(const QString& name);
// The photo as taken.
QImage photo();
// The marked person, 8-bit grey: white is the person.
QImage person();
// The marked person of the photo in front of `background` (stretched to the photo), or in
// front of a plain `wall`.
QImage pasted(const QImage& background);
QImage pasted(const QColor& wall);

} // namespace PortraitFixture
