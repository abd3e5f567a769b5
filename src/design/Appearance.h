#pragma once

// The application is dark only: Fusion style with a dark palette and the interface font.
namespace Appearance {
void applyDark();
}
