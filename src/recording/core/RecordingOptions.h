#pragma once

#include <QString>
#include <array>
#include <optional>

class Defaults;

// The recording option enumerations (stored in the user defaults as their raw strings, which
// equal the case names) and the options one screen recording is started with.

enum class VideoCodec { h264, hevc };
enum class CameraSize { small, medium, large };
enum class CameraShape { circle, roundedRect };
enum class ClickStyle { filled, outline };
enum class KeystrokeMode { all, combos };
enum class KeystrokePosition { bottom, top };
enum class OverlayTheme { dark, light };

// Every case of each enumeration, in order.
template <typename E> struct AllCases;
template <> struct AllCases<VideoCodec> {
    static constexpr std::array value{VideoCodec::h264, VideoCodec::hevc};
};
template <> struct AllCases<CameraSize> {
    static constexpr std::array value{CameraSize::small, CameraSize::medium, CameraSize::large};
};
template <> struct AllCases<CameraShape> {
    static constexpr std::array value{CameraShape::circle, CameraShape::roundedRect};
};
template <> struct AllCases<ClickStyle> {
    static constexpr std::array value{ClickStyle::filled, ClickStyle::outline};
};
template <> struct AllCases<KeystrokeMode> {
    static constexpr std::array value{KeystrokeMode::all, KeystrokeMode::combos};
};
template <> struct AllCases<KeystrokePosition> {
    static constexpr std::array value{KeystrokePosition::bottom, KeystrokePosition::top};
};
template <> struct AllCases<OverlayTheme> {
    static constexpr std::array value{OverlayTheme::dark, OverlayTheme::light};
};

QString toString(VideoCodec v);
QString toString(CameraSize v);
QString toString(CameraShape v);
QString toString(ClickStyle v);
QString toString(KeystrokeMode v);
QString toString(KeystrokePosition v);
QString toString(OverlayTheme v);

// The case whose raw value is exactly `raw` (case-sensitive); none for anything else.
template <typename E> std::optional<E> fromString(const QString& raw) {
    for (E v : AllCases<E>::value)
        if (toString(v) == raw)
            return v;
    return std::nullopt;
}

// What the start road hands to the screen recorder for one recording; never stored.
struct RecordingOptions {
    int fps = 30;
    bool showCursor = true;
    bool systemAudio = false;
    bool microphone = false;
    std::optional<QString> microphoneID; // none: the default input
    VideoCodec codec = VideoCodec::h264;
    bool retina = true;

    bool operator==(const RecordingOptions&) const = default;

    // The options of a recording with the setup bar's switches, from `defaults`: a GIF
    // recording takes "gifFPS" and never Retina, a video "recFPS" and "recRetina"; fewer
    // than 5 frames a second become 5. `microphone` is false when access was refused.
    static RecordingOptions fromSettings(bool gif, bool showCursor, bool systemAudio,
                                         bool microphone, const Defaults& defaults);
};
