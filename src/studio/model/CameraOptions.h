#pragma once

#include <QString>
#include <array>
#include <optional>

// How recording and camera share the canvas: the camera as a frame in a corner, the two
// side by side, the camera alone, or the recording alone.
enum class CameraLayout { overlay, side, camera, screen };
// The canvas corner that holds the camera frame in the overlay layout.
enum class CameraCorner { bottomRight, bottomLeft, topRight, topLeft };
// The outline of the camera frame.
enum class StudioCameraShape { circle, rounded };

namespace CameraOptions {
const std::array<CameraLayout, 4>& layouts();
const std::array<CameraCorner, 4>& corners();
const std::array<StudioCameraShape, 2>& shapes();
} // namespace CameraOptions

// Raw values are the case names ("overlay", "bottomRight", "circle", …); labels belong to the
// inspector that shows them.
QString toString(CameraLayout layout);
QString toString(CameraCorner corner);
QString toString(StudioCameraShape shape);
std::optional<CameraLayout> cameraLayoutFromString(const QString& raw);
std::optional<CameraCorner> cameraCornerFromString(const QString& raw);
std::optional<StudioCameraShape> studioCameraShapeFromString(const QString& raw);
