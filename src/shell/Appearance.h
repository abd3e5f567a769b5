#pragma once

// The application is dark only: Fusion style with a dark palette.
namespace Appearance {
void applyDark();
}
