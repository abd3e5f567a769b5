/*
 * Carries a project's style from one project to the next. The constructor copies it out of a
 * project, saveAsDefault encodes it into the user defaults, and savedDefault decodes it again for
 * applyTo to lay over a new project. Encoding refuses numbers that are not finite and decoding is
 * strict, while ranges are checked only in applyTo. A field added to the look has to be handled in
 * the constructor, toJson, fromJson and applyTo alike.
 */
#include "studio/model/StudioLook.h"

#include "core/settings/StudioPrefs.h"
#include "studio/model/StudioJson.h"
#include "studio/model/StudioSettings.h"
#include "util/OrderedJson.h"

#include <cmath>

namespace {} // namespace

// The camera getters return plain values, so all four optional camera fields end up set here. They
// stay empty only in a default-constructed look or one decoded from JSON without them.
StudioLook::StudioLook(const StudioSettings& project)
    : format(project.format())
    , resolution(project.resolution())
    , background(project.background())
    , defaultZoom(project.defaultZoom())
    , cursorStyle(project.cursorStyle())
    , cursorSize(project.cursorSize())
    , smoothing(project.smoothing())
    , clickEffect(project.clickEffect())
    , motionBlur(project.motionBlur())
    , hevc(project.hevc())
    , hideIdleCursor(project.hideIdleCursor())
    , clickSound(project.clickSound())
    , captionStyle(project.captionStyle())
    , captionSize(project.captionSize())
    , captionPosition(project.captionPosition())
    , cameraLayout(project.cameraLayout())
    , cameraCorner(project.cameraCorner())
    , cameraSize(project.cameraSize())
    , cameraShape(project.cameraShape()) {}

std::optional<QByteArray> StudioLook::toJson() const {
    // JSON has no NaN or infinity, so a single such number refuses the whole look before anything
    // is encoded. A new number in the look needs a place in this list.
    for (double v : {defaultZoom, cursorSize, smoothing, motionBlur, background.padding,
                     background.inset, background.cornerRadius, background.shadow})
        if (!std::isfinite(v))
            return std::nullopt;
    if (cameraSize && !std::isfinite(*cameraSize))
        return std::nullopt;
    OrderedJson json;
    json.add(QStringLiteral("format"), toString(format))
        .add(QStringLiteral("resolution"), QJsonValue(resolution))
        .add(QStringLiteral("background"), QJsonValue(background.toJsonObject()))
        .add(QStringLiteral("defaultZoom"), defaultZoom)
        .add(QStringLiteral("cursorStyle"), toString(cursorStyle))
        .add(QStringLiteral("cursorSize"), cursorSize)
        .add(QStringLiteral("smoothing"), smoothing)
        .add(QStringLiteral("clickEffect"), clickEffect)
        .add(QStringLiteral("motionBlur"), motionBlur)
        .add(QStringLiteral("hevc"), hevc)
        .add(QStringLiteral("hideIdleCursor"), hideIdleCursor)
        .add(QStringLiteral("clickSound"), clickSound)
        .add(QStringLiteral("captionStyle"), toString(captionStyle))
        .add(QStringLiteral("captionSize"), toString(captionSize))
        .add(QStringLiteral("captionPosition"), toString(captionPosition));
    // An empty camera field writes no key. It then reads back as empty, which applyTo takes as
    // leaving the project's own value alone.
    if (cameraLayout)
        json.add(QStringLiteral("cameraLayout"), toString(*cameraLayout));
    if (cameraCorner)
        json.add(QStringLiteral("cameraCorner"), toString(*cameraCorner));
    if (cameraSize)
        json.add(QStringLiteral("cameraSize"), *cameraSize);
    if (cameraShape)
        json.add(QStringLiteral("cameraShape"), toString(*cameraShape));
    return json.toJson();
}

StudioLook StudioLook::fromJson(const QByteArray& bytes) {
    using namespace JsonFields;
    using StudioJson::enumeration;
    const QJsonObject o = parseObject(bytes);
    // Binds the object so that each required field below is fetched by key alone. Fields are read
    // one after another, so the first bad one decides which error the caller sees.
    const auto req = [&](const char* key) { return required(o, QLatin1String(key)); };
    StudioLook look;
    look.format = enumeration(req("format"), StudioFormats::allCases(), "StudioFormat");
    // The range is not checked here: a resolution of 100 decodes as 100 and is raised to 144 only
    // when applyTo clamps the project.
    look.resolution = integer(req("resolution"));
    look.background = BackgroundStyle::fromJson(req("background"));
    look.defaultZoom = StudioJson::finite(req("defaultZoom"));
    look.cursorStyle =
        enumeration(req("cursorStyle"), StudioCursorStyles::allCases(), "StudioCursorStyle");
    look.cursorSize = StudioJson::finite(req("cursorSize"));
    look.smoothing = StudioJson::finite(req("smoothing"));
    look.clickEffect = boolean(req("clickEffect"));
    look.motionBlur = StudioJson::finite(req("motionBlur"));
    look.hevc = boolean(req("hevc"));
    look.hideIdleCursor = boolean(req("hideIdleCursor"));
    look.clickSound = boolean(req("clickSound"));
    look.captionStyle = enumeration(req("captionStyle"), CaptionOptions::styles(), "CaptionStyle");
    look.captionSize = enumeration(req("captionSize"), CaptionOptions::sizes(), "CaptionSize");
    look.captionPosition =
        enumeration(req("captionPosition"), CaptionOptions::positions(), "CaptionPosition");
    // A camera key that is present but names no case still throws, and so rejects the whole look
    // and not just that field.
    if (const auto v = optional(o, QStringLiteral("cameraLayout")))
        look.cameraLayout = enumeration(*v, CameraOptions::layouts(), "CameraLayout");
    if (const auto v = optional(o, QStringLiteral("cameraCorner")))
        look.cameraCorner = enumeration(*v, CameraOptions::corners(), "CameraCorner");
    if (const auto v = optional(o, QStringLiteral("cameraSize")))
        look.cameraSize = StudioJson::finite(*v);
    if (const auto v = optional(o, QStringLiteral("cameraShape")))
        look.cameraShape = enumeration(*v, CameraOptions::shapes(), "StudioCameraShape");
    return look;
}

void StudioLook::applyTo(StudioSettings& project) const {
    project.setFormat(format);
    project.setResolution(resolution);
    // The background is taken whole or not at all: one number in it that is not finite leaves the
    // project's entire background in place.
    project.setBackground(background);
    project.setDefaultZoom(defaultZoom);
    project.setCursorStyle(cursorStyle);
    project.setCursorSize(cursorSize);
    project.setSmoothing(smoothing);
    project.setClickEffect(clickEffect);
    project.setMotionBlur(motionBlur);
    project.setHevc(hevc);
    project.setHideIdleCursor(hideIdleCursor);
    project.setClickSound(clickSound);
    project.setCaptionStyle(captionStyle);
    project.setCaptionSize(captionSize);
    project.setCaptionPosition(captionPosition);
    // An empty camera field leaves the project's value, which for a new project is the built-in
    // default.
    if (cameraLayout)
        project.setCameraLayout(*cameraLayout);
    if (cameraCorner)
        project.setCameraCorner(*cameraCorner);
    if (cameraSize)
        project.setCameraSize(*cameraSize);
    if (cameraShape)
        project.setCameraShape(*cameraShape);
    // Must come last, because the setters check only that numbers are finite, not their range. It
    // clamps the whole project, including fields the look does not hold, such as the volume. The
    // null list means that no notes are collected.
    project.clampNumbers(nullptr);
}

bool StudioLook::saveAsDefault(Defaults& defaults) const {
    // Encoding comes before the store is touched, so a look that cannot be encoded leaves the
    // earlier default in place.
    const auto json = toJson();
    if (!json)
        return false;
    StudioPrefs::defaultLook.set(*json, defaults);
    return true;
}

std::optional<StudioLook> StudioLook::savedDefault(const Defaults& defaults) {
    const auto data = StudioPrefs::defaultLook.stored(defaults);
    if (!data)
        return std::nullopt;
    // A stored look that no longer decodes counts as no look at all, so a new project starts from
    // the built-in defaults instead of failing to open.
    try {
        return fromJson(*data);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}
