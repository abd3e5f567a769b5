/*
 * Checks how a Studio project is read, changed, saved and turned into a key for its composition.
 * Reading is tolerant: a bad value or list element costs only itself and is reported, while text
 * that is not a JSON object throws. Setters are stricter and refuse numbers that are not finite,
 * so a project changed through them can be written as JSON. Saving puts the project beside its
 * video and backs up a file that did not read cleanly. Saved looks follow other rules, since one
 * bad key discards the whole look. Tests that touch files work in temporary folders.
 */
#include "studio/model/StudioSettings.h"

#include "core/Defaults.h"
#include "studio/model/StudioLook.h"
#include "util/DecodingError.h"
#include "util/NumberText.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <unistd.h>

namespace {

// A NaN is not equal even to itself, so results are compared with the untouched settings and never
// with this value.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
// Without a list the reports are dropped, and only an unreadable top level still shows, as an
// exception.
StudioSettings read(const QByteArray& json, QStringList* problems = nullptr) {
    return StudioSettings::fromJson(json, problems);
}

// A file that is missing or cannot be opened gives empty bytes, so comparing the result with real
// content fails instead of crashing.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failed ASSERT leaves only this helper, not the test that called it. It also requires the
    // function to return void.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Builds one clip edit as text with a fresh id and a fixed rate of 2. An unknown kind can be
// passed to get a bad element, and the clamping test swaps the rate in the finished text.
QByteArray clipEdit(const char* kind, double start, double end) {
    return QStringLiteral(R"({"id":"%1","kind":"%2","start":%3,"end":%4,"rate":2})")
        .arg(QUuid::createUuid().toString(QUuid::WithoutBraces), kind)
        .arg(start)
        .arg(end)
        .toUtf8();
}

// Defaults in a settings file of the test's own.
class StudioLookDefaults : public ::testing::Test {
protected:
    // The folder must be declared before the defaults, which take their path from it. Members are
    // destroyed in reverse order, so the defaults are gone before the folder is removed.
    QTemporaryDir dir;
    Defaults defaults{dir.filePath("Vistrel.conf")};
};

} // namespace

TEST(StudioSettings, EmptyObjectGivesTheDefaultsAndOtherTopLevelsFail) {
    QStringList problems;
    const StudioSettings s = read("{}", &problems);
    // An empty object is a valid project: absent keys are not problems, they just keep their
    // defaults.
    EXPECT_EQ(s, StudioSettings());
    EXPECT_TRUE(problems.isEmpty());
    EXPECT_EQ(s.format(), StudioFormat::landscape);
    EXPECT_EQ(s.resolution(), 1080);
    EXPECT_EQ(s.background().fill, BackgroundStyle::Fill::preset(17));
    EXPECT_EQ(s.background().padding, 56);
    EXPECT_EQ(s.background().cornerRadius, 14);
    EXPECT_EQ(s.background().shadow, 0.7);
    EXPECT_EQ(s.cameraSize(), 0.26);
    EXPECT_FALSE(s.trimEnd());
    // The cases are no text at all, three valid JSON values that are not objects, and an object
    // that breaks off. None of them offers keys to read one by one, so each must throw.
    for (const QByteArray& bad : {QByteArray(), QByteArray("[]"), QByteArray("12"),
                                  QByteArray("\"text\""), QByteArray("{\"format\":")})
        EXPECT_THROW(read(bad), DecodingError) << bad.constData();
}

// Each key is read on its own: a bad value keeps that field's default and is reported, the
// rest of the file is still taken.
TEST(StudioSettings, TolerantReadingKeyByKey) {
    // The flag clean says whether the list of problems must stay empty. A null counts as an absent
    // key and is clean. A wrong type, a fraction such as 720.5 for a whole number and a value
    // outside its range are all reported.
    const struct {
        QByteArray json;
        bool clean;
        std::function<bool(const StudioSettings&)> holds;
    } cases[] = {
        {R"({"format":"wide","resolution":720})", false,
         [](auto& s) { return s.format() == StudioFormat::landscape && s.resolution() == 720; }},
        {R"({"format":"Square"})", false,
         [](auto& s) { return s.format() == StudioFormat::landscape; }},
        {R"({"format":"square"})", true,
         [](auto& s) { return s.format() == StudioFormat::square; }},
        {R"({"resolution":"720"})", false, [](auto& s) { return s.resolution() == 1080; }},
        {R"({"resolution":null})", true, [](auto& s) { return s.resolution() == 1080; }},
        {R"({"resolution":720.5})", false, [](auto& s) { return s.resolution() == 1080; }},
        {R"({"resolution":900})", true, [](auto& s) { return s.resolution() == 900; }},
        {R"({"resolution":1e6,"defaultZoom":0,"smoothing":1e9})", false,
         [](auto& s) {
             // Numbers out of range are moved to the nearest limit instead of falling back to the
             // default: 1e6 becomes 4320, a zoom of 0 becomes 1 and a smoothing of 1e9 becomes 1.
             return s.resolution() == 4320 && s.defaultZoom() == 1 && s.smoothing() == 1;
         }},
        {R"({"cameraSize":"big","volume":-3,"musicVolume":2})", false,
         [](auto& s) { return s.cameraSize() == 0.26 && s.volume() == 0 && s.musicVolume() == 1; }},
        {R"({"cursorSize":0.1,"cameraSize":0.9,"motionBlur":7})", false,
         [](auto& s) {
             // Both ends are limited: a cursor size of 0.1 rises to 0.8, while a camera size of
             // 0.9 falls to 0.45 and a blur of 7 to 1.
             return s.cursorSize() == 0.8 && s.cameraSize() == 0.45 && s.motionBlur() == 1;
         }},
        {R"({"trimEnd":null})", true, [](auto& s) { return !s.trimEnd(); }},
        {R"({"trimEnd":"x"})", false, [](auto& s) { return !s.trimEnd(); }},
        {R"({"trimEnd":12.5})", true, [](auto& s) { return s.trimEnd() == 12.5; }},
        {R"({"musicPath":"/m/song.mp3","musicVolume":0.5})", true,
         [](auto& s) { return s.musicPath() == "/m/song.mp3" && s.musicVolume() == 0.5; }},
        {R"({"zoomEnabled":1,"hevc":true})", false,
         [](auto& s) { return s.zoomEnabled() && s.hevc(); }},
        {R"({"captionStyle":"Box","captionSize":"large","cameraCorner":"topLeft"})", false,
         [](auto& s) {
             // Names are case-sensitive, so "Box" is refused and the style keeps its default,
             // which is box as well. The two good keys beside it are still taken.
             return s.captionStyle() == CaptionStyle::box &&
                    s.captionSize() == CaptionSize::large &&
                    s.cameraCorner() == CameraCorner::topLeft;
         }},
        {R"({"segments":{},"unknownKey":[1,2]})", false,
         [](auto& s) { return s.segments().isEmpty(); }},
        // A background missing one of its nine keys is no background: the project's own.
        {R"({"background":{"fill":{"color":{"_0":"#FF0000"}},"padding":10,"inset":0,)"
         R"("cornerRadius":3,"shadow":0.1,"aspect":"auto","alignment":{"column":1,"row":1},)"
         R"("autoBalance":false}})",
         false, [](auto& s) { return s.background() == StudioSettings().background(); }},
        {R"({"background":{"fill":{"color":{"_0":"#FF0000"}},"padding":900,"inset":0,)"
         R"("cornerRadius":-2,"shadow":3,"aspect":"square","alignment":{"column":0,"row":2},)"
         R"("autoBalance":true,"clipContent":false}})",
         false,
         [](auto& s) {
             // With its required keys present, a background is taken and its numbers are limited
             // one by one: padding 900 becomes 200, radius -2 becomes 0 and shadow 3 becomes 1.
             const BackgroundStyle& b = s.background();
             return b.fill == BackgroundStyle::Fill::color("#FF0000") && b.padding == 200 &&
                    b.cornerRadius == 0 && b.shadow == 1 &&
                    b.aspect == BackgroundStyle::Aspect::square && !b.clipContent;
         }},
    };
    for (const auto& c : cases) {
        // Each case gets a new list, so a report from one cannot count for the next.
        QStringList problems;
        const StudioSettings s = read(c.json, &problems);
        EXPECT_TRUE(c.holds(s)) << c.json.constData();
        EXPECT_EQ(problems.isEmpty(), c.clean)
            << c.json.constData() << " " << problems.join("; ").toStdString();
    }
}

// One bad element no longer empties its list: only that element is dropped, and reported.
TEST(StudioSettings, ListsDropOnlyTheirBadElements) {
    // There is one bad element in each list: an edit of unknown kind between two good ones, a
    // segment without an id and a caption whose id is no UUID. That makes the three problems
    // counted below.
    const QByteArray json = "{\"clipEdits\":[" + clipEdit("cut", 1, 2) + "," +
                            clipEdit("trim", 3, 4) + "," + clipEdit("speed", 5, 7) +
                            R"(],"segments":[{"start":0,"end":1,"scale":2,"follow":true,)"
                            R"("focusX":0.5,"focusY":0.5}],"resolution":720,)"
                            R"("captions":[{"id":"not-an-id","start":0,"end":1,"text":"a"}]})";
    QStringList problems;
    const StudioSettings s = read(json, &problems);
    ASSERT_EQ(s.clipEdits().size(), 2);
    EXPECT_EQ(s.clipEdits()[0].kind, ClipEdit::Kind::cut);
    // The speed edit was third in the text and moves up to index 1 once the bad one is dropped.
    EXPECT_EQ(s.clipEdits()[1].kind, ClipEdit::Kind::speed);
    EXPECT_EQ(s.clipEdits()[1].start, 5);
    EXPECT_TRUE(s.segments().isEmpty());
    EXPECT_TRUE(s.captions().isEmpty());
    EXPECT_EQ(s.resolution(), 720);
    EXPECT_EQ(problems.size(), 3) << problems.join("\n").toStdString();
    // The report names the element's position in the file, where index 1 is the trim, and not its
    // position in the resulting list.
    EXPECT_TRUE(problems.join(' ').contains("clipEdits[1]"));
}

TEST(StudioSettings, RecordNumbersAreClampedIntoTheirRanges) {
    // Four numbers are tried: a scale of 40 and the rates 0.01, 1.25 and 0. The rates are swapped
    // in as text because clipEdit always writes 2.
    const QByteArray json =
        R"({"segments":[{"id":"0F0E0D0C-0B0A-4908-8706-050403020100","start":0,"end":1,)"
        R"("scale":40,"follow":true,"focusX":0.5,"focusY":0.5}],"clipEdits":[)" +
        clipEdit("speed", 1, 2).replace("\"rate\":2", "\"rate\":0.01") + "," +
        clipEdit("speed", 3, 4).replace("\"rate\":2", "\"rate\":1.25") + "," +
        clipEdit("speed", 5, 6).replace("\"rate\":2", "\"rate\":0") + "]}";
    QStringList problems;
    const StudioSettings s = read(json, &problems);
    ASSERT_EQ(s.segments().size(), 1);
    EXPECT_EQ(s.segments()[0].scale, 8);
    ASSERT_EQ(s.clipEdits().size(), 3);
    // A small positive rate rises to the lower limit of 0.1, but 0 does not follow that rule and
    // becomes 1.
    EXPECT_EQ(s.clipEdits()[0].rate, 0.1);
    EXPECT_EQ(s.clipEdits()[1].rate, 1.25);
    EXPECT_EQ(s.clipEdits()[2].rate, 1); // what the timeline plays a rate of 0 at
    // The scale and the rates 0.01 and 0 are reported. The rate 1.25 is in range and adds nothing.
    EXPECT_EQ(problems.size(), 3);
}

TEST(StudioSettings, LegacyProjectKeepsEveryOtherDefault) {
    // An old project may know only a few keys. The ones it lacks, such as the clip edits and the
    // volume, must come out as in a new project.
    const StudioSettings s = read(R"({"format":"square","resolution":720,"motionBlur":0.2})");
    const QString line = QStringLiteral("legacy project: format=%1 resolution=%2 blur=%3 cuts=%4 "
                                        "volume=%5")
                             .arg(toString(s.format()))
                             .arg(s.resolution())
                             .arg(NumberText::shortest(s.motionBlur()))
                             .arg(s.clipEdits().size())
                             .arg(NumberText::shortest(s.volume()));
    // The shortest form keeps a decimal for whole numbers, so a volume of 1 reads 1.0.
    EXPECT_EQ(line, "legacy project: format=square resolution=720 blur=0.2 cuts=0 volume=1.0");
}

TEST(StudioSettings, SettersRefuseNumbersThatAreNotFinite) {
    StudioSettings s;
    // A setter returns false when it refuses a value, and the old one stays.
    EXPECT_FALSE(s.setCameraSize(notANumber));
    EXPECT_FALSE(s.setVolume(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(s.setTrimEnd(notANumber));
    BackgroundStyle style = s.background();
    style.shadow = notANumber;
    EXPECT_FALSE(s.setBackground(style));
    ZoomSegment bad;
    bad.focusX = notANumber;
    // One bad segment refuses the whole list, unlike reading, which drops just the bad element.
    EXPECT_FALSE(s.setSegments({ZoomSegment{}, bad}));
    // None of the refused calls may leave a trace, not even the valid first segment of the refused
    // list.
    EXPECT_EQ(s, StudioSettings());
    EXPECT_TRUE(s.isFinite());

    EXPECT_TRUE(s.setCameraSize(0.3));
    // No trim end is a valid state, so an empty optional is accepted where a NaN was not.
    EXPECT_TRUE(s.setTrimEnd(std::nullopt));
    EXPECT_TRUE(s.setSegments({ZoomSegment{}}));
    EXPECT_EQ(s.cameraSize(), 0.3);
    EXPECT_EQ(s.segments().size(), 1);
}

TEST(StudioSettings, WritesCompactJsonThatReadsBackEqual) {
    // The result is optional because settings may fail to encode; the defaults always can, so it
    // is dereferenced directly.
    const QByteArray json = *StudioSettings().toJson();
    EXPECT_FALSE(json.contains('\n'));
    // This check works only because no default text contains a space. The music path used further
    // down does.
    EXPECT_FALSE(json.contains(' '));
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    // Unset optionals are left out rather than written as null. That gives 38 keys here and 40
    // below, where the trim end and the music path are set.
    EXPECT_EQ(object.size(), 38);
    EXPECT_FALSE(object.contains("trimEnd"));
    EXPECT_FALSE(object.contains("musicPath"));
    // QJsonObject keeps its keys sorted, so the order of the text is fixed and can be compared.
    EXPECT_TRUE(json.contains(R"("background":{"alignment":{"column":1,"row":1},)"
                              R"("aspect":"auto","autoBalance":false,"clipContent":true,)"
                              R"("cornerRadius":14,"fill":{"preset":{"_0":17}},)"));
    EXPECT_EQ(read(json), StudioSettings());

    // The full project fills every list and both optionals, with accented letters, a space, a line
    // break and fractions, so that losses in writing or reading show up.
    StudioSettings full;
    full.setFormat(StudioFormat::original);
    full.setTrimEnd(12.5);
    full.setMusicPath(QStringLiteral("/music/ünï côde.m4a"));
    ZoomSegment loupe;
    loupe.loupe = true;
    loupe.start = 1.25;
    full.setSegments({loupe, ZoomSegment{}});
    full.setClipEdits({ClipEdit{QUuid::createUuid(), ClipEdit::Kind::speed, 1, 2.5, 3}});
    full.setEffects({EffectSpan{QUuid::createUuid(), EffectSpan::Kind::hideCursor, 1, 2, 0.1, 0.2,
                                0.3, 0.4, 0.6}});
    full.setCaptions({CaptionCue{QUuid::createUuid(), 0.5, 1.5, "two\nlines"}});
    full.setTranscript({Captions::Word{"Hi.", 0.5, 0.8}});
    full.setCameraSpans({CameraSpan{QUuid::createUuid(), 2, 3, CameraLayout::side}});
    full.setCameraShape(StudioCameraShape::rounded);
    QStringList problems;
    const QByteArray fullJson = *full.toJson();
    EXPECT_EQ(QJsonDocument::fromJson(fullJson).object().size(), 40);
    EXPECT_EQ(read(fullJson, &problems), full);
    EXPECT_TRUE(problems.isEmpty()) << problems.join("; ").toStdString();
    // This guards the comparison itself: if the equality left out the changed fields, the check
    // above would pass without proving anything.
    EXPECT_NE(read(fullJson), StudioSettings());
}

TEST(StudioSettings, SavesBesideTheVideoReplacingOnlyTheLastExtension) {
    QTemporaryDir dir;
    // Only the part after the last dot is replaced, so "Rec.final.mp4" keeps its "final". A name
    // without a dot just gets the ending added.
    const struct {
        const char* video;
        const char* project;
    } names[] = {{"Rec.final.mp4", "Rec.final.studio.json"},
                 {"Rec.mov", "Rec.studio.json"},
                 {"Rec", "Rec.studio.json"}};
    for (const auto& n : names) {
        const QString video = dir.filePath(n.video);
        EXPECT_EQ(StudioSettings::fileFor(video), dir.filePath(n.project));
        // An empty result means success; otherwise save returns the error text.
        EXPECT_FALSE(StudioSettings().save(video)) << n.video;
        const QString project = dir.filePath(n.project);
        EXPECT_EQ(fileBytes(project), *StudioSettings().toJson());
        // In Qt's permission flags 0x0070 covers the group and 0x0007 everyone else, so the mask
        // of 0x0077 must come out empty.
        EXPECT_EQ(QFile::permissions(project) & 0x0077, 0) << "readable by the user only";
        const StudioSettings::Loaded loaded = StudioSettings::load(video);
        EXPECT_TRUE(loaded.found);
        EXPECT_TRUE(loaded.problems.isEmpty());
        EXPECT_EQ(loaded.settings, StudioSettings());
        // "Rec.mov" and "Rec" share one project file, so it is removed to let each round start
        // without one.
        QFile::remove(project);
    }
    // Nothing unclean was ever overwritten, so there must be no backup.
    EXPECT_FALSE(QFile::exists(dir.filePath("Rec.final.studio.json.bak")));
}

// The first save over a file that did not read as written keeps its bytes as a backup;
// later saves over the now clean file leave the backup alone.
TEST(StudioSettings, FirstSaveOverAnUncleanFileKeepsItsBytes) {
    QTemporaryDir dir;
    const QString video = dir.filePath("Rec.mp4");
    // The middle edit has an unknown kind. Saving the two that could be read would lose it for
    // good if the original bytes were not kept.
    const QByteArray original = "{\"clipEdits\":[" + clipEdit("cut", 1, 2) + "," +
                                clipEdit("trim", 3, 4) + "," + clipEdit("speed", 5, 7) + "]}";
    writeFile(StudioSettings::fileFor(video), original);

    StudioSettings::Loaded loaded = StudioSettings::load(video);
    EXPECT_TRUE(loaded.found);
    EXPECT_EQ(loaded.settings.clipEdits().size(), 2);
    EXPECT_EQ(loaded.problems.size(), 1);
    EXPECT_FALSE(loaded.settings.save(video));
    // The backup must equal the file byte for byte, including the edit that could not be read.
    EXPECT_EQ(fileBytes(StudioSettings::backupFileFor(video)), original);
    // The file now holds what was loaded, so it reads back equal and counts as clean.
    EXPECT_EQ(StudioSettings::load(video).settings, loaded.settings);

    loaded.settings.setVolume(0.5);
    EXPECT_FALSE(loaded.settings.save(video));
    // If this save made a backup as well, the cleaned version would replace the original bytes.
    EXPECT_EQ(fileBytes(StudioSettings::backupFileFor(video)), original);

    // Not a JSON object at all: a new project opens, and the bytes survive its first save.
    writeFile(StudioSettings::fileFor(video), "[1,2,3]");
    // Loading reports text that is not an object as a problem, whereas fromJson throws for it.
    loaded = StudioSettings::load(video);
    EXPECT_TRUE(loaded.found);
    EXPECT_EQ(loaded.settings, StudioSettings::newProject(*Defaults::inMemory()));
    EXPECT_FALSE(loaded.problems.isEmpty());
    EXPECT_FALSE(loaded.settings.save(video));
    // The backup from before is replaced, so it holds the last unclean file and not the first.
    EXPECT_EQ(fileBytes(StudioSettings::backupFileFor(video)), "[1,2,3]");

    // A video without a project file is the normal first visit: nothing is found, and nothing is
    // reported either.
    const StudioSettings::Loaded none = StudioSettings::load(dir.filePath("Other.mp4"));
    EXPECT_FALSE(none.found);
    EXPECT_TRUE(none.problems.isEmpty());
}

TEST(StudioSettings, FailedSaveReportsAndLeavesTheFileAlone) {
    QTemporaryDir dir;
    const QString video = dir.filePath("Rec.mp4");
    StudioSettings saved;
    saved.setVolume(0.4);
    ASSERT_FALSE(saved.save(video));
    // These bytes are the reference for the end of the test, where a failed save must not have
    // changed them.
    const QByteArray before = fileBytes(StudioSettings::fileFor(video));

    // A refused NaN never reaches the document, so the save writes the last good value.
    StudioSettings edited = saved;
    EXPECT_FALSE(edited.setCameraSize(notANumber));
    EXPECT_EQ(edited, saved);

    // A folder that does not exist: the error comes back.
    const auto missing = edited.save(dir.filePath("gone/Rec.mp4"));
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->isEmpty());

    // A folder that cannot take the temporary file: the error comes back and the old file
    // stays. (The superuser writes anyway, so this half needs an ordinary user.)
    if (::geteuid() == 0)
        return;
    // Without write permission on the folder no new file can be created in it, although the
    // project file itself could still be read.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The new volume differs from the saved one, so a save that got through would change the
    // bytes.
    edited.setVolume(0.9);
    const auto error = edited.save(video);
    // Permissions come back before any ASSERT can leave the test; otherwise the temporary folder
    // could not delete its contents.
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->isEmpty());
    EXPECT_EQ(fileBytes(StudioSettings::fileFor(video)), before);
}

TEST(StudioSettings, CompositionKeyChangesOnlyWithTheComposition) {
    const StudioSettings defaults;
    // The parts are trim start, trim end with -1.0 for none, clip edits, volume, music path, music
    // volume and the two sound switches. Empty parts keep their separators.
    EXPECT_EQ(defaults.compositionKey(), "0.0|-1.0||1.0||0.25|false|false");
    StudioSettings cut;
    cut.setClipEdits({ClipEdit{QUuid::createUuid(), ClipEdit::Kind::cut, 1.5, 3, 1}});
    // An edit is written as kind, start, end and rate. Its id is left out, so edits that play the
    // same give the same key.
    EXPECT_EQ(cut.compositionKey(), "0.0|-1.0|cut1.5-3.0x1.0|1.0||0.25|false|false");
    StudioSettings both = cut;
    both.setClipEdits(
        {cut.clipEdits()[0], ClipEdit{QUuid::createUuid(), ClipEdit::Kind::speed, 4, 5.25, 2}});
    both.setTrimStart(0.00001);
    both.setTrimEnd(9);
    both.setMusicPath(QStringLiteral("/a|b.mp3"));
    // The path goes in unescaped, even with a separator in it, so the key is good for comparing
    // but cannot be split back into parts. Very small numbers appear in exponent form, as 1e-05
    // does.
    EXPECT_EQ(both.compositionKey(),
              "1e-05|9.0|cut1.5-3.0x1.0,speed4.0-5.25x2.0|1.0|/a|b.mp3|0.25|false|false");

    // These changes affect only how the picture is drawn, so a composition that is already built
    // can stay.
    const std::function<void(StudioSettings&)> lookOnly[] = {
        [](auto& s) { s.setDefaultZoom(2.5); },
        [](auto& s) { s.setCursorStyle(StudioCursorStyle::dot); },
        [](auto& s) { s.setSegments({ZoomSegment{}}); },
        [](auto& s) { s.setFormat(StudioFormat::vertical); },
        [](auto& s) { s.setEffects({EffectSpan{}}); },
    };
    for (const auto& change : lookOnly) {
        StudioSettings s;
        change(s);
        // The change must really have altered the settings, or an equal key would prove nothing.
        EXPECT_NE(s, defaults);
        EXPECT_EQ(s.compositionKey(), defaults.compositionKey());
    }
    // Each of these alters what is played, in time or in sound, so each one alone must give a new
    // key.
    const std::function<void(StudioSettings&)> composition[] = {
        [](auto& s) { s.setClipEdits({ClipEdit{}}); }, [](auto& s) { s.setVolume(0.5); },
        [](auto& s) { s.setCleanVoice(true); },        [](auto& s) { s.setClickSound(true); },
        [](auto& s) { s.setMusicVolume(0.3); },
    };
    for (const auto& change : composition) {
        StudioSettings s;
        change(s);
        EXPECT_NE(s.compositionKey(), defaults.compositionKey());
    }
}

TEST(StudioSettings, CanvasSizes) {
    using StudioFormats::canvasSize;
    // The resolution is the length of the shorter side: landscape at 900 is 900 × 16 / 9 = 1600
    // wide. The original format follows the source, so 2880 × 1800 at 1080 gives 1080 × 1.6 =
    // 1728. For 1001 × 1000 the width of 1081.08 becomes the even number 1082.
    const struct {
        StudioFormat format;
        QSizeF source;
        qint64 resolution;
        QSizeF canvas;
    } cases[] = {
        {StudioFormat::landscape, {100, 100}, 720, {1280, 720}},
        {StudioFormat::landscape, {100, 100}, 1080, {1920, 1080}},
        {StudioFormat::landscape, {100, 100}, 1440, {2560, 1440}},
        {StudioFormat::landscape, {100, 100}, 2160, {3840, 2160}},
        {StudioFormat::vertical, {100, 100}, 1080, {1080, 1920}},
        {StudioFormat::landscape, {100, 100}, 900, {1600, 900}},
        {StudioFormat::landscape, {100, 100}, 145, {258, 145}}, // 257.78: not forced even
        {StudioFormat::square, {2880, 1800}, 1080, {1080, 1080}},
        {StudioFormat::original, {2880, 1800}, 1080, {1728, 1080}},
        {StudioFormat::original, {1001, 1000}, 1080, {1082, 1080}},
        {StudioFormat::original, {1000, 3000}, 720, {720, 2160}},
        {StudioFormat::original, {0, 0}, 1080, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(canvasSize(c.format, c.source, c.resolution), c.canvas)
            << toString(c.format).toStdString() << " " << c.resolution;
}

TEST_F(StudioLookDefaults, NewProjectTakesTheSavedLook) {
    // With no saved look, a new project is simply the default one.
    EXPECT_EQ(StudioSettings::newProject(defaults), StudioSettings());

    StudioSettings styled;
    styled.setFormat(StudioFormat::square);
    styled.setResolution(720);
    styled.setCursorSize(2.2);
    styled.setCaptionPosition(CaptionPosition::top);
    styled.setCameraSize(0.4);
    styled.setCameraCorner(CameraCorner::topLeft);
    styled.setVolume(0.3); // not part of the look
    // A look takes only part of the settings along. The volume set above is left behind, so the
    // new project has 1 and not 0.3.
    ASSERT_TRUE(StudioLook(styled).saveAsDefault(defaults));
    const StudioSettings made = StudioSettings::newProject(defaults);
    EXPECT_EQ(made.format(), StudioFormat::square);
    EXPECT_EQ(made.resolution(), 720);
    EXPECT_EQ(made.cursorSize(), 2.2);
    EXPECT_EQ(made.captionPosition(), CaptionPosition::top);
    EXPECT_EQ(made.cameraSize(), 0.4);
    EXPECT_EQ(made.cameraCorner(), CameraCorner::topLeft);
    EXPECT_EQ(made.volume(), 1);
    // Compared as looks the two are equal, although the projects differ in volume.
    EXPECT_EQ(StudioLook(made), StudioLook(styled));
}

TEST_F(StudioLookDefaults, LooksReadStrictly) {
    auto& d = defaults;
    const QByteArray full = *StudioLook(StudioSettings()).toJson();
    // The four camera keys may be absent, and their defaults then apply. The look is otherwise
    // complete.
    QJsonObject withoutCamera = QJsonDocument::fromJson(full).object();
    for (const char* key : {"cameraLayout", "cameraCorner", "cameraSize", "cameraShape"})
        withoutCamera.remove(key);
    // The format differs from the default, so the checks can tell a look that was taken from one
    // that was ignored.
    withoutCamera["format"] = "vertical";
    d.setData("studioDefaultLook", QJsonDocument(withoutCamera).toJson());
    StudioSettings made = StudioSettings::newProject(d);
    EXPECT_EQ(made.format(), StudioFormat::vertical);
    EXPECT_EQ(made.cameraLayout(), CameraLayout::overlay);
    EXPECT_EQ(made.cameraCorner(), CameraCorner::bottomRight);
    EXPECT_EQ(made.cameraSize(), 0.26);
    EXPECT_EQ(made.cameraShape(), StudioCameraShape::circle);

    // Outside the camera keys nothing may be missing, and a camera key that is present must be
    // valid: "pip" is not a layout.
    QJsonObject noHevc = withoutCamera;
    noHevc.remove("hevc");
    QJsonObject badCamera = withoutCamera;
    badCamera["cameraLayout"] = "pip";
    QJsonObject outOfRange = withoutCamera;
    outOfRange["resolution"] = 100000;
    outOfRange["cameraSize"] = 0.01;
    for (const QByteArray& ignored :
         {QJsonDocument(noHevc).toJson(), QJsonDocument(badCamera).toJson(), QByteArray(),
          QByteArray("[]")}) {
        d.setData("studioDefaultLook", ignored);
        // The first two looks still say vertical, so a look taken in part would show up here as a
        // difference.
        EXPECT_EQ(StudioSettings::newProject(d), StudioSettings()) << ignored.constData();
    }
    d.setData("studioDefaultLook", QJsonDocument(outOfRange).toJson());
    made = StudioSettings::newProject(d);
    // Numbers out of range do not discard a look. They are limited as in a project: 100000 becomes
    // 4320 and 0.01 becomes 0.15.
    EXPECT_EQ(made.resolution(), 4320);
    EXPECT_EQ(made.cameraSize(), 0.15);

    // A look that cannot be encoded stores nothing and keeps the earlier one.
    StudioLook broken{StudioSettings()};
    // The fields of a look can be set directly, without the setters that refuse a NaN. JSON has no
    // form for that value, so encoding is where it fails.
    broken.smoothing = notANumber;
    EXPECT_FALSE(broken.saveAsDefault(d));
    EXPECT_EQ(d.data("studioDefaultLook"), QJsonDocument(outOfRange).toJson());
}
