#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <array>
#include <optional>

class Defaults;

// How an image is placed on a background: a rounded frame with an optional inset border and
// a drop shadow, on a padded canvas with a fill, optionally widened to an aspect ratio.
// Stored as JSON in project files, Studio projects and the saved default; no field is
// range-checked when stored, the renderer draws within the drawn…() ranges.
struct BackgroundStyle {
    // What covers the canvas. Exactly one case; `index` belongs to `preset`, `text` to
    // `color` (hex text) and `image` (an absolute file path).
    struct Fill {
        enum class Kind { preset, color, wallpaper, image, transparent };
        Kind kind = Kind::preset;
        qint64 index = 0;
        QString text;

        static Fill preset(qint64 index) { return {Kind::preset, index, {}}; }
        static Fill color(const QString& hex) { return {Kind::color, 0, hex}; }
        static Fill wallpaper() { return {Kind::wallpaper, 0, {}}; }
        static Fill image(const QString& path) { return {Kind::image, 0, path}; }
        static Fill transparent() { return {Kind::transparent, 0, {}}; }

        // Same case and same payload; colour strings compare exactly, case included.
        friend bool operator==(const Fill& a, const Fill& b);
    };

    enum class Aspect { auto_, square, fourThree, threeTwo, sixteenNine, nineSixteen };

    // Where the frame sits on a canvas larger than frame plus padding: 0 = left/top,
    // 2 = right/bottom, anything else centred. Rows count from the top.
    struct Alignment {
        qint64 column = 1;
        qint64 row = 1;
        friend bool operator==(const Alignment&, const Alignment&) = default;
    };

    Fill fill;
    double padding = 64;
    double inset = 0;
    double cornerRadius = 12;
    double shadow = 0.6;
    Aspect aspect = Aspect::auto_;
    Alignment alignment;
    bool autoBalance = false;
    bool clipContent = true;

    // Field by field; floats by ordinary floating-point equality (a NaN is never equal).
    friend bool operator==(const BackgroundStyle&, const BackgroundStyle&) = default;

    // Sizes as drawn: the inspector's slider ranges (padding 0…240, inset 0…80, corners
    // 0…48, shadow 0…1), so that a stored value cannot size a huge canvas.
    double drawnPadding() const;
    double drawnInset() const;
    double drawnCornerRadius() const;
    double drawnShadow() const;

    // The JSON form as a value for containers written with sorted keys (project files).
    QJsonObject toJsonObject() const;
    // The JSON text with the keys in field order: fill, padding, inset, cornerRadius, shadow,
    // aspect, alignment, autoBalance, clipContent.
    QByteArray toJson() const;
    // Strict: all nine keys are required, unknown keys are ignored. Throws DecodingError.
    static BackgroundStyle fromJson(const QJsonValue& value);
    static BackgroundStyle fromJson(const QByteArray& bytes);

    // The user's default style under "backgroundDefaultStyle"; the built-in style when it is
    // missing or does not decode.
    static BackgroundStyle savedDefault(const Defaults& defaults);
    // Stores the style; false (and nothing stored) when it cannot be stored so that it reads
    // back equal, such as a style holding a NaN.
    static bool setSavedDefault(const BackgroundStyle& style, Defaults& defaults);
};

namespace BackgroundAspects {
const std::array<BackgroundStyle::Aspect, 6>& allCases();
// Target width : height; none for `auto`.
std::optional<double> ratio(BackgroundStyle::Aspect aspect);
} // namespace BackgroundAspects

// Raw values are the case names ("auto", "square", "fourThree", …).
QString toString(BackgroundStyle::Aspect aspect);
std::optional<BackgroundStyle::Aspect> backgroundAspectFromString(const QString& raw);
// The fill's case name ("preset", "color", "wallpaper", "image", "transparent").
QString toString(BackgroundStyle::Fill::Kind kind);
