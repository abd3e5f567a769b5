/*
 * Checks how the Studio's records are read from JSON and written back. The strict reading test
 * starts from one valid text per record type, changes one key at a time and notes whether
 * fromJson() accepts the result or throws DecodingError. The round trip test sends records through
 * real JSON bytes and compares them with the originals, and the last test pins the raw strings and
 * the order of the enumerations. The tests share only a constant identifier and the small helpers
 * above them, so they can run in any order.
 */
#include "studio/model/CameraSpan.h"
#include "studio/model/CaptionCue.h"
#include "studio/model/CaptionOptions.h"
#include "studio/model/CaptionWord.h"
#include "studio/model/ClipEdit.h"
#include "studio/model/EffectSpan.h"
#include "studio/model/StudioFormat.h"
#include "studio/model/ZoomSegment.h"
#include "util/DecodingError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Contains letters, so the lower-case variant in the table below really is a different text.
const QString id = QStringLiteral("0F0E0D0C-0B0A-4908-8706-050403020100");

// Malformed text gives an empty object here, not an error. A typing mistake in a sample would make
// its refusal cases pass for the wrong reason, which is why each record also has a case that must
// be accepted unchanged.
QJsonValue parsed(const QByteArray& json) {
    return QJsonValue(QJsonDocument::fromJson(json).object());
}

// The JSON of an object with `key` removed or replaced (`value` "" removes it).
QJsonValue with(const QByteArray& json, const char* key, const char* value) {
    QJsonObject object = QJsonDocument::fromJson(json).object();
    // `value` is JSON text, so a string brings its own quotes: "\"trim\"" is a string and "null"
    // is JSON null. It is wrapped in an array because QJsonDocument parses only an object or array
    // at the top level. A key the object lacks is added, as with "loupe".
    if (*value)
        object[key] = QJsonDocument::fromJson(QByteArray("[") + value + "]").array().at(0);
    else
        object.remove(key);
    return QJsonValue(object);
}

// Only DecodingError counts as a refusal; another exception passes through and fails the test.
template <typename Record> bool reads(const QJsonValue& value) {
    try {
        Record::fromJson(value);
        return true;
    } catch (const DecodingError&) {
        return false;
    }
}

} // namespace

// Every key of a record is required, with a value of its type; enumerations are
// case-sensitive; identifiers are the 36-character text.
TEST(StudioRecords, StrictReading) {
    const QByteArray clip =
        ("{\"id\":\"" + id + "\",\"kind\":\"speed\",\"start\":1,\"end\":2,\"rate\":2}").toUtf8();
    const QByteArray effect = ("{\"id\":\"" + id +
                               "\",\"kind\":\"blur\",\"start\":1,\"end\":2,\"x\":0,\"y\":0,"
                               "\"width\":0.5,\"height\":0.5,\"strength\":0.6}")
                                  .toUtf8();
    const QByteArray camera =
        ("{\"id\":\"" + id + "\",\"start\":1,\"end\":2,\"layout\":\"side\"}").toUtf8();
    const QByteArray cue =
        ("{\"id\":\"" + id + "\",\"start\":1,\"end\":2,\"text\":\"a\"}").toUtf8();
    // The one sample without an identifier, as a word has none.
    const QByteArray word = R"({"text":"there.","start":0.35,"end":0.6})";
    const QByteArray zoom = ("{\"id\":\"" + id +
                             "\",\"start\":1,\"end\":2,\"scale\":2,\"follow\":false,"
                             "\"focusX\":0.25,\"focusY\":0.75}")
                                .toUtf8();
    // `ok` is the expected outcome and `read` the actual one, so the reading is already done when
    // the table is initialized. A missing rate and a null rate are both refused, whereas a zoom's
    // loupe may be absent or null but not a text. Identifiers are accepted in either letter case
    // and even all zero, but not in braces, a form that QUuid itself would parse.
    const struct {
        const char* what;
        bool ok;
        bool read;
    } cases[] = {
        {"clip", true, reads<ClipEdit>(parsed(clip))},
        {"clip without rate", false, reads<ClipEdit>(with(clip, "rate", ""))},
        {"clip rate null", false, reads<ClipEdit>(with(clip, "rate", "null"))},
        {"clip kind trim", false, reads<ClipEdit>(with(clip, "kind", "\"trim\""))},
        {"clip kind Cut", false, reads<ClipEdit>(with(clip, "kind", "\"Cut\""))},
        {"clip braced id", false,
         reads<ClipEdit>(with(clip, "id", "\"{0F0E0D0C-0B0A-4908-8706-050403020100}\""))},
        {"clip lower-case id", true,
         reads<ClipEdit>(with(clip, "id", "\"0f0e0d0c-0b0a-4908-8706-050403020100\""))},
        {"clip all-zero id", true,
         reads<ClipEdit>(with(clip, "id", "\"00000000-0000-0000-0000-000000000000\""))},
        {"clip start text", false, reads<ClipEdit>(with(clip, "start", "\"1\""))},
        {"clip end true", false, reads<ClipEdit>(with(clip, "end", "true"))},
        {"effect", true, reads<EffectSpan>(parsed(effect))},
        {"effect kind sharpen", false, reads<EffectSpan>(with(effect, "kind", "\"sharpen\""))},
        {"effect kind hideCursor", true, reads<EffectSpan>(with(effect, "kind", "\"hideCursor\""))},
        {"effect without height", false, reads<EffectSpan>(with(effect, "height", ""))},
        {"camera", true, reads<CameraSpan>(parsed(camera))},
        {"camera without layout", false, reads<CameraSpan>(with(camera, "layout", ""))},
        {"camera layout pip", false, reads<CameraSpan>(with(camera, "layout", "\"pip\""))},
        {"cue", true, reads<CaptionCue>(parsed(cue))},
        {"cue without text", false, reads<CaptionCue>(with(cue, "text", ""))},
        {"cue without id", false, reads<CaptionCue>(with(cue, "id", ""))},
        {"cue without end", false, reads<CaptionCue>(with(cue, "end", ""))},
        {"word", true, reads<Captions::Word>(parsed(word))},
        {"word without start", false, reads<Captions::Word>(with(word, "start", ""))},
        {"word text number", false, reads<Captions::Word>(with(word, "text", "3"))},
        {"zoom", true, reads<ZoomSegment>(parsed(zoom))},
        {"zoom loupe null", true, reads<ZoomSegment>(with(zoom, "loupe", "null"))},
        {"zoom loupe text", false, reads<ZoomSegment>(with(zoom, "loupe", "\"yes\""))},
        {"zoom without id", false, reads<ZoomSegment>(with(zoom, "id", ""))},
        {"zoom without follow", false, reads<ZoomSegment>(with(zoom, "follow", ""))},
        {"not an object", false, reads<ZoomSegment>(QJsonValue(3))},
    };
    // The checks are not fatal, so one run names every case that differs.
    for (const auto& c : cases)
        EXPECT_EQ(c.read, c.ok) << c.what;
}

TEST(StudioRecords, WriteThenReadGivesAnEqualRecord) {
    const ClipEdit clip{QUuid::createUuid(), ClipEdit::Kind::speed, 1.25, 3.5, 4};
    // The first toJson() gives the record's JSON value and the second its bytes, so the comparison
    // covers the text format as well.
    EXPECT_EQ(ClipEdit::fromJson(parsed(clip.toJson().toJson())), clip);
    // Values such as 0.1 have no exact binary form, so equality holds only if the text carries
    // enough digits to give back the same double.
    const EffectSpan effect{
        QUuid::createUuid(), EffectSpan::Kind::pixelate, 0, 1, 0.1, 0.2, 0.3, 0.4, 0.5};
    EXPECT_EQ(EffectSpan::fromJson(parsed(effect.toJson().toJson())), effect);
    const CameraSpan camera{QUuid::createUuid(), 2, 3.5, CameraLayout::camera};
    // Pins the exact bytes: the identifier in upper case without braces, a whole number as 2 and
    // not 2.0, and the keys in this order. A QJsonObject would sort them and put "end" first.
    EXPECT_EQ(camera.toJson().toJson(),
              ("{\"id\":\"" + camera.id.toString(QUuid::WithoutBraces).toUpper() +
               "\",\"start\":2,\"end\":3.5,\"layout\":\"camera\"}")
                  .toUtf8());
    EXPECT_EQ(CameraSpan::fromJson(parsed(camera.toJson().toJson())), camera);
    // The line break has to be escaped in JSON, and the umlaut and curly quotes have to survive as
    // UTF-8.
    const CaptionCue cue{QUuid::createUuid(), 0.5, 1.5, QStringLiteral("Zwei\nZeilen “ü”")};
    EXPECT_EQ(CaptionCue::fromJson(parsed(cue.toJson().toJson())), cue);
    ZoomSegment zoom;
    // An unset loupe is left out, not written as null, while an explicit false is written. That
    // keeps "not chosen" and "chosen as off" apart after reading.
    EXPECT_FALSE(zoom.toJson().toJson().contains("loupe"));
    EXPECT_EQ(ZoomSegment::fromJson(parsed(zoom.toJson().toJson())), zoom);
    zoom.loupe = false;
    EXPECT_TRUE(zoom.toJson().toJson().contains("\"loupe\":false"));
    EXPECT_EQ(ZoomSegment::fromJson(parsed(zoom.toJson().toJson())), zoom);
    EXPECT_FALSE(zoom.isLoupe());

    CaptionCue other = cue;
    // The identifier takes part in equality, so two cues with the same times and text still
    // differ.
    other.id = QUuid::createUuid();
    EXPECT_NE(other, cue);
    CaptionCue broken = cue;
    // NaN is unequal to itself, so such a record does not even equal itself. Code that detects
    // changes by comparing would see one every time; isFinite() is the way to recognize it.
    broken.start = std::nan("");
    EXPECT_NE(broken, broken);
    EXPECT_FALSE(broken.isFinite());
}

TEST(StudioRecords, EnumerationsByExactRawString) {
    EXPECT_EQ(captionStyleFromString("box"), CaptionStyle::box);
    // Unknown text, including a wrong letter case or an empty string, gives an empty optional and
    // no fallback value.
    EXPECT_FALSE(captionStyleFromString("Box"));
    EXPECT_FALSE(captionStyleFromString(""));
    EXPECT_EQ(cameraCornerFromString("topLeft"), CameraCorner::topLeft);
    EXPECT_FALSE(cameraCornerFromString("topleft"));
    EXPECT_EQ(effectSpanKindFromString("hideCursor"), EffectSpan::Kind::hideCursor);
    EXPECT_EQ(toString(StudioFormat::original), "original");
    // Collects the names of four lists into one string, so a renamed, added, missing or reordered
    // value shows up in a single comparison. Sizes give "small medium large", layouts the next
    // four words, shapes "circle rounded" and clip kinds "cut speed".
    QStringList names;
    for (auto size : CaptionOptions::sizes())
        names.append(toString(size));
    for (auto layout : CameraOptions::layouts())
        names.append(toString(layout));
    for (auto shape : CameraOptions::shapes())
        names.append(toString(shape));
    for (auto kind : ClipEditKinds::allCases())
        names.append(toString(kind));
    EXPECT_EQ(names.join(' '), "small medium large overlay side camera screen circle rounded "
                               "cut speed");
    // Compares exactly, with order and count included; these rates all have an exact binary form.
    EXPECT_EQ(ClipEdit::rates(), (std::array<double, 5>{1.5, 2, 3, 4, 8}));
}
