#pragma once

#include <QString>

namespace NumberText {

// The shortest decimal text that reads back as the same double, always with a fraction
// part or an exponent: 0.0, 1.0, 0.25, -1.0, 1e-05, 1e+21. Written in the C locale
// whatever the user's locale, so texts made from it can be compared and parsed anywhere.
QString shortest(double value);

} // namespace NumberText
