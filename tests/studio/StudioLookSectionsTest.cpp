/*
 * Drives the inspector's Background, Cursor and Camera sections through simulated mouse input and
 * checks what reaches the model's settings. open() builds a model on a made-up recording and then
 * an inspector that refers to it, so a test that opens twice has to drop the old inspector first.
 * Control then runs from a widget to the model, which announces a changed setting at once and
 * reports redraws or movie rebuilds through a callback into `rebuilds`, partly after a save delay.
 * Edits made straight on the model check the opposite path, from settings back to the widgets.
 * Background pictures load asynchronously, so those tests let the event loop run until the cache
 * has answered.
 */
#include "StudioModelFixture.h"

#include "background/BackgroundImageCache.h"
#include "background/BackgroundSwatch.h"
#include "background/ColorWell.h"
#include "background/LabeledSlider.h"
#include "design/DS.h"
#include "design/controls/AccentSwitchStyle.h"
#include "design/controls/PillSegmented.h"
#include "studio/window/CameraCornerButton.h"
#include "studio/window/StudioBackgroundSection.h"
#include "studio/window/StudioCameraSection.h"
#include "studio/window/StudioCursorSection.h"
#include "studio/window/StudioInspector.h"

#include <QApplication>
#include <QColorDialog>
#include <QDateTime>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QThread>
#include <QTimer>
#include <atomic>

#include <sys/stat.h>

namespace {

using Fill = BackgroundStyle::Fill;

// Clicks the middle of a widget, as the user would.
void click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Clicks a switch on its track (its label does not react).
void flip(AccentSwitchStyle* toggle) {
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->trackRect().center().toPoint());
}

// Clicks the segment at a zero-based index, so 1 is "Dot" in the cursor style picker. The click
// passes through normal event handling, which means a disabled picker ignores it.
void choose(PillSegmented* picker, int index) {
    QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(index).center().toPoint());
}

// Moves a slider row to the end of its track as a drag would.
void slideToEnd(LabeledSlider* row, bool maximum) {
    QSlider* slider = row->slider();
    // setValue works on a disabled slider too, and it signals only when the value really changes.
    // A test that a slider is inert therefore has to send a mouse click instead.
    slider->setValue(maximum ? slider->maximum() : slider->minimum());
}

// Overwrites a file already at that path, and returns the path so that a call can stand in an
// initialiser. The check is an EXPECT because ASSERT needs a function that returns void.
QString writePicture(const QString& path, QSize size, QColor color, const char* format = "PNG") {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    EXPECT_TRUE(image.save(path, format));
    return path;
}

// Gives a file a modification time `seconds` away from now.
void touch(const QString& path, int seconds) {
    QFile file(path);
    // ReadWrite opens the file without emptying it, so the picture survives, and setFileTime needs
    // an open file. A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(seconds),
                                 QFileDevice::FileModificationTime));
}

// The middle pixel of the own image's 68 × 52 picture (black while there is none).
QRgb centre(const QImage& picture) {
    // Answering black for a null image avoids reading a pixel that does not exist, and lets a wait
    // loop compare against red, green or blue before the picture has arrived.
    return picture.isNull() ? qRgb(0, 0, 0) : picture.pixel(34, 26);
}

// Compares colour channels with a tolerance, so that scaling and JPEG loss do not fail a test:
// against 20, a value of 27 passes and 28 does not. Alpha is ignored.
bool near(QRgb a, QColor b) {
    return std::abs(qRed(a) - b.red()) < 8 && std::abs(qGreen(a) - b.green()) < 8 &&
           std::abs(qBlue(a) - b.blue()) < 8;
}

// Counts the reads of the background picture cache and the ones made on the GUI thread.
struct CountingLoader {
    // The counters are atomic because loads may run on another thread, and shared so that the
    // loader's copies keep them alive independently of this object.
    std::shared_ptr<std::atomic<int>> reads = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> onGui = std::make_shared<std::atomic<int>>(0);
    BackgroundImageCache& cache;

    explicit CountingLoader(BackgroundImageCache& cache)
        : cache(cache) {
        // Captures the two pointers by value rather than `this`, so a load still running when the
        // test ends does not touch a destroyed CountingLoader.
        cache.setLoader([reads = reads, onGui = onGui](const QString& path) {
            ++*reads;
            if (QThread::currentThread() == qApp->thread())
                ++*onGui;
            // Passes on to the real load, so the picture still appears and only the counting is
            // added.
            return BackgroundImageCache::load(path);
        });
    }
    // Takes the counting loader out again by setting an empty one. The cache is held by reference
    // and must outlive this object.
    ~CountingLoader() { cache.setLoader({}); }
};

} // namespace

// Adds an inspector and shortcuts to its sections to the model fixture, whose `model`, `own`,
// `chooser` and `rebuilds` the tests share.
class StudioLookSectionsTest : public StudioModelTest {
protected:
    // Being a member of the derived class, it is destroyed before the members of the base fixture,
    // and so before the model it refers to.
    std::unique_ptr<StudioInspector> inspector;

    // A model on a recording with or without a camera, its callbacks recorded as make() does.
    StudioModel& open(const StudioSettings& settings = {}, bool camera = false,
                      std::shared_ptr<const CursorTrack> track = std::make_shared<CursorTrack>()) {
        StudioModel::Recording recording;
        recording.source = source();
        recording.duration = 10;
        recording.sourceSize = QSizeF(320, 180);
        // Null means a recording without a cursor track. The default argument is an empty track,
        // which is a different case: the cursor section then stays usable.
        recording.track = std::move(track);
        recording.hasCamera = camera;
        // This assignment destroys the previous model. An inspector left over from an earlier
        // open() would then refer to a dead object, which is why tests call inspector.reset()
        // before opening again.
        model = std::make_unique<StudioModel>(recording, settings, media, chooser, *own.defaults,
                                              own.pictures, own.windows);
        // Set before the inspector exists, so rebuilds caused while it is being built are recorded
        // too. True in the list means that the movie is rebuilt, false only the preview.
        model->setOnRebuild([this](bool movie) { rebuilds.push_back(movie); });
        inspector = std::make_unique<StudioInspector>(*model, StudioActions{});
        inspector->resize(300, 900);
        // The inspector is sized and shown so that its layout is applied; the tests that compare
        // widget positions or click at computed points depend on that.
        inspector->show();
        return *model;
    }

    // Finds a section's content by its title and type. The result is null when the inspector has
    // no such section or the frame holds no child of that type.
    template <typename Section> Section* content(const QString& title) {
        QWidget* frame = inspector->section(title);
        return frame ? frame->findChild<Section*>() : nullptr;
    }
    StudioBackgroundSection* background() { return content<StudioBackgroundSection>("Background"); }
    StudioCursorSection* cursor() { return content<StudioCursorSection>("Cursor"); }
    StudioCameraSection* camera() { return content<StudioCameraSection>("Camera"); }

    // The swatches that carry the ring: "preset i", "wallpaper", "image", "color".
    QStringList ringed() {
        // Collects all ringed swatches instead of stopping at the first, so comparing with a
        // one-entry list also proves that no second swatch is ringed. The order is fixed: presets,
        // wallpaper, image, colour.
        StudioBackgroundSection* s = background();
        QStringList on;
        for (int i = 0; i < s->presetSwatches().size(); ++i)
            if (s->presetSwatches()[i]->isSelected())
                on << QStringLiteral("preset %1").arg(i);
        if (s->wallpaperSwatch()->isSelected())
            on << "wallpaper";
        if (s->imageSwatch()->isSelected())
            on << "image";
        if (s->colorRinged())
            on << "color";
        return on;
    }

    void setFill(const Fill& fill) {
        // Edits a copy of the current style, so shadow, padding and corners keep their values. No
        // swatch is involved, which lets tests see the section follow a change from outside.
        edit([&](StudioSettings& s) {
            BackgroundStyle style = s.background();
            style.fill = fill;
            s.setBackground(style);
        });
    }

    // The own-image swatch's picture once the cache has answered (null: the folder tile).
    QImage pictureAfterLoad() {
        (void)QTest::qWaitFor([this] { return !background()->imagePicture().isNull(); }, 5000);
        // The outcome of the wait is dropped on purpose: for a file that cannot be loaded it runs
        // the full five seconds and a null image comes back. Callers check for null themselves.
        return background()->imagePicture();
    }
};

// --- Background

TEST_F(StudioLookSectionsTest, TheRingMarksTheCurrentFill) {
    open();
    StudioBackgroundSection* s = background();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->presetSwatches().size(), 20);
    EXPECT_EQ(ringed(), QStringList{"preset 17"});

    // Preset indexes run from 0 to 19, so preset 25 rings nothing. A colour fill rings the well by
    // its kind alone, even when its text is not a valid colour.
    const struct {
        Fill fill;
        QStringList ringed;
    } cases[] = {
        {Fill::transparent(), {}},           {Fill::preset(0), {"preset 0"}},
        {Fill::preset(19), {"preset 19"}},   {Fill::preset(25), {}},
        {Fill::wallpaper(), {"wallpaper"}},  {Fill::image(dir.filePath("gone.png")), {"image"}},
        {Fill::color("#FF3B30"), {"color"}}, {Fill::color("not a colour"), {"color"}},
    };
    for (const auto& c : cases) {
        setFill(c.fill);
        EXPECT_EQ(ringed(), c.ringed) << c.fill.text.toStdString() << int(c.fill.kind);
    }
    // The well shows the colour of a colour fill, and 1E2230 for anything else.
    setFill(Fill::color("#FF3B30"));
    EXPECT_EQ(s->colorWell()->color(), QColor(0xFF, 0x3B, 0x30));
    setFill(Fill::color("not a colour"));
    EXPECT_EQ(s->colorWell()->color(), QColor(0x1E, 0x22, 0x30));
    setFill(Fill::preset(3));
    EXPECT_EQ(s->colorWell()->color(), QColor(0x1E, 0x22, 0x30));
}

TEST_F(StudioLookSectionsTest, SwatchesAre34By26TilesSevenPointsApartInRowsOfSix) {
    open();
    StudioBackgroundSection* s = background();
    const QList<BackgroundSwatch*>& presets = s->presetSwatches();
    EXPECT_EQ(presets[0]->tile().width, 34);
    EXPECT_EQ(presets[0]->tile().height, 26);
    // Neighbouring tiles start 41 pixels apart, and rows 33. Index 6 is the first tile of the
    // second row, so it shares its x with index 0.
    EXPECT_EQ(presets[1]->x() - presets[0]->x(), 34 + 7);
    EXPECT_EQ(presets[6]->y() - presets[0]->y(), 26 + 7);
    EXPECT_EQ(presets[6]->x(), presets[0]->x());
    // Fourth row: presets 18 and 19, wallpaper, own image, colour.
    EXPECT_EQ(s->wallpaperSwatch()->y(), presets[18]->y());
    // Presets 18 and 19 take the first two columns of the last row. The wallpaper therefore lines
    // up with column 2, the own image with column 3 and the colour well with column 4.
    EXPECT_EQ(s->wallpaperSwatch()->x(), presets[2]->x());
    EXPECT_EQ(s->imageSwatch()->x(), presets[3]->x());
    EXPECT_EQ(s->colorWell()->size(), QSize(34, 26));
    // A swatch widget reaches beyond its tile to leave room for the ring, while the colour well is
    // exactly as large as a tile. The well has to start `reach` further in on both axes to line up
    // with the tiles.
    const int reach = BackgroundSwatch::ringReach;
    EXPECT_EQ(s->colorWell()->mapTo(s, QPoint(0, 0)),
              QPoint(presets[4]->x() + reach, presets[18]->y() + reach));
    EXPECT_EQ(s->imageSwatch()->toolTip(), "Use your own image");
    EXPECT_EQ(s->colorWell()->toolTip(), "Solid color");
    // The annotation inspector keeps its larger tiles.
    BackgroundSwatch annotation({}, QString());
    EXPECT_EQ(annotation.size(), QSize(46, 38));
    EXPECT_EQ(ColorWell().size(), QSize(40, 32));
}

TEST_F(StudioLookSectionsTest, PressingThePresetAlreadyRingedSavesNothing) {
    open();
    // Created after open(), so signals from setting up are not counted.
    QSignalSpy changes(model.get(), &StudioModel::settingsChanged);
    click(background()->presetSwatches()[17]);
    // Waits past the save delay, so a save scheduled by mistake would have run before the checks
    // below.
    pump(StudioModel::kSaveDelayMs + 100);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(model->savePending());
    EXPECT_TRUE(rebuilds.empty());
    EXPECT_FALSE(QFile::exists(projectFile()));

    // Shows that the silence above came from the unchanged value: the same kind of click on
    // another preset does change the setting.
    click(background()->presetSwatches()[4]);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(model->settings().background().fill, Fill::preset(4));
    EXPECT_EQ(ringed(), QStringList{"preset 4"});
}

TEST_F(StudioLookSectionsTest, EveryWallpaperPressRedrawsThePreviewButTheSettingChangesOnce) {
    open();
    QSignalSpy changes(model.get(), &StudioModel::settingsChanged);
    click(background()->wallpaperSwatch());
    click(background()->wallpaperSwatch());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(model->settings().background().fill, Fill::wallpaper());
    // Two redraws from the presses and one from the delayed save; none builds the movie.
    EXPECT_TRUE(QTest::qWaitFor([this] { return rebuilds.size() >= 3; }, 5000));
    // Waits once more after the third redraw, so that a surplus fourth one would show up in the
    // exact comparison below.
    pump(StudioModel::kSaveDelayMs + 100);
    EXPECT_EQ(rebuilds, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(ringed(), QStringList{"wallpaper"});
}

TEST_F(StudioLookSectionsTest, TheOwnImageSwatchFollowsTheChosenFile) {
    // No file is ever written at this path, so the fill names a picture that cannot be loaded.
    const QString gone = dir.filePath("gone.png");
    StudioSettings settings;
    BackgroundStyle style = settings.background();
    style.fill = Fill::image(gone);
    settings.setBackground(style);
    open(settings);
    // A missing file: the folder tile, still ringed.
    EXPECT_TRUE(pictureAfterLoad().isNull());
    EXPECT_EQ(ringed(), QStringList{"image"});

    const QString red = writePicture(dir.filePath("red.png"), QSize(120, 40), Qt::red);
    const QString blue = writePicture(dir.filePath("blue.png"), QSize(40, 120), Qt::blue);
    // Each press of the swatch uses up one answer in this order; the empty one stands for a
    // cancelled panel.
    chooser.answers = {red, blue, std::nullopt};
    click(background()->imageSwatch());
    EXPECT_EQ(model->settings().background().fill, Fill::image(red));
    QImage picture = pictureAfterLoad();
    ASSERT_FALSE(picture.isNull());
    // Twice the 34 × 26 tile in both directions. The sources are a wide and a tall picture, so the
    // result keeps this size whatever the shape of the file.
    EXPECT_EQ(picture.size(), QSize(68, 52));
    EXPECT_TRUE(near(centre(picture), Qt::red));
    EXPECT_EQ(ringed(), QStringList{"image"});

    click(background()->imageSwatch());
    EXPECT_EQ(model->settings().background().fill, Fill::image(blue));
    // Waits for the colour and not just for a picture: red was there before the press, so
    // pictureAfterLoad() could return at once with the old one.
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return near(centre(background()->imagePicture()), Qt::blue); }, 5000));
    EXPECT_EQ(background()->imagePicture().size(), QSize(68, 52));
    EXPECT_EQ(ringed(), QStringList{"image"});

    // Cancelling the panel changes nothing.
    QSignalSpy changes(model.get(), &StudioModel::settingsChanged);
    click(background()->imageSwatch());
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(model->settings().background().fill, Fill::image(blue));
}

TEST_F(StudioLookSectionsTest, SlidersStoreTheirEndsAndShowWholeNumbers) {
    open();
    StudioBackgroundSection* s = background();
    // Pairs a slider with the style field it writes, its upper end and the text shown there.
    // Shadow is stored from 0 to 1 but shown as a percentage; the lower end is 0 for all three.
    const struct {
        LabeledSlider* row;
        double BackgroundStyle::*field;
        double end;
        QString shown;
    } cases[] = {
        {s->shadowSlider(), &BackgroundStyle::shadow, 1, "100%"},
        {s->paddingSlider(), &BackgroundStyle::padding, 200, "200"},
        {s->cornersSlider(), &BackgroundStyle::cornerRadius, 48, "48"},
    };
    for (const auto& c : cases) {
        slideToEnd(c.row, true);
        EXPECT_EQ(model->settings().background().*c.field, c.end);
        EXPECT_EQ(c.row->valueText(), c.shown);
        slideToEnd(c.row, false);
        EXPECT_EQ(model->settings().background().*c.field, 0);
    }
    // A value between whole numbers shows truncated; the project keeps it as it is.
    edit([](StudioSettings& st) {
        BackgroundStyle style = st.background();
        style.padding = 56.9;
        style.shadow = 0.256;
        st.setBackground(style);
    });
    // Rounding would give 57 and 26% here.
    EXPECT_EQ(s->paddingSlider()->valueText(), "56");
    EXPECT_EQ(s->shadowSlider()->valueText(), "25%");

    flip(s->deviceFrameSwitch());
    EXPECT_TRUE(model->settings().deviceFrame());
    EXPECT_EQ(s->deviceFrameSwitch()->toolTip(), "A phone-style bezel around the recording");
}

TEST_F(StudioLookSectionsTest, AColourPickedWithTransparencyIsStoredOpaque) {
    open();
    StudioBackgroundSection* s = background();
    // Starts as true so that the check after the click can pass only if the timer's code really
    // ran and found the option off.
    bool offeredAlpha = true;
    // The click below does not return until the colour dialog closes, so the dialog must be
    // answered from inside its own event loop. The timer is queued beforehand for that, and its
    // references stay valid because the test is still inside the click.
    QTimer::singleShot(0, [&] {
        auto* panel = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(panel);
        offeredAlpha = panel->testOption(QColorDialog::ShowAlphaChannel);
        EXPECT_EQ(panel->currentColor(), QColor(0x1E, 0x22, 0x30));
        panel->setCurrentColor(QColor(10, 20, 30, 128));
        panel->accept();
    });
    click(s->colorWell());
    EXPECT_FALSE(offeredAlpha);
    // The components 10, 20 and 30 are 0A, 14 and 1E in hexadecimal; the alpha of 128 leaves no
    // trace.
    EXPECT_EQ(model->settings().background().fill, Fill::color("#0A141E"));
    EXPECT_EQ(ringed(), QStringList{"color"});
    EXPECT_EQ(s->colorWell()->color(), QColor(10, 20, 30));

    // A colour with alpha handed over directly keeps only its components.
    s->pickColor(QColor(255, 0, 128, 0));
    // Even alpha 0 does not make the fill transparent: 255, 0 and 128 are kept as FF, 00 and 80.
    EXPECT_EQ(model->settings().background().fill, Fill::color("#FF0080"));
}

// --- The own image's thumbnail

TEST_F(StudioLookSectionsTest, ALargeBackgroundIsDecodedOnceOffTheGuiThread) {
    const QString photo =
        writePicture(dir.filePath("photo.jpg"), QSize(6000, 4000), QColor(20, 160, 90), "JPEG");
    // Installed before the inspector opens, so the count covers reads from the very start.
    CountingLoader loads(own.images);
    open();
    setFill(Fill::image(photo));
    BackgroundSwatch* swatch = background()->imageSwatch();
    // Imitates ten seconds of playback at 30 ticks a second. Each tick forces a paint while the
    // large file may still be loading, and processEvents lets the finished picture be delivered.
    for (int tick = 0; tick < 300; ++tick) {
        model->setCurrentTime(tick / 30.0);
        swatch->repaint();
        QCoreApplication::processEvents();
    }
    const QImage picture = pictureAfterLoad();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(68, 52));
    EXPECT_TRUE(near(picture.pixel(10, 10), QColor(20, 160, 90)));
    // Paints again now that the picture is there, to catch a second read caused by drawing a
    // picture already loaded.
    for (int tick = 0; tick < 30; ++tick)
        swatch->repaint();
    EXPECT_EQ(loads.reads->load(), 1);
    EXPECT_EQ(loads.onGui->load(), 0);
}

TEST_F(StudioLookSectionsTest, AFifoShowsTheFolderTileWithoutBlocking) {
    const QString fifo = dir.filePath("pipe.png");
    // Opening a pipe for reading blocks until something opens it for writing, and nothing here
    // does. A direct read while drawing would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    open();
    // Listens before the fill is set, so an early answer cannot be missed.
    QSignalSpy loaded(&own.images, &BackgroundImageCache::loaded);
    setFill(Fill::image(fifo));
    // Drawing asks the cache, which never opens the pipe on this thread.
    const QImage shown = background()->imageSwatch()->grab().toImage();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // The signal's first argument is the path. Answers for other files are skipped, so the
            // wait ends only when this pipe has been dealt with.
            for (const QList<QVariant>& args : loaded)
                if (args.at(0).toString() == fifo)
                    return true;
            return false;
        },
        5000));
    EXPECT_TRUE(background()->imagePicture().isNull());
    const int reach = BackgroundSwatch::ringReach;
    // The grabbed image counts device pixels, so the layout position is scaled. The sample lies 3
    // pixels inside the tile's left edge and halfway down its height of 26; at a ratio of 2 both
    // coordinates double.
    const qreal dpr = shown.devicePixelRatio();
    EXPECT_TRUE(
        near(shown.pixel(int((reach + 3) * dpr), int((reach + 13) * dpr)), DS::Graphite::g700));
    EXPECT_EQ(ringed(), QStringList{"image"});
}

TEST_F(StudioLookSectionsTest, AReplacedPictureShowsAfterTheNextLoad) {
    const QString path = writePicture(dir.filePath("look.png"), QSize(64, 48), Qt::red);
    // Dates the first version a minute back. The replacement has the same path and dimensions, so
    // without this its modification time could be too close to tell the two apart on a coarse file
    // system.
    touch(path, -60);
    open();
    setFill(Fill::image(path));
    ASSERT_TRUE(near(centre(pictureAfterLoad()), Qt::red));

    writePicture(path, QSize(64, 48), Qt::green);
    touch(path, 0);
    // The fill setting has not changed, so the test paints the swatch itself to make it ask for
    // the picture again.
    background()->imageSwatch()->repaint();
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return near(centre(background()->imagePicture()), Qt::green); }, 5000));
}

// --- Cursor

TEST_F(StudioLookSectionsTest, TheSystemCursorWarningNeedsATrackWithTheCursorAndDrawCursorOn) {
    // The full table: the warning shows only when there is a track, the track does not have the
    // cursor hidden, and "Draw cursor" is on. Without a track `cursorHidden` has no effect, so it
    // stays false there.
    const struct {
        bool track;
        bool cursorHidden;
        bool drawCursor;
        bool warned;
    } cases[] = {
        {true, false, true, true},  {true, false, false, false}, {true, true, true, false},
        {true, true, false, false}, {false, false, true, false}, {false, false, false, false},
    };
    for (const auto& c : cases) {
        std::shared_ptr<CursorTrack> track;
        if (c.track) {
            track = std::make_shared<CursorTrack>();
            track->cursorHidden = c.cursorHidden;
        }
        StudioSettings settings;
        settings.setDrawCursor(c.drawCursor);
        inspector.reset();
        open(settings, false, track);
        QLabel* warning = cursor()->warning();
        // isVisibleTo asks whether the label would show if the inspector did, so the result does
        // not depend on the window's own state on screen.
        EXPECT_EQ(warning->isVisibleTo(inspector.get()), c.warned)
            << c.track << c.cursorHidden << c.drawCursor;
        EXPECT_EQ(warning->text(), "This recording already shows the system cursor. Record with "
                                   "Studio on for a clean, smoothed cursor.");
    }
    // Switching "Draw cursor" off hides the warning at once, and on brings it back.
    inspector.reset();
    // The defaults are the warned case: an empty track whose cursor is not hidden, with "Draw
    // cursor" on.
    open();
    StudioCursorSection* s = cursor();
    ASSERT_TRUE(s->warning()->isVisibleTo(inspector.get()));
    flip(s->drawCursorSwitch());
    EXPECT_FALSE(model->settings().drawCursor());
    EXPECT_FALSE(s->warning()->isVisibleTo(inspector.get()));
    flip(s->drawCursorSwitch());
    EXPECT_TRUE(s->warning()->isVisibleTo(inspector.get()));
}

// The inspector dims and disables the whole section, its title included; this runs once the
// inspector column does so.
TEST_F(StudioLookSectionsTest, WithoutATrackTheCursorSectionIsDimmedAndInert) {
    // The null track has to be passed explicitly, since leaving it out would supply an empty one.
    open({}, false, nullptr);
    QWidget* frame = inspector->section("Cursor");
    ASSERT_TRUE(frame);
    auto* dim = qobject_cast<QGraphicsOpacityEffect*>(frame->graphicsEffect());
    ASSERT_TRUE(dim);
    EXPECT_DOUBLE_EQ(dim->opacity(), 0.5);
    StudioCursorSection* s = cursor();
    // The controls still show the project's values.
    EXPECT_TRUE(s->drawCursorSwitch()->isChecked());
    EXPECT_EQ(s->sizeSlider()->valueText(), "1.6×");
    QSignalSpy changes(model.get(), &StudioModel::settingsChanged);
    flip(s->drawCursorSwitch());
    flip(s->clickSoundSwitch());
    choose(s->stylePicker(), 1);
    // A real click in place of slideToEnd(), whose setValue would move the slider even while it is
    // disabled.
    QTest::mouseClick(s->sizeSlider()->slider(), Qt::LeftButton, {},
                      s->sizeSlider()->slider()->rect().center());
    EXPECT_EQ(changes.count(), 0);
    // "Draw cursor" is still on here, so it is the absent track that keeps the warning hidden.
    EXPECT_FALSE(s->warning()->isVisibleTo(inspector.get()));
}

TEST_F(StudioLookSectionsTest, CursorSlidersAndPickerWriteTheirFields) {
    open();
    StudioCursorSection* s = cursor();
    EXPECT_EQ(s->sizeSlider()->valueText(), "1.6×");
    EXPECT_EQ(s->smoothingSlider()->valueText(), "60%");
    slideToEnd(s->sizeSlider(), false);
    EXPECT_DOUBLE_EQ(model->settings().cursorSize(), 0.8);
    EXPECT_EQ(s->sizeSlider()->valueText(), "0.8×");
    slideToEnd(s->sizeSlider(), true);
    EXPECT_DOUBLE_EQ(model->settings().cursorSize(), 3.0);
    EXPECT_EQ(s->sizeSlider()->valueText(), "3.0×");
    slideToEnd(s->smoothingSlider(), true);
    EXPECT_DOUBLE_EQ(model->settings().smoothing(), 1.0);
    EXPECT_EQ(s->smoothingSlider()->valueText(), "100%");

    // The selection is the option's identifier, "arrow", while the second half of an option holds
    // the title on the button, "Arrow".
    EXPECT_EQ(s->stylePicker()->selection(), "arrow");
    QStringList titles;
    for (const auto& option : s->stylePicker()->options())
        titles << option.second;
    EXPECT_EQ(titles, (QStringList{"Arrow", "Dot", "Hidden"}));
    choose(s->stylePicker(), 1);
    EXPECT_EQ(model->settings().cursorStyle(), StudioCursorStyle::dot);
    EXPECT_EQ(s->hideIdleSwitch()->toolTip(), "Fade the cursor out when it rests for 2 seconds");
    // Draw cursor off leaves every other control usable.
    flip(s->drawCursorSwitch());
    EXPECT_TRUE(s->sizeSlider()->isEnabled() && s->stylePicker()->isEnabled() &&
                s->clickEffectSwitch()->isEnabled());
}

TEST_F(StudioLookSectionsTest, ClickSoundsRebuildTheMovieAndTheClickEffectOnlyThePreview) {
    // Names the switch and the setting by member function, so one loop can serve all three.
    // `movie` is the value expected in `rebuilds`.
    const struct {
        AccentSwitchStyle* (StudioCursorSection::*toggle)() const;
        bool (StudioSettings::*field)() const;
        bool movie;
    } cases[] = {
        {&StudioCursorSection::clickSoundSwitch, &StudioSettings::clickSound, true},
        {&StudioCursorSection::clickEffectSwitch, &StudioSettings::clickEffect, false},
        {&StudioCursorSection::hideIdleSwitch, &StudioSettings::hideIdleCursor, false},
    };
    for (const auto& c : cases) {
        inspector.reset();
        open();
        // Drops whatever opening the model or the previous case recorded, so the list holds only
        // the effect of this flip.
        rebuilds.clear();
        const bool before = (model->settings().*c.field)();
        flip((cursor()->*c.toggle)());
        EXPECT_EQ((model->settings().*c.field)(), !before);
        // Runs the pending save at once in place of waiting out the delay. The comparison below
        // expects exactly one entry, so a flip that caused two rebuilds would fail.
        model->flushSave();
        EXPECT_EQ(rebuilds, std::vector<bool>{c.movie});
    }
}

// --- Camera

TEST_F(StudioLookSectionsTest, OnlyARecordingWithACameraHasTheSection) {
    open();
    EXPECT_EQ(inspector->section("Camera"), nullptr);
    inspector.reset();
    open({}, true);
    EXPECT_NE(camera(), nullptr);
}

TEST_F(StudioLookSectionsTest, CameraDefaults) {
    open({}, true);
    StudioCameraSection* s = camera();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->layoutPicker()->selection(), "overlay");
    EXPECT_EQ(s->layoutPicker()->shownTitle(0), "Bubble");
    EXPECT_TRUE(s->bubbleGroup()->isVisibleTo(inspector.get()));
    EXPECT_TRUE(s->cornerButtons()[0]->isSelected());
    EXPECT_EQ(s->cornerButtons()[0]->corner(), CameraCorner::bottomRight);
    EXPECT_EQ(s->sizeSlider()->valueText(), "26%");
    EXPECT_EQ(s->shapePicker()->selection(), "circle");
    EXPECT_EQ(s->shapePicker()->shownTitle(0), "Circle");
    EXPECT_TRUE(s->mirrorSwitch()->isChecked());
    EXPECT_FALSE(s->removeBackgroundSwitch()->isChecked());
    EXPECT_TRUE(s->removeBackgroundSwitch()->toolTip().startsWith(
        "Cut yourself out of the camera picture, on this computer"));
    // Expects the test setup to have no cut-out model; with one installed this text would not
    // apply.
    EXPECT_TRUE(s->removeBackgroundSwitch()->toolTip().contains(
        "No cut-out model is installed on this computer"));

    slideToEnd(s->sizeSlider(), true);
    EXPECT_DOUBLE_EQ(model->settings().cameraSize(), 0.45);
    EXPECT_EQ(s->sizeSlider()->valueText(), "45%");
    slideToEnd(s->sizeSlider(), false);
    EXPECT_DOUBLE_EQ(model->settings().cameraSize(), 0.15);
    EXPECT_EQ(s->sizeSlider()->valueText(), "15%");
    // The choice is stored although no model is installed: the tooltip only informs and does not
    // lock the switch.
    flip(s->removeBackgroundSwitch());
    EXPECT_TRUE(model->settings().cameraRemoveBackground());
}

TEST_F(StudioLookSectionsTest, TheBubbleControlsShowWhileABubbleIsUsedAnywhere) {
    open({}, true);
    StudioCameraSection* s = camera();
    const QWidget* top = inspector.get();
    for (int index : {1, 2, 3}) {
        choose(s->layoutPicker(), index);
        EXPECT_NE(model->settings().cameraLayout(), CameraLayout::overlay);
        EXPECT_FALSE(s->bubbleGroup()->isVisibleTo(top)) << index;
        // The mirror switch lies outside the bubble group, so it stays available in all layouts.
        EXPECT_TRUE(s->mirrorSwitch()->isVisibleTo(top));
    }
    choose(s->layoutPicker(), 1);
    EXPECT_EQ(model->settings().cameraLayout(), CameraLayout::side);

    // A span that uses the bubble brings the controls back; the base layout stays.
    CameraSpan full{QUuid::createUuid(), 1, 3, CameraLayout::camera};
    CameraSpan bubble{QUuid::createUuid(), 5, 7, CameraLayout::overlay};
    // A span alone is not enough: one that shows the full camera leaves the bubble controls
    // hidden. They return only with the second span, whose layout is the overlay.
    edit([&](StudioSettings& st) { st.setCameraSpans({full}); });
    EXPECT_FALSE(s->bubbleGroup()->isVisibleTo(top));
    edit([&](StudioSettings& st) { st.setCameraSpans({full, bubble}); });
    EXPECT_TRUE(s->bubbleGroup()->isVisibleTo(top));
    EXPECT_EQ(model->settings().cameraLayout(), CameraLayout::side);
    // Now the other way round: with the bubble as base layout, the controls must stay after all
    // spans are gone.
    choose(s->layoutPicker(), 0);
    edit([&](StudioSettings& st) { st.setCameraSpans({}); });
    EXPECT_TRUE(s->bubbleGroup()->isVisibleTo(top));
}

TEST_F(StudioLookSectionsTest, CornerButtonsInOrderWithTheirNames) {
    open({}, true);
    StudioCameraSection* s = camera();
    const QList<CameraCornerButton*>& buttons = s->cornerButtons();
    const struct {
        CameraCorner corner;
        QString name;
        bool left, top;
    } expected[] = {
        {CameraCorner::bottomRight, "Camera in the bottomRight corner", false, false},
        {CameraCorner::bottomLeft, "Camera in the bottomLeft corner", true, false},
        {CameraCorner::topRight, "Camera in the topRight corner", false, true},
        {CameraCorner::topLeft, "Camera in the topLeft corner", true, true},
    };
    // An ASSERT, because the loop below indexes four buttons and must not run on a shorter list.
    ASSERT_EQ(buttons.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(buttons[i]->corner(), expected[i].corner);
        EXPECT_EQ(buttons[i]->accessibleName(), expected[i].name);
        EXPECT_EQ(buttons[i]->size(), QSize(26, 18));
        if (i > 0)
            EXPECT_GT(buttons[i]->x(), buttons[i - 1]->x());
        // The dot is 7 pixels wide and keeps 3 pixels from the two edges of its corner. On the 26
        // × 18 button, left or top gives 3, right gives 16 and bottom gives 8.
        const QRectF dot = buttons[i]->dotRect();
        EXPECT_EQ(dot.size(), QSizeF(7, 7));
        EXPECT_EQ(dot.left(), expected[i].left ? 3 : 26 - 3 - 7);
        EXPECT_EQ(dot.top(), expected[i].top ? 3 : 18 - 3 - 7);
    }
    // The buttons sit at the trailing end of the row.
    EXPECT_EQ(buttons[3]->geometry().right() + 1, buttons[3]->parentWidget()->width());

    // The default is button 0, so this press has to move the selection and clear the old one.
    click(buttons[3]);
    EXPECT_EQ(model->settings().cameraCorner(), CameraCorner::topLeft);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(buttons[i]->isSelected(), i == 3);
}

TEST_F(StudioLookSectionsTest, HideWhileSilentWaitsForTheVoiceAnalysis) {
    StudioSettings settings;
    settings.setHideCameraWhenSilent(true);
    open(settings, true);
    AccentSwitchStyle* toggle = camera()->hideWhenSilentSwitch();
    EXPECT_FALSE(toggle->isEnabled());
    EXPECT_EQ(toggle->toolTip(), "Needs a recording with sound");
    // The switch shows the stored setting even while it cannot be used, so a saved choice is not
    // lost from view.
    EXPECT_TRUE(toggle->isChecked());
    QSignalSpy changes(model.get(), &StudioModel::settingsChanged);
    flip(toggle);
    EXPECT_EQ(changes.count(), 0);

    // The analysis arrives after the section was built, and the same switch must react in place:
    // it becomes usable and its tooltip changes, but the setting stays as it was.
    model->setVoice(VoiceActivity(0.05, std::vector<bool>(100, true)));
    EXPECT_TRUE(toggle->isEnabled());
    EXPECT_EQ(toggle->toolTip(),
              "The bubble fades out after a moment of quiet and back in when you talk");
    EXPECT_TRUE(toggle->isChecked());
    // The click that was ignored before now counts, turning the stored true into false.
    flip(toggle);
    EXPECT_FALSE(model->settings().hideCameraWhenSilent());
}
