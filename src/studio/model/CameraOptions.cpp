/*
 * Lists the cases of the camera enums and converts them to and from their raw names. Writing
 * indexes a name table by the enumerator's value; reading passes the matching case list to
 * StudioJson::caseNamed. A new case therefore needs an entry in both its table and its list.
 */
#include "studio/model/CameraOptions.h"

#include "studio/model/StudioJson.h"

namespace CameraOptions {

const std::array<CameraLayout, 4>& layouts() {
    // Built once, on the first call, and kept until the program ends, so callers may hold the
    // reference.
    static const std::array<CameraLayout, 4> all = {CameraLayout::overlay, CameraLayout::side,
                                                    CameraLayout::camera, CameraLayout::screen};
    return all;
}

const std::array<CameraCorner, 4>& corners() {
    static const std::array<CameraCorner, 4> all = {CameraCorner::bottomRight,
                                                    CameraCorner::bottomLeft,
                                                    CameraCorner::topRight, CameraCorner::topLeft};
    return all;
}

const std::array<StudioCameraShape, 2>& shapes() {
    static const std::array<StudioCameraShape, 2> all = {StudioCameraShape::circle,
                                                         StudioCameraShape::rounded};
    return all;
}

} // namespace CameraOptions

QString toString(CameraLayout layout) {
    static const char* const names[] = {"overlay", "side", "camera", "screen"};
    // The names must stand in the enum's declaration order: CameraLayout::camera has the value 2
    // and picks "camera". Nothing checks the index, so the value must be a declared case.
    return QString::fromLatin1(names[static_cast<int>(layout)]);
}

QString toString(CameraCorner corner) {
    static const char* const names[] = {"bottomRight", "bottomLeft", "topRight", "topLeft"};
    return QString::fromLatin1(names[static_cast<int>(corner)]);
}

QString toString(StudioCameraShape shape) {
    static const char* const names[] = {"circle", "rounded"};
    return QString::fromLatin1(names[static_cast<int>(shape)]);
}

std::optional<CameraLayout> cameraLayoutFromString(const QString& raw) {
    // The result is optional, so callers must handle text that yields no case.
    return StudioJson::caseNamed(CameraOptions::layouts(), raw);
}

std::optional<CameraCorner> cameraCornerFromString(const QString& raw) {
    return StudioJson::caseNamed(CameraOptions::corners(), raw);
}

std::optional<StudioCameraShape> studioCameraShapeFromString(const QString& raw) {
    return StudioJson::caseNamed(CameraOptions::shapes(), raw);
}
