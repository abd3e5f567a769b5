/*
 * Converts a background style to and from JSON, limits its sizes for drawing and keeps the user's
 * default in the settings. toJson() is the single writer, and both fromJson() overloads end in the
 * same strict decoder, which reports bad input by throwing DecodingError. savedDefault() and
 * setSavedDefault() catch that error and turn it into the built-in style or false. Enum cases are
 * stored by name, so the name tables and case lists here must stay in step with the enums.
 */
#include "background/BackgroundStyle.h"

#include "core/settings/AnnotatePrefs.h"
#include "util/DecodingError.h"
#include "util/JsonFields.h"
#include "util/OrderedJson.h"

#include <algorithm>
#include <cmath>

namespace {

// The kinds decodeFill() looks for; one left out of this list could be written but not read back.
constexpr std::array<BackgroundStyle::Fill::Kind, 5> fillKinds = {
    BackgroundStyle::Fill::Kind::preset, BackgroundStyle::Fill::Kind::color,
    BackgroundStyle::Fill::Kind::wallpaper, BackgroundStyle::Fill::Kind::image,
    BackgroundStyle::Fill::Kind::transparent};

// The finite test comes first because std::clamp would pass a NaN through. With padding's limits,
// 500 gives 240, -5 gives 0 and a NaN or infinity gives the fallback, 64.
double clampedOr(double value, double low, double high, double fallback) {
    return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

// The fill as its case name over an object: payloads sit under "_0".
OrderedJson fillJson(const BackgroundStyle::Fill& fill) {
    OrderedJson payload;
    switch (fill.kind) {
    case BackgroundStyle::Fill::Kind::preset:
        payload.add(QStringLiteral("_0"), QJsonValue(fill.index));
        break;
    case BackgroundStyle::Fill::Kind::color:
    case BackgroundStyle::Fill::Kind::image:
        payload.add(QStringLiteral("_0"), fill.text);
        break;
    case BackgroundStyle::Fill::Kind::wallpaper:
    case BackgroundStyle::Fill::Kind::transparent:
        break;
    }
    // Preset 3 becomes {"preset":{"_0":3}}; a wallpaper has the same shape with nothing under its
    // name.
    return OrderedJson().add(toString(fill.kind), payload);
}

BackgroundStyle::Fill decodeFill(const QJsonObject& object) {
    // Counts the known case names among the keys. None, or two such as "color" and "image"
    // together, is an error; unknown keys beside a single known one are ignored.
    std::optional<BackgroundStyle::Fill::Kind> found;
    int count = 0;
    for (auto kind : fillKinds)
        if (object.contains(toString(kind))) {
            found = kind;
            ++count;
        }
    if (count != 1)
        throw DecodingError(QStringLiteral("Invalid number of keys found, expected one."));
    const QJsonObject payload = JsonFields::object(object.value(toString(*found)));
    // Looked up on demand, so that wallpaper and transparent fills, which carry no payload, decode
    // without a "_0" key.
    const auto payloadValue = [&] { return JsonFields::required(payload, QStringLiteral("_0")); };
    switch (*found) {
    case BackgroundStyle::Fill::Kind::preset:
        return BackgroundStyle::Fill::preset(JsonFields::integer(payloadValue()));
    case BackgroundStyle::Fill::Kind::color:
        return BackgroundStyle::Fill::color(JsonFields::string(payloadValue()));
    case BackgroundStyle::Fill::Kind::image:
        return BackgroundStyle::Fill::image(JsonFields::string(payloadValue()));
    case BackgroundStyle::Fill::Kind::wallpaper:
        return BackgroundStyle::Fill::wallpaper();
    case BackgroundStyle::Fill::Kind::transparent:
        return BackgroundStyle::Fill::transparent();
    }
    return {};
}

} // namespace

bool operator==(const BackgroundStyle::Fill& a, const BackgroundStyle::Fill& b) {
    if (a.kind != b.kind)
        return false;
    // Just the payload that belongs to the case counts: two colour fills with the same text are
    // equal even if their unused index differs.
    switch (a.kind) {
    case BackgroundStyle::Fill::Kind::preset:
        return a.index == b.index;
    case BackgroundStyle::Fill::Kind::color:
    case BackgroundStyle::Fill::Kind::image:
        return a.text == b.text;
    case BackgroundStyle::Fill::Kind::wallpaper:
    case BackgroundStyle::Fill::Kind::transparent:
        return true;
    }
    return false;
}

// The fallbacks in these four functions repeat the initial values of the fields, so a non-finite
// size draws like the built-in style.
double BackgroundStyle::drawnPadding() const {
    return clampedOr(padding, 0, 240, 64);
}
double BackgroundStyle::drawnInset() const {
    return clampedOr(inset, 0, 80, 0);
}
double BackgroundStyle::drawnCornerRadius() const {
    return clampedOr(cornerRadius, 0, 48, 12);
}
double BackgroundStyle::drawnShadow() const {
    return clampedOr(shadow, 0, 1, 0.6);
}

QJsonObject BackgroundStyle::toJsonObject() const {
    // Goes through the text form so that both forms come from one list of fields.
    return JsonFields::parseObject(toJson());
}

QByteArray BackgroundStyle::toJson() const {
    const OrderedJson alignmentJson =
        OrderedJson()
            .add(QStringLiteral("column"), QJsonValue(alignment.column))
            .add(QStringLiteral("row"), QJsonValue(alignment.row));
    // Writes the fields as they are, not the drawn…() values: a padding of 500 is stored as 500
    // and limited when drawn.
    return OrderedJson()
        .add(QStringLiteral("fill"), fillJson(fill))
        .add(QStringLiteral("padding"), padding)
        .add(QStringLiteral("inset"), inset)
        .add(QStringLiteral("cornerRadius"), cornerRadius)
        .add(QStringLiteral("shadow"), shadow)
        .add(QStringLiteral("aspect"), toString(aspect))
        .add(QStringLiteral("alignment"), alignmentJson)
        .add(QStringLiteral("autoBalance"), autoBalance)
        .add(QStringLiteral("clipContent"), clipContent)
        .toJson();
}

BackgroundStyle BackgroundStyle::fromJson(const QJsonValue& value) {
    using namespace JsonFields;
    const QJsonObject o = object(value);
    // Filled in field by field and returned at the end, so a missing key or bad value throws
    // without leaving the caller a half-read style.
    BackgroundStyle style;
    style.fill = decodeFill(object(required(o, QStringLiteral("fill"))));
    style.padding = number(required(o, QStringLiteral("padding")));
    style.inset = number(required(o, QStringLiteral("inset")));
    style.cornerRadius = number(required(o, QStringLiteral("cornerRadius")));
    style.shadow = number(required(o, QStringLiteral("shadow")));
    const QString aspectText = string(required(o, QStringLiteral("aspect")));
    const auto aspect = backgroundAspectFromString(aspectText);
    if (!aspect)
        throw DecodingError(QStringLiteral("Cannot initialize Aspect from invalid String value %1")
                                .arg(aspectText));
    style.aspect = *aspect;
    const QJsonObject alignmentObject = object(required(o, QStringLiteral("alignment")));
    // Column and row are taken unchecked; values other than 0 and 2 mean centred.
    style.alignment.column = integer(required(alignmentObject, QStringLiteral("column")));
    style.alignment.row = integer(required(alignmentObject, QStringLiteral("row")));
    style.autoBalance = boolean(required(o, QStringLiteral("autoBalance")));
    style.clipContent = boolean(required(o, QStringLiteral("clipContent")));
    return style;
}

BackgroundStyle BackgroundStyle::fromJson(const QByteArray& bytes) {
    return fromJson(QJsonValue(JsonFields::parseObject(bytes)));
}

BackgroundStyle BackgroundStyle::savedDefault(const Defaults& defaults) {
    const auto data = AnnotatePrefs::backgroundDefaultStyle.stored(defaults);
    // Nothing stored and empty data both mean that no default was saved, which needs no decoding
    // attempt.
    if (!data || data->isEmpty())
        return {};
    try {
        return fromJson(*data);
    } catch (const DecodingError&) {
        return {};
    }
}

bool BackgroundStyle::setSavedDefault(const BackgroundStyle& style, Defaults& defaults) {
    // JSON has no NaN or infinity: such a style would be stored as text that no longer
    // decodes, and reading it back would quietly give the built-in style.
    const QByteArray json = style.toJson();
    try {
        // Decodes the text before touching the settings, so a style that fails leaves the previous
        // default in place. The comparison also catches a value that decodes but comes back
        // different.
        if (!(fromJson(json) == style))
            return false;
    } catch (const DecodingError&) {
        return false;
    }
    AnnotatePrefs::backgroundDefaultStyle.set(json, defaults);
    // Reads the setting again: true means that the settings now return exactly these bytes.
    return AnnotatePrefs::backgroundDefaultStyle.stored(defaults) == json;
}

namespace BackgroundAspects {

const std::array<BackgroundStyle::Aspect, 6>& allCases() {
    using A = BackgroundStyle::Aspect;
    // backgroundAspectFromString() searches this list, so an aspect missing here cannot be
    // decoded.
    static const std::array<A, 6> all = {A::auto_,    A::square,      A::fourThree,
                                         A::threeTwo, A::sixteenNine, A::nineSixteen};
    return all;
}

std::optional<double> ratio(BackgroundStyle::Aspect aspect) {
    switch (aspect) {
    case BackgroundStyle::Aspect::auto_:
        // No target ratio, as opposed to 1.0, which asks for a square.
        return std::nullopt;
    case BackgroundStyle::Aspect::square:
        return 1.0;
    case BackgroundStyle::Aspect::fourThree:
        return 4.0 / 3.0;
    case BackgroundStyle::Aspect::threeTwo:
        return 3.0 / 2.0;
    case BackgroundStyle::Aspect::sixteenNine:
        return 16.0 / 9.0;
    case BackgroundStyle::Aspect::nineSixteen:
        return 9.0 / 16.0;
    }
    return std::nullopt;
}

} // namespace BackgroundAspects

QString toString(BackgroundStyle::Aspect aspect) {
    // Indexed by the enum's numeric value: the names must follow the declaration order of Aspect.
    // They are also the stored form, so renaming one makes saved styles fail to decode.
    static const char* const names[] = {"auto",     "square",      "fourThree",
                                        "threeTwo", "sixteenNine", "nineSixteen"};
    return QString::fromLatin1(names[static_cast<int>(aspect)]);
}

std::optional<BackgroundStyle::Aspect> backgroundAspectFromString(const QString& raw) {
    // Compares whole names, case included: "square" is found, "Square" gives nullopt.
    for (auto aspect : BackgroundAspects::allCases())
        if (toString(aspect) == raw)
            return aspect;
    return std::nullopt;
}

QString toString(BackgroundStyle::Fill::Kind kind) {
    // In the declaration order of Kind, which indexes it. fillJson() writes these names as keys
    // and decodeFill() searches for them.
    static const char* const names[] = {"preset", "color", "wallpaper", "image", "transparent"};
    return QString::fromLatin1(names[static_cast<int>(kind)]);
}
