// Tolerant reading of a Studio project file: StudioSettings::fromJson.
#include "studio/model/StudioSettings.h"

#include "studio/model/StudioJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

// Reads one key at a time into a document that starts as the defaults. A key that is
// absent or null keeps its default silently; one that fails to decode keeps it and is
// noted; a list keeps the elements that decode and notes the others.
class StudioSettingsReader {
public:
    // The object is held by reference and the list by pointer, so both must outlive the reader;
    // fromJson() builds and uses it in one expression. A null `problems` is allowed: reading works
    // the same and the notes are dropped.
    StudioSettingsReader(const QJsonObject& object, QStringList* problems)
        : object_(object)
        , problems_(problems) {}

    // Works for any field type, as long as `decode` returns something assignable to it and reports
    // a bad value by throwing DecodingError. Exceptions of other types are not caught here and end
    // the whole reading.
    template <typename T, typename Decode> void read(const char* key, T& field, Decode decode) {
        const auto value = JsonFields::optional(object_, QLatin1String(key));
        if (!value)
            return;
        try {
            // The decoder finishes before the assignment starts, so a throw leaves the default in
            // place.
            field = decode(*value);
        } catch (const DecodingError& error) {
            note(QLatin1String(key), error.message());
        }
    }

    // Elements are decoded one at a time, so a bad one costs only itself. If the second of three
    // segments fails, the field gets two records and the note begins with "segments[1]": the index
    // is the position in the file, not in the resulting list.
    template <typename Record>
    void readList(const char* key, QList<Record>& field,
                  qsizetype limit = StudioSettings::kMaxListItems) {
        const auto value = JsonFields::optional(object_, QLatin1String(key));
        if (!value)
            return;
        QJsonArray array;
        try {
            array = JsonFields::array(*value);
        } catch (const DecodingError& error) {
            note(QLatin1String(key), error.message());
            return;
        }
        // A list far longer than any editing makes is read only so far.
        const qsizetype count = std::min(array.size(), limit);
        // With a limit of 3, an array of 5 elements gives a count of 3 and one note; the last two
        // elements are not decoded, so they add no notes of their own.
        if (count < array.size())
            note(QLatin1String(key), QStringLiteral("%1 elements, only the first %2 are read")
                                         .arg(array.size())
                                         .arg(limit));
        QList<Record> records;
        records.reserve(count);
        for (qsizetype i = 0; i < count; ++i) {
            try {
                records.append(Record::fromJson(array.at(i)));
            } catch (const DecodingError& error) {
                note(QStringLiteral("%1[%2]").arg(QLatin1String(key)).arg(i), error.message());
            }
        }
        // The field is replaced as a whole, even by an empty list when the array is empty or none
        // of its elements decode. Only a value that is absent, null or no array keeps the default.
        field = std::move(records);
    }

    template <typename Enum, std::size_t N>
    void readEnum(const char* key, Enum& field, const std::array<Enum, N>& all,
                  const char* typeName) {
        // The lambda may capture by reference because read() calls it before returning and does
        // not store it.
        read(key, field,
             [&](const QJsonValue& v) { return StudioJson::enumeration(v, all, typeName); });
    }

    void readNumber(const char* key, double& field) { read(key, field, StudioJson::finite); }
    void readBool(const char* key, bool& field) { read(key, field, JsonFields::boolean); }

    // Every note matters beyond its text: StudioSettings::save() reads the existing file through
    // fromJson(), and a list of problems that is not empty makes it back up the old bytes before
    // writing. A value dropped without a note could be overwritten with no backup.
    void note(const QString& what, const QString& message) {
        if (problems_)
            problems_->append(what + QStringLiteral(": ") + message);
    }

    // Stores the values straight into the fields, leaving limits on numbers to clampNumbers()
    // afterwards. A new stored setting needs its own line here; otherwise its key is passed over
    // without a note and the field keeps its default.
    void readAll(StudioSettings& s) {
        // A key with a NUL in it is no key of a project, but one written to look like one.
        for (auto it = object_.begin(); it != object_.end(); ++it) {
            if (it.key().contains(QChar(0)))
                note(QString(it.key()).replace(QChar(0), QStringLiteral("\\u0000")),
                     QStringLiteral("a key with a NUL character is not read"));
        }
        readEnum("format", s.format_, StudioFormats::allCases(), "StudioFormat");
        read("resolution", s.resolution_, JsonFields::integer);
        read("background", s.background_,
             [](const QJsonValue& v) { return BackgroundStyle::fromJson(v); });
        readBool("zoomEnabled", s.zoomEnabled_);
        readNumber("defaultZoom", s.defaultZoom_);
        readList("segments", s.segments_);
        readBool("drawCursor", s.drawCursor_);
        readEnum("cursorStyle", s.cursorStyle_, StudioCursorStyles::allCases(),
                 "StudioCursorStyle");
        readNumber("cursorSize", s.cursorSize_);
        readNumber("smoothing", s.smoothing_);
        readBool("clickEffect", s.clickEffect_);
        readNumber("motionBlur", s.motionBlur_);
        readBool("hevc", s.hevc_);
        readBool("hideIdleCursor", s.hideIdleCursor_);
        readNumber("idleDelay", s.idleDelay_);
        readBool("clickSound", s.clickSound_);
        readNumber("trimStart", s.trimStart_);
        read("trimEnd", s.trimEnd_, [](const QJsonValue& v) { return StudioJson::finite(v); });
        readList("clipEdits", s.clipEdits_);
        readList("effects", s.effects_);
        readList("captions", s.captions_);
        // One limit of its own, kMaxWords, applies here; the other lists use the default
        // kMaxListItems.
        readList("transcript", s.transcript_, StudioSettings::kMaxWords);
        readBool("burnCaptions", s.burnCaptions_);
        readEnum("captionStyle", s.captionStyle_, CaptionOptions::styles(), "CaptionStyle");
        readEnum("captionSize", s.captionSize_, CaptionOptions::sizes(), "CaptionSize");
        readEnum("captionPosition", s.captionPosition_, CaptionOptions::positions(),
                 "CaptionPosition");
        readBool("saveSubtitles", s.saveSubtitles_);
        readNumber("volume", s.volume_);
        read("musicPath", s.musicPath_, JsonFields::string);
        readNumber("musicVolume", s.musicVolume_);
        readBool("cleanVoice", s.cleanVoice_);
        readEnum("cameraLayout", s.cameraLayout_, CameraOptions::layouts(), "CameraLayout");
        readEnum("cameraCorner", s.cameraCorner_, CameraOptions::corners(), "CameraCorner");
        readNumber("cameraSize", s.cameraSize_);
        readEnum("cameraShape", s.cameraShape_, CameraOptions::shapes(), "StudioCameraShape");
        readBool("cameraMirror", s.cameraMirror_);
        readBool("cameraRemoveBackground", s.cameraRemoveBackground_);
        readBool("hideCameraWhenSilent", s.hideCameraWhenSilent_);
        readList("cameraSpans", s.cameraSpans_);
        readBool("deviceFrame", s.deviceFrame_);
    }

private:
    const QJsonObject& object_;
    QStringList* problems_;
};

// Bytes that hold no JSON object make parseObject() throw, and that error goes out to the caller,
// because there are no keys to recover one by one. Once there is an object, a setting that fails
// to decode is only noted.
StudioSettings StudioSettings::fromJson(const QByteArray& bytes, QStringList* problems) {
    const QJsonObject object = JsonFields::parseObject(bytes);
    StudioSettings settings;
    StudioSettingsReader(object, problems).readAll(settings);
    // Comes after all keys are read, so that it sees the final mix of file values and defaults. It
    // gets the same list of problems as the reader.
    settings.clampNumbers(problems);
    return settings;
}
