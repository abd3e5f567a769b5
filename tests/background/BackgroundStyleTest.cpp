/*
 * Pins down how BackgroundStyle is stored, compared, limited for drawing and kept as the user's
 * default, together with the preset table its fills index. Decoding is strict and throws
 * DecodingError, whereas savedDefault() turns unusable stored data into the built-in style. Values
 * outside the drawable ranges survive storage unchanged; the drawn…() getters and the preset
 * lookup limit them only on use. The saved default tests go through a Defaults object backed by a
 * temporary settings file, which must be synced before a second object reads it.
 */
#include "background/BackgroundStyle.h"
#include "background/BackgroundPresets.h"
#include "core/Defaults.h"
#include "util/DecodingError.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Fill = BackgroundStyle::Fill;

// Splices the fill text unchecked into a style whose other eight keys are valid, so a decoding
// failure can only come from the fill.
QByteArray withFill(const char* fillJson) {
    return QByteArray(R"({"fill":)") + fillJson +
           R"(,"padding":64,"inset":0,"cornerRadius":12,"shadow":0.6,"aspect":"auto",)"
           R"("alignment":{"column":1,"row":1},"autoBalance":false,"clipContent":true})";
}

// Returns the message of the DecodingError, or an empty string when decoding succeeds. Any other
// exception passes through and fails the calling test.
QString decodeError(const QByteArray& json) {
    try {
        BackgroundStyle::fromJson(json);
    } catch (const DecodingError& e) {
        return e.message();
    }
    return QString();
}

} // namespace

TEST(BackgroundStyle, DefaultStyleWritesItsKeysInFieldOrder) {
    const BackgroundStyle style;
    // The comparison is byte for byte. QJsonObject keeps its keys sorted, so writing out
    // toJsonObject() directly would put "alignment" first and break this order.
    EXPECT_EQ(style.toJson(),
              QByteArray(R"({"fill":{"preset":{"_0":0}},"padding":64,"inset":0,"cornerRadius":12,)"
                         R"("shadow":0.6,"aspect":"auto","alignment":{"column":1,"row":1},)"
                         R"("autoBalance":false,"clipContent":true})"));
    EXPECT_EQ(BackgroundStyle::fromJson(style.toJson()), style);
}

TEST(BackgroundStyle, EveryFillAndAspectRoundTrips) {
    const Fill fills[] = {Fill::preset(19),
                          Fill::preset(-3),
                          Fill::color("#12AB9F"),
                          Fill::wallpaper(),
                          Fill::transparent(),
                          Fill::color(""),
                          Fill::image(QString::fromUtf8("/home/ü ser/Bilder/Strand Ω.png"))};
    // Presets outside the table, negative padding, a shadow of 3 and column 7 must all come back
    // as they were. Limiting them while encoding or decoding would make the styles differ.
    for (const Fill& fill : fills) {
        for (auto aspect : BackgroundAspects::allCases()) {
            BackgroundStyle style;
            style.fill = fill;
            style.aspect = aspect;
            style.padding = -5.25;
            style.shadow = 3;
            style.alignment = {7, 0};
            style.autoBalance = true;
            style.clipContent = false;
            EXPECT_EQ(BackgroundStyle::fromJson(style.toJson()), style) << style.toJson().data();
            // The object form takes the other fromJson overload, without passing through text.
            EXPECT_EQ(BackgroundStyle::fromJson(QJsonValue(style.toJsonObject())), style);
        }
    }
}

// A fill object must hold exactly one known key. Two known keys, or none, give the ambiguous
// message, but an unknown key beside a known one is not counted. Preset numbers must be whole and
// fit the integer type: 2.0 reads as 2, while 2.5 and 1e300 fail. Fills without a value ignore
// what their object contains.
TEST(BackgroundStyle, StrictDecoding) {
    const QString ambiguous = "Invalid number of keys found, expected one.";
    const struct {
        QByteArray json;
        std::optional<Fill> fill; // none: must fail
        QString message;          // checked when not empty
    } cases[] = {
        {withFill(R"({"wallpaper":{},"preset":{"_0":1}})"), std::nullopt, ambiguous},
        {withFill(R"({"gradient":{"_0":1}})"), std::nullopt, ambiguous},
        {withFill(R"({})"), std::nullopt, ambiguous},
        {withFill(R"({"preset":{"_0":2},"other":1})"), Fill::preset(2), {}},
        {withFill(R"({"preset":{"_0":2.5}})"), std::nullopt, {}},
        {withFill(R"({"preset":{"_0":1e300}})"), std::nullopt, {}},
        {withFill(R"({"preset":{}})"), std::nullopt, {}},
        {withFill(R"({"preset":2})"), std::nullopt, {}},
        {withFill(R"({"color":{"_0":255}})"), std::nullopt, {}},
        {withFill(R"({"wallpaper":{"_0":1}})"), Fill::wallpaper(), {}},
        {withFill(R"({"transparent":{}})"), Fill::transparent(), {}},
        {withFill(R"({"preset":{"_0":2.0}})"), Fill::preset(2), {}},
    };
    for (const auto& c : cases) {
        if (c.fill) {
            EXPECT_EQ(BackgroundStyle::fromJson(c.json).fill, *c.fill) << c.json.data();
        } else {
            const QString message = decodeError(c.json);
            EXPECT_FALSE(message.isEmpty()) << c.json.data();
            if (!c.message.isEmpty())
                EXPECT_EQ(message, c.message) << c.json.data();
        }
    }

    // Every one of the nine keys is required; null counts as missing; unknown keys are ignored.
    const QJsonObject good = BackgroundStyle().toJsonObject();
    for (const QString& key : good.keys()) {
        // Each round changes fresh copies, so exactly one key is missing or null at a time and
        // `good` stays complete.
        QJsonObject missing = good, nulled = good;
        missing.remove(key);
        nulled.insert(key, QJsonValue::Null);
        EXPECT_THROW(BackgroundStyle::fromJson(QJsonValue(missing)), DecodingError)
            << key.toStdString();
        EXPECT_THROW(BackgroundStyle::fromJson(QJsonValue(nulled)), DecodingError)
            << key.toStdString();
    }
    QJsonObject extra = good;
    extra.insert("future", 1);
    EXPECT_EQ(BackgroundStyle::fromJson(QJsonValue(extra)), BackgroundStyle());
    QJsonObject badAspect = good;
    // An aspect text that matches no case throws; it does not fall back to "auto".
    badAspect.insert("aspect", "Square");
    EXPECT_THROW(BackgroundStyle::fromJson(QJsonValue(badAspect)), DecodingError);
    QJsonObject wrongType = good;
    // Numbers in text form are not converted.
    wrongType.insert("padding", "64");
    EXPECT_THROW(BackgroundStyle::fromJson(QJsonValue(wrongType)), DecodingError);
    QJsonObject fractionalRow = good;
    // Alignment cells are whole numbers, and 0.5 is refused rather than rounded to a neighbouring
    // cell.
    fractionalRow.insert("alignment", QJsonObject{{"column", 1}, {"row", 0.5}});
    EXPECT_THROW(BackgroundStyle::fromJson(QJsonValue(fractionalRow)), DecodingError);
}

// Equality compares what is stored, not what is drawn. Colour texts that differ only in case are
// unequal, and so are presets 19 and 23, although the lookup resolves both to "Neon". The kind
// counts too: the same text as image and as colour differs.
TEST(BackgroundStyle, FillEquality) {
    const struct {
        Fill a, b;
        bool equal;
    } cases[] = {
        {Fill::color("#FFAA00"), Fill::color("#FFAA00"), true},
        {Fill::color("#FFAA00"), Fill::color("#ffaa00"), false},
        {Fill::image("/a.png"), Fill::image("/A.png"), false},
        {Fill::image("#FFAA00"), Fill::color("#FFAA00"), false},
        {Fill::wallpaper(), Fill::transparent(), false},
        {Fill::wallpaper(), Fill::wallpaper(), true},
        {Fill::preset(19), Fill::preset(23), false},
        {Fill::preset(0), Fill{}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.a == c.b, c.equal)
            << toString(c.a.kind).toStdString() << " " << c.a.text.toStdString();

    // NaN never equals itself, so a style holding one is unequal even to itself. Code that detects
    // changes by comparing such styles would see a change every time.
    BackgroundStyle nan;
    nan.shadow = qQNaN();
    EXPECT_FALSE(nan == nan);
}

TEST(BackgroundPresets, TableAndLookup) {
    const auto& all = BackgroundPresets::all();
    // Must stop the test on a wrong size, because fixed positions such as all[17] are read below.
    ASSERT_EQ(all.size(), 20);
    for (const auto& g : all)
        EXPECT_EQ(g.stops.size(), g.name == "Deep Sea" ? 3 : 2) << g.name.toStdString();
    // Indexes past either end clamp to the nearest entry: 23 gives entry 19 and -1 gives entry 0,
    // down to the smallest 64-bit value.
    const struct {
        qint64 index;
        const char* name;
        double angle;
    } cases[] = {{0, "Sunset", 135},  {1, "Ocean", 135},
                 {13, "Steel", 160},  {16, "Paper", 90},
                 {19, "Neon", 135},   {23, "Neon", 135},
                 {-1, "Sunset", 135}, {std::numeric_limits<qint64>::min(), "Sunset", 135}};
    for (const auto& c : cases) {
        EXPECT_EQ(BackgroundPresets::forIndex(c.index).name, c.name) << c.index;
        EXPECT_EQ(BackgroundPresets::forIndex(c.index).angle, c.angle) << c.index;
    }
    EXPECT_EQ(all[17].stops, QStringList({"#0F2027", "#203A43", "#2C5364"}));
    EXPECT_EQ(all[BackgroundPresets::ocean].stops, QStringList({"#2193B0", "#6DD5ED"}));
}

TEST(BackgroundStyle, DrawnSizesStayInTheInspectorRanges) {
    BackgroundStyle style;
    EXPECT_EQ(style.drawnPadding(), 64);
    // Each field is now outside its range and lands on the nearest limit: 240 for padding, 0 for
    // the inset, 48 for the radius and 1 for the shadow.
    style.padding = 1e300;
    style.inset = -4;
    style.cornerRadius = 500;
    style.shadow = 9;
    EXPECT_EQ(style.drawnPadding(), 240);
    EXPECT_EQ(style.drawnInset(), 0);
    EXPECT_EQ(style.drawnCornerRadius(), 48);
    EXPECT_EQ(style.drawnShadow(), 1);
    // NaN compares false with both limits, so an ordinary clamp would let it through. Padding
    // takes its default of 64 instead.
    style.padding = qQNaN();
    EXPECT_EQ(style.drawnPadding(), 64);
}

// Defaults in a settings file of the test's own.
class SavedDefault : public ::testing::Test {
protected:
    QString file() const { return dir.filePath("Vistrel.conf"); }

    // Must be declared before `defaults`, whose initialiser calls file() and so needs the
    // directory. Members are destroyed in reverse, so the settings object goes before its
    // directory is removed.
    QTemporaryDir dir;
    std::unique_ptr<Defaults> defaults = std::make_unique<Defaults>(file());
};

TEST_F(SavedDefault, FallsBackToTheBuiltInStyle) {
    auto& d = *defaults;
    EXPECT_EQ(BackgroundStyle::savedDefault(d), BackgroundStyle());
    d.setString("backgroundDefaultStyle", "not a style");
    EXPECT_EQ(BackgroundStyle::savedDefault(d), BackgroundStyle());
    // Valid JSON with most keys missing is rejected as a whole: neither the wallpaper fill nor the
    // padding of 10 is merged into the result.
    d.setData("backgroundDefaultStyle", R"({"fill":{"wallpaper":{}},"padding":10})");
    EXPECT_EQ(BackgroundStyle::savedDefault(d), BackgroundStyle());
    d.setData("backgroundDefaultStyle", QByteArray());
    EXPECT_EQ(BackgroundStyle::savedDefault(d), BackgroundStyle());

    // Spelled out value by value, because comparing with BackgroundStyle() alone would still pass
    // if the built-in defaults changed.
    const BackgroundStyle fallback = BackgroundStyle::savedDefault(d);
    EXPECT_EQ(fallback.fill, Fill::preset(0));
    EXPECT_EQ(fallback.padding, 64);
    EXPECT_EQ(fallback.inset, 0);
    EXPECT_EQ(fallback.cornerRadius, 12);
    EXPECT_EQ(fallback.shadow, 0.6);
    EXPECT_EQ(fallback.aspect, BackgroundStyle::Aspect::auto_);
    EXPECT_EQ(fallback.alignment, (BackgroundStyle::Alignment{1, 1}));
    EXPECT_FALSE(fallback.autoBalance);
    EXPECT_TRUE(fallback.clipContent);
}

TEST_F(SavedDefault, WrittenStyleReadsBackEqualAfterReload) {
    BackgroundStyle style;
    style.fill = Fill::color("#0A84FF");
    style.aspect = BackgroundStyle::Aspect::nineSixteen;
    style.cornerRadius = 30.5;
    BackgroundStyle::setSavedDefault(style, *defaults);
    // Writes the pending settings to the file, so that the second Defaults object reads the style
    // from disk and not from shared memory of the first.
    defaults->sync();
    const Defaults reread(file());
    EXPECT_EQ(BackgroundStyle::savedDefault(reread), style);
}
