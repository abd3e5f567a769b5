#pragma once

#include "background/BackgroundStyle.h"
#include "studio/model/CameraOptions.h"
#include "studio/model/CaptionOptions.h"
#include "studio/model/StudioCursorStyle.h"
#include "studio/model/StudioFormat.h"

#include <QByteArray>
#include <optional>

class StudioSettings;

// The look of a Studio project (format, resolution, background, pointer, zoom, captions and
// camera style) that the user can keep as the default for new projects. Stored as JSON
// under the user default "studioDefaultLook"; the four camera fields may be missing from an
// older look, a look made from a project always has them.
struct StudioLook {
    StudioFormat format = StudioFormat::landscape;
    qint64 resolution = 1080;
    BackgroundStyle background;
    double defaultZoom = 1.8;
    StudioCursorStyle cursorStyle = StudioCursorStyle::arrow;
    double cursorSize = 1.6;
    double smoothing = 0.6;
    bool clickEffect = true;
    double motionBlur = 0.5;
    bool hevc = false;
    bool hideIdleCursor = false;
    bool clickSound = false;
    CaptionStyle captionStyle = CaptionStyle::box;
    CaptionSize captionSize = CaptionSize::medium;
    CaptionPosition captionPosition = CaptionPosition::bottom;
    std::optional<CameraLayout> cameraLayout;
    std::optional<CameraCorner> cameraCorner;
    std::optional<double> cameraSize;
    std::optional<StudioCameraShape> cameraShape;

    StudioLook() = default;
    // The look of `project`, camera fields included.
    explicit StudioLook(const StudioSettings& project);

    friend bool operator==(const StudioLook&, const StudioLook&) = default;

    // Compact JSON, the camera keys only when present; none when a number is not finite.
    std::optional<QByteArray> toJson() const;
    // Strict: the first fifteen keys are required; a camera key may be absent or null but
    // not invalid. Throws DecodingError.
    static StudioLook fromJson(const QByteArray& bytes);

    // Copies the look into `project`: the fifteen fields, and each camera field the look
    // holds. Numbers that are not finite are skipped and the others brought into the
    // project's ranges, since the look comes from outside the project.
    void applyTo(StudioSettings& project) const;

    // Stores the look under "studioDefaultLook", replacing any earlier one. False, and
    // nothing stored, when it cannot be encoded.
    bool saveAsDefault(Defaults& defaults) const;
    // The stored look; none when there is none or it does not decode.
    static std::optional<StudioLook> savedDefault(const Defaults& defaults);
};
