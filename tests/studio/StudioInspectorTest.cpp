// The Studio inspector offscreen over a model: the order of its rows, the Format, Zoom and
// Motion sections, the export footer, "Save Look as Default", the selected span's panel, the
// value texts under a comma-decimal locale, and that playhead ticks and slider drags keep
// every widget.
#include "studio/window/StudioInspector.h"
#include "StudioModelFixture.h"
#include "design/Appearance.h"
#include "design/controls/AccentSwitchStyle.h"
#include "design/controls/PillSegmented.h"
#include "design/controls/PrimaryButtonStyle.h"
#include "design/controls/ProgressSpinner.h"
#include "design/controls/SecondaryButtonStyle.h"
#include "design/controls/Well.h"
#include "studio/model/CameraSpan.h"
#include "studio/model/StudioLook.h"
#include "studio/model/ZoomSegment.h"
#include "studio/window/FormatTile.h"
#include "studio/window/InspectorRows.h"
#include "studio/window/SelectedSpanPanel.h"
#include "studio/window/StudioExportFooter.h"
#include "support/TestLogLines.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QScrollArea>
#include <QSet>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// STUDIO_SHOTS names a folder to keep pictures of the inspector in.
void keepShot(QWidget* widget, const QString& name) {
    // An unset or empty variable skips both the wait and the grab, so ordinary runs lose no time
    // here.
    if (const QString keep = qEnvironmentVariable("STUDIO_SHOTS"); !keep.isEmpty()) {
        QTest::qWait(30); // the scroll area takes the list's new height from a posted event
        // QPixmap::save makes no folders, so the named one must exist already; its result is not
        // checked, and a picture that cannot be written does not fail the test.
        widget->grab().save(keep + "/" + name + ".png");
    }
}

// The point is in the widget's own coordinates and is rounded to the nearest whole pixel.
void click(QWidget* widget, QPointF at) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.toPoint());
}

// Clicks the option of `picker` titled `title`.
void choose(PillSegmented* picker, const QString& title) {
    // A real click on the segment, not a call that sets the choice, so the picker's hit testing
    // and its write to the model are exercised together. The first option with the title is taken.
    for (int i = 0; i < picker->options().size(); ++i)
        if (picker->options()[i].second == title) {
            click(picker, picker->segmentRect(i).center());
            return;
        }
    // ADD_FAILURE does not stop the test: the caller goes on with nothing clicked, so its later
    // expectations may fail as well.
    ADD_FAILURE() << "no option " << title.toStdString();
}

// Returns a list, so that no highlighted option gives an empty list and two highlighted at once
// would show as two titles.
QStringList selectedTitles(const PillSegmented* picker) {
    QStringList titles;
    for (int i = 0; i < picker->options().size(); ++i)
        if (picker->isSelected(i))
            titles << picker->options()[i].second;
    return titles;
}

// Drags the slider's handle `steps` times by `dx` points, and returns the moves sent.
void drag(QSlider* slider, int steps, int dx) {
    // QSlider's own initStyleOption is protected, so the option is filled by hand. initFrom sets
    // only the general widget state; without the range, position and orientation the style would
    // report the handle in the wrong place.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option,
                                                         QStyle::SC_SliderHandle, slider);
    // The press has to land on the handle itself, as a press on the groove is not the start of a
    // drag in the usual styles.
    QPoint at = handle.center();
    QTest::mousePress(slider, Qt::LeftButton, {}, at);
    for (int i = 0; i < steps; ++i) {
        // The offsets add up: 60 steps of 2 points end 120 points right of the start. The release
        // is at the last point moved to, so it adds no further change.
        at.rx() += dx;
        QTest::mouseMove(slider, at);
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, at);
}

// All descendants at any depth, without the root. They are compared by address, which a new widget
// could reuse after a deletion; the tests therefore also compare the panel's builds().
QSet<QWidget*> widgetsOf(QWidget* root) {
    const QList<QWidget*> all = root->findChildren<QWidget*>();
    return QSet<QWidget*>(all.begin(), all.end());
}

// The track holds no samples and no clicks. For the inspector it counts as a track because it is
// not null, which is what enables the Cursor section.
std::shared_ptr<const CursorTrack> someTrack() {
    auto track = std::make_shared<CursorTrack>();
    return track;
}

// Counts the footer's callbacks. The functions made here capture this, so the object must stay in
// place and outlive the inspector that holds them; the fixture declares it before the inspector
// for that order. The counts are not reset by open().
struct Actions {
    int exports = 0, saveAs = 0, copies = 0;
    StudioActions make() {
        StudioActions a;
        a.exportMovie = [this] { ++exports; };
        a.saveAs = [this] { ++saveAs; };
        a.copy = [this] { ++copies; };
        return a;
    }
};

// Adds the inspector to the model fixture. A test calls open() before it uses any of the
// accessors, since they dereference the inspector, and then changes the project through edit(),
// the model or clicks.
class StudioInspectorTest : public StudioModelTest {
protected:
    Actions actions;
    std::unique_ptr<StudioInspector> inspector;

    void SetUp() override {
        StudioModelTest::SetUp();
        // Pictures show the application's dark look.
        if (!qEnvironmentVariableIsEmpty("STUDIO_SHOTS"))
            Appearance::applyDark();
    }

    void TearDown() override {
        // The inspector was built over *model, so it goes first; the other order would leave it
        // referring to a destroyed model.
        inspector.reset();
        model.reset();
    }

    // The inspector over a new model, shown at the window's usual height.
    StudioInspector& open(const StudioSettings& settings = {},
                          std::shared_ptr<const CursorTrack> track = someTrack(),
                          bool camera = false) {
        // The old inspector must be gone before either branch replaces the model it refers to.
        inspector.reset();
        if (camera) {
            StudioModel::Recording recording;
            recording.source = source();
            recording.duration = 10;
            recording.sourceSize = QSizeF(320, 180);
            recording.track = track;
            recording.hasCamera = true;
            model = std::make_unique<StudioModel>(recording, settings, media, chooser,
                                                  *own.defaults, own.pictures, own.windows);
            // This branch builds the model itself instead of calling make(), so it has to connect
            // the counter too; otherwise timelineBuilds would stand still for recordings with a
            // camera.
            QObject::connect(model.get(), &StudioModel::timelineChanged,
                             [this] { ++timelineBuilds; });
        } else {
            make(settings, 10, track);
        }
        inspector = std::make_unique<StudioInspector>(*model, actions.make());
        inspector->resize(300, 820);
        inspector->show();
        // Geometry, isVisible() and clicks are only meaningful once the window is shown. EXPECT is
        // used because an ASSERT cannot return from a function that has a result.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(inspector.get()));
        return *inspector;
    }

    StudioExportFooter& footer() { return *inspector->footer(); }
    // Searches the whole tree by object name. A missing widget is recorded as a failure and null
    // is returned, so a renamed object shows up by its name in the test's output.
    template <typename T> T* named(const QString& name) {
        T* found = inspector->findChild<T*>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    LabeledSlider* slider(const QString& name) { return named<LabeledSlider>(name); }
    QStringList rowNames() {
        QStringList names;
        for (QWidget* row : inspector->rows())
            names << row->objectName();
        return names;
    }
    SelectedSpanPanel& panel() { return *inspector->panel(); }
    // The label is looked up on each call, because a rebuilt panel has new controls and a kept
    // pointer could dangle. Without a well or a label the text is empty.
    QString explanation() {
        QLabel* label =
            panel().well() ? panel().well()->findChild<QLabel*>("explanation") : nullptr;
        return label ? label->text() : QString();
    }
    // Selects a span of the project and lets the panel follow.
    void select(StudioModel::Selection::Kind kind, const QUuid& id) {
        // Only the model is told. The tests read the panel right afterwards without running
        // events, so it has to follow the selection synchronously.
        model->setSelection(StudioModel::Selection{kind, id});
    }
    // Waits until the replaced panel controls are gone.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

// The id stays as ClipEdit makes it, and the tests select spans by it. The rate has no part in
// what a cut's panel says.
ClipEdit clip(ClipEdit::Kind kind, double start, double end, double rate = 2) {
    ClipEdit c;
    c.kind = kind;
    c.start = start;
    c.end = end;
    c.rate = rate;
    return c;
}

} // namespace

// --- Footer

TEST_F(StudioInspectorTest, TheExportButtonNamesTheResolution) {
    const struct {
        qint64 resolution;
        const char* title;
        QStringList highlighted;
    } cases[] = {
        {2160, "Export 4K", {"4K"}},
        {720, "Export 720p", {"720p"}},
        {1080, "Export 1080p", {"1080p"}},
        {900, "Export 900p", {}}, // from a project file: no option is highlighted
    };
    for (const auto& c : cases) {
        StudioSettings s;
        s.setResolution(c.resolution);
        // Each case gets a new model and inspector, so the title and highlight checked here are
        // those of the first build, not of an update.
        open(s);
        EXPECT_EQ(footer().exportTitle(), c.title);
        EXPECT_EQ(selectedTitles(named<PillSegmented>("resolution")), c.highlighted) << c.title;
    }
    // It follows the project in place.
    edit([](StudioSettings& s) { s.setResolution(1440); });
    EXPECT_EQ(footer().exportTitle(), "Export 1440p");
    // Now the other direction: the click writes 2160 to the project, and the title follows from
    // there.
    choose(named<PillSegmented>("resolution"), "4K");
    EXPECT_EQ(model->settings().resolution(), 2160);
    EXPECT_EQ(footer().exportTitle(), "Export 4K");
}

TEST_F(StudioInspectorTest, TheExportKindPickerShowsGifFirstAndEachChoiceSetsBothFlags) {
    StudioSettings s;
    s.setHevc(true);
    open(s);
    // The kind lives in two places: GIF is a flag of the model, HEVC one of the project. As (GIF,
    // HEVC) the test goes from (1, 1), shown as GIF, to (0, 1), (1, 0) and (0, 0). A choice that
    // cleared only one flag would leave the picker showing the wrong kind.
    model->setExportGIF(true);
    PillSegmented* kind = footer().kindPicker();
    EXPECT_EQ(selectedTitles(kind), QStringList{"GIF"}) << "GIF wins over hevc";

    choose(kind, "HEVC");
    EXPECT_FALSE(model->exportGIF());
    EXPECT_TRUE(model->settings().hevc());
    EXPECT_EQ(selectedTitles(kind), QStringList{"HEVC"});

    choose(kind, "GIF");
    EXPECT_TRUE(model->exportGIF());
    EXPECT_FALSE(model->settings().hevc());
    EXPECT_EQ(selectedTitles(kind), QStringList{"GIF"});

    choose(kind, "MP4");
    EXPECT_FALSE(model->exportGIF());
    EXPECT_FALSE(model->settings().hevc());
    EXPECT_EQ(selectedTitles(kind), QStringList{"MP4"});
}

TEST_F(StudioInspectorTest, WhileExportingOnlyTheButtonsRest) {
    open();
    StudioExportFooter& f = footer();
    // These clicks prove that the points hit and the callbacks are connected. Without counts of 1
    // here, the unchanged counts while exporting would prove nothing.
    click(f.copyButton(), f.copyButton()->rect().center());
    click(f.saveAsButton(), f.saveAsButton()->rect().center());
    click(f.exportButton(), f.exportButton()->rect().center());
    EXPECT_EQ(actions.copies, 1);
    EXPECT_EQ(actions.saveAs, 1);
    EXPECT_EQ(actions.exports, 1);
    EXPECT_FALSE(f.spinner()->isVisible());
    EXPECT_EQ(f.saveAsButton()->toolTip(), "Save As…");

    model->setExporting(true);
    keepShot(inspector.get(), "inspector-exporting");
    EXPECT_EQ(f.exportTitle(), "Exporting…");
    EXPECT_TRUE(f.spinner()->isVisible());
    EXPECT_TRUE(f.spinner()->isTurning());
    // The button places it as it paints the new text.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        // The widget's geometry is in whole pixels while leadingRect may be fractional;
        // toAlignedRect gives the smallest whole rectangle that contains it.
        return f.spinner()->geometry() == f.exportButton()->leadingRect().toAlignedRect();
    }));
    // For a QRect, right() is the last column still inside, so a strict comparison means that the
    // spinner and the text share no column.
    EXPECT_LT(f.spinner()->geometry().right(), f.exportButton()->textRect().left())
        << "the spinner before the text";
    // The buttons are of different classes, and a braced list needs one element type, hence the
    // casts to their common base.
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(f.copyButton()),
                               static_cast<QAbstractButton*>(f.saveAsButton()),
                               static_cast<QAbstractButton*>(f.exportButton())}) {
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        click(b, b->rect().center());
    }
    EXPECT_EQ(actions.copies, 1);
    EXPECT_EQ(actions.saveAs, 1);
    EXPECT_EQ(actions.exports, 1);

    // The picker, the tiles and the sliders still write.
    choose(f.kindPicker(), "HEVC");
    EXPECT_TRUE(model->settings().hevc());
    FormatTile* square = named<FormatTile>("format:square");
    click(square, square->rect().center());
    EXPECT_EQ(model->settings().format(), StudioFormat::square);
    EXPECT_TRUE(square->isSelected());
    // Motion blur starts at 0.5. The drag ends 15 points to the right, and the value that gives
    // depends on the slider's width, so only the change is checked.
    drag(slider("motionBlur")->slider(), 5, 3);
    EXPECT_NE(model->settings().motionBlur(), 0.5);

    model->setExporting(false);
    EXPECT_EQ(f.exportTitle(), "Export 1080p");
    EXPECT_FALSE(f.spinner()->isVisible());
    EXPECT_TRUE(f.exportButton()->isEnabled());
}

// --- Rows

TEST_F(StudioInspectorTest, TheRowsComeInTheirOrder) {
    open({}, someTrack(), false);
    const QStringList withoutCamera{
        "section:Format",   "section:Background", "section:Zoom",   "section:Cursor",
        "section:Captions", "section:Audio",      "section:Motion", "saveLook"};
    EXPECT_EQ(rowNames(), withoutCamera) << "Audio is followed by Motion";
    keepShot(inspector.get(), "inspector-no-selection");

    ZoomSegment z;
    z.start = 1;
    z.end = 3;
    edit([&](StudioSettings& s) { s.setSegments({z}); });
    select(StudioModel::Selection::Kind::zoom, z.id);
    EXPECT_EQ(rowNames().first(), "selectedSpan");
    // The panel has to leave rows() altogether, since the list must equal the one from before the
    // selection.
    model->setSelection(std::nullopt);
    EXPECT_EQ(rowNames(), withoutCamera) << "the panel leaves no room";

    open({}, someTrack(), true);
    EXPECT_EQ(rowNames(), (QStringList{"section:Format", "section:Background", "section:Zoom",
                                       "section:Cursor", "section:Camera", "section:Captions",
                                       "section:Audio", "section:Motion", "saveLook"}));
}

TEST_F(StudioInspectorTest, WithoutACursorTrackTheCursorSectionIsDimmedAndInert) {
    // Null has to be passed explicitly, because open() otherwise supplies an empty track, which
    // counts as having one.
    open({}, nullptr);
    QWidget* cursor = inspector->section("Cursor");
    ASSERT_TRUE(cursor);
    // Disabling the section is enough for its controls, as Qt disables a widget's descendants with
    // it.
    EXPECT_FALSE(cursor->isEnabled());
    auto* dim = qobject_cast<QGraphicsOpacityEffect*>(cursor->graphicsEffect());
    ASSERT_TRUE(dim);
    EXPECT_DOUBLE_EQ(dim->opacity(), 0.5);
    EXPECT_TRUE(inspector->section("Zoom")->isEnabled()) << "only the Cursor section";

    open({}, someTrack());
    EXPECT_TRUE(inspector->section("Cursor")->isEnabled());
    // The effect must be absent, not just set to full opacity, because an installed effect still
    // redirects the section's painting.
    EXPECT_EQ(inspector->section("Cursor")->graphicsEffect(), nullptr);
}

// --- Format, Zoom, Motion

TEST_F(StudioInspectorTest, TheFormatTilesWriteTheFormatAndTheChosenOneSavesNothing) {
    open();
    const QList<FormatTile*>& tiles = inspector->formatTiles();
    // An ASSERT, as the indexes 0 to 3 used below would be out of range in a shorter list.
    ASSERT_EQ(tiles.size(), 4);
    QStringList titles;
    for (FormatTile* tile : tiles)
        titles << tile->accessibleName();
    EXPECT_EQ(titles, (QStringList{"Landscape 16:9", "Square 1:1", "Vertical 9:16", "Original"}));
    EXPECT_TRUE(tiles[0]->isSelected());
    EXPECT_EQ(tiles[0]->height(), 60);
    EXPECT_EQ(tiles[0]->width(), tiles[3]->width()) << "the tiles share the row";

    click(tiles[0], tiles[0]->rect().center());
    EXPECT_FALSE(model->savePending()) << "the tile already chosen writes an equal project";
    EXPECT_EQ(timelineBuilds, 0);
    // Waits 60 ms beyond the save delay, so that a save scheduled by mistake would have run and
    // left a file by the time of the checks.
    pump(StudioModel::kSaveDelayMs + 60);
    EXPECT_TRUE(rebuilds.empty());
    EXPECT_FALSE(QFile::exists(projectFile()));

    // A corner of the plate takes the click too.
    click(tiles[2], QPointF(3, 57));
    EXPECT_EQ(model->settings().format(), StudioFormat::vertical);
    EXPECT_TRUE(model->savePending());
    EXPECT_TRUE(tiles[2]->isSelected());
    EXPECT_FALSE(tiles[0]->isSelected());
}

TEST_F(StudioInspectorTest, TheZoomAndMotionRowsAreBoundToTheProject) {
    open();
    auto* zoomOn = named<AccentSwitchStyle>("zoomEnabled");
    EXPECT_EQ(zoomOn->text(), "Zoom in on the action");
    EXPECT_TRUE(zoomOn->isChecked());
    // The click goes to the switch's track and not to the middle of the whole control, which also
    // holds the label.
    click(zoomOn, zoomOn->trackRect().center());
    EXPECT_FALSE(model->settings().zoomEnabled());

    EXPECT_EQ(slider("defaultZoom")->valueText(), "1.8×");
    EXPECT_EQ(slider("motionBlur")->valueText(), "50%");
    // Neither value falls on a displayed step: 2.46 becomes 2.5 with one decimal, and 25.6 percent
    // becomes 26. Cutting off the digits would give 2.4 and 25 instead.
    edit([](StudioSettings& s) {
        s.setDefaultZoom(2.46);
        s.setMotionBlur(0.256);
    });
    EXPECT_EQ(slider("defaultZoom")->valueText(), "2.5×");
    EXPECT_EQ(slider("motionBlur")->valueText(), "26%") << "sliderD rounds as %.0f does";
}

TEST_F(StudioInspectorTest, SaveLookTellsWhetherTheLookWasStored) {
    StudioSettings s;
    // Both values differ from the defaults, landscape and 1.8, so storing a default look would not
    // pass the comparison below.
    s.setFormat(StudioFormat::square);
    s.setDefaultZoom(2.2);
    open(s);
    SecondaryButtonStyle* button = inspector->saveLookButton();
    EXPECT_EQ(button->text(), "Save Look as Default");
    EXPECT_EQ(button->symbol(), "star");
    click(button, button->rect().center());
    std::optional<ShownHud> shown = lastHud();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "Saved as default");
    EXPECT_EQ(shown->detail, "New Studio recordings start with this look");
    EXPECT_EQ(shown->symbol, "star");
    EXPECT_DOUBLE_EQ(shown->duration, 1.6);
    ASSERT_TRUE(StudioLook::savedDefault(*own.defaults));
    EXPECT_EQ(*StudioLook::savedDefault(*own.defaults), StudioLook(model->settings()));

    // A store that reports failure stands in for the real one, to reach the message that a
    // successful save never shows.
    inspector->setLookStore([](const StudioLook&) { return false; });
    // Moves the start of the HUD search to the present end of the log. Otherwise hudTitles() would
    // also return the earlier "Saved as default".
    hudFrom = TestLogLines::read().size();
    click(button, button->rect().center());
    shown = lastHud();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "Couldn't save the look");
    EXPECT_EQ(hudTitles(), QStringList{"Couldn't save the look"});
}

// --- The selected span's panel

TEST_F(StudioInspectorTest, TheClipAndCameraPanelsExplainTheirSpan) {
    // The spans of speed, odd and still overlap on purpose or not without effect on the texts:
    // each sentence uses only its own span's length and rate. All three last 6 s, giving 6 / 2 =
    // 3.0, 6 / 1.25 = 4.8 and, for a rate of 0, the full 6.0.
    const ClipEdit speed = clip(ClipEdit::Kind::speed, 1, 7, 2);
    const ClipEdit cut = clip(ClipEdit::Kind::cut, 8, 9.5);
    const ClipEdit odd = clip(ClipEdit::Kind::speed, 2, 8, 1.25);
    const ClipEdit still = clip(ClipEdit::Kind::speed, 2, 8, 0);
    CameraSpan side;
    side.start = 1;
    side.end = 4;
    side.layout = CameraLayout::side;
    StudioSettings s;
    s.setClipEdits({speed, cut, odd, still});
    s.setCameraSpans({side});
    open(s, someTrack(), true);

    using Kind = StudioModel::Selection::Kind;
    select(Kind::clip, speed.id);
    EXPECT_EQ(panel().title(), "Speed up");
    EXPECT_EQ(explanation(), "0:06 plays in 3.0s. The sound speeds up too, at the same pitch.");
    auto* rates = panel().well()->findChild<PillSegmented*>("rate");
    ASSERT_TRUE(rates);
    QStringList rateTitles;
    for (const auto& option : rates->options())
        rateTitles << option.second;
    EXPECT_EQ(rateTitles, (QStringList{"1.5×", "2×", "3×", "4×", "8×"}));
    EXPECT_EQ(selectedTitles(rates), QStringList{"2×"});
    keepShot(inspector.get(), "panel-speed");
    // The panel shows the new rate at once: 6 s at 4× is 1.5 s.
    choose(rates, "4×");
    EXPECT_EQ(model->settings().clipEdits()[0].rate, 4);
    EXPECT_EQ(explanation(), "0:06 plays in 1.5s. The sound speeds up too, at the same pitch.");

    select(Kind::clip, cut.id);
    EXPECT_EQ(panel().title(), "Cut");
    EXPECT_EQ(explanation(), "Removes 1.5s. Drag the edges on the timeline to adjust.");
    keepShot(inspector.get(), "panel-cut");

    select(Kind::clip, odd.id);
    // 1.25 is none of the five options, so nothing is highlighted, rather than the nearest one.
    EXPECT_TRUE(selectedTitles(panel().well()->findChild<PillSegmented*>("rate")).isEmpty());
    EXPECT_EQ(explanation(), "0:06 plays in 4.8s. The sound speeds up too, at the same pitch.");

    // A rate of 0 from a project file: the timeline plays such a stretch at normal speed.
    select(Kind::clip, still.id);
    EXPECT_EQ(explanation(), "0:06 plays in 6.0s. The sound speeds up too, at the same pitch.");

    select(Kind::camera, side.id);
    EXPECT_EQ(panel().title(), "Camera layout change");
    EXPECT_EQ(explanation(),
              "Switches to side by side for this stretch, with an animated change at both ends.");
    keepShot(inspector.get(), "panel-camera");
    auto* layouts = panel().well()->findChild<PillSegmented*>("layout");
    ASSERT_TRUE(layouts);
    EXPECT_EQ(selectedTitles(layouts), QStringList{"Side"});
    // The picker and the sentence word the layouts differently: "Full" here is "camera only"
    // there, and both stand for CameraLayout::camera.
    choose(layouts, "Full");
    EXPECT_EQ(model->settings().cameraSpans()[0].layout, CameraLayout::camera);
    EXPECT_EQ(explanation(),
              "Switches to camera only for this stretch, with an animated change at both ends.");
}

TEST_F(StudioInspectorTest, SpeedTextsNeverShowInfinityOrNotANumber) {
    // Rates of 0, below 0 and NaN count as normal speed. NaN compares false with everything, so a
    // check for rate <= 0 alone would let it through. With 1e-300 the result, 6e300, is still
    // finite but far too long to print, and a dash takes its place.
    const struct {
        double length, rate;
        const char* text;
    } cases[] = {
        {6, 2, "0:06 plays in 3.0s. The sound speeds up too, at the same pitch."},
        {6, 0, "0:06 plays in 6.0s. The sound speeds up too, at the same pitch."},
        {6, -2, "0:06 plays in 6.0s. The sound speeds up too, at the same pitch."},
        {6, 1e-300, "0:06 plays in –s. The sound speeds up too, at the same pitch."},
        {6, std::numeric_limits<double>::quiet_NaN(),
         "0:06 plays in 6.0s. The sound speeds up too, at the same pitch."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SelectedSpanPanel::speedExplanation(c.length, c.rate), c.text) << c.rate;
    EXPECT_EQ(SelectedSpanPanel::rateTitle(1.5), "1.5×");
    EXPECT_EQ(SelectedSpanPanel::rateTitle(8), "8×");
}

TEST_F(StudioInspectorTest, TheZoomPanelEditsLookAmountAndFollowing) {
    ZoomSegment z;
    z.start = 1;
    z.end = 3;
    z.scale = 2;
    // The loupe flag has three states: absent, false and true. Absent and false both show as "Zoom
    // In".
    z.loupe = std::nullopt;
    StudioSettings s;
    s.setSegments({z});
    open(s, nullptr);
    select(StudioModel::Selection::Kind::zoom, z.id);
    EXPECT_EQ(panel().title(), "Selected zoom");
    keepShot(inspector.get(), "panel-zoom");
    auto* look = panel().well()->findChild<PillSegmented*>("zoomLook");
    ASSERT_TRUE(look);
    EXPECT_EQ(selectedTitles(look), QStringList{"Zoom In"}) << "an absent loupe";
    // The option is already highlighted, yet the click still writes: the absent flag becomes an
    // explicit false.
    choose(look, "Zoom In");
    ASSERT_TRUE(model->settings().segments()[0].loupe.has_value());
    EXPECT_FALSE(*model->settings().segments()[0].loupe);
    choose(look, "Loupe");
    EXPECT_EQ(model->settings().segments()[0].loupe, std::optional<bool>(true));

    auto* amount = panel().well()->findChild<LabeledSlider*>("amount");
    ASSERT_TRUE(amount);
    EXPECT_EQ(amount->valueText(), "2.0×");

    // Without a cursor track the switch is shown but does not react.
    auto* follow = panel().well()->findChild<AccentSwitchStyle*>("follow");
    ASSERT_TRUE(follow);
    EXPECT_TRUE(follow->isVisible());
    EXPECT_FALSE(follow->isEnabled());
    click(follow, follow->trackRect().center());
    // follow was true from the start, so a switch that reacted to the click would have made it
    // false.
    EXPECT_TRUE(model->settings().segments()[0].follow);
}

TEST_F(StudioInspectorTest, TheEffectPanelChangesKindAndKeepsTheRest) {
    // The times, area and strength all have different values, so a field lost or swapped by the
    // change of kind would show in the comparison.
    EffectSpan blur;
    blur.kind = EffectSpan::Kind::blur;
    blur.start = 2;
    blur.end = 5;
    blur.x = 0.1;
    blur.y = 0.2;
    blur.width = 0.3;
    blur.height = 0.4;
    blur.strength = 0.7;
    EffectSpan hide;
    hide.kind = EffectSpan::Kind::hideCursor;
    hide.start = 6;
    hide.end = 8;
    StudioSettings s;
    s.setEffects({blur, hide});
    open(s);

    select(StudioModel::Selection::Kind::effect, hide.id);
    EXPECT_EQ(panel().title(), "Hide Cursor");
    EXPECT_EQ(explanation(), "The cursor fades out for this stretch. Drag the edges on the "
                             "timeline to adjust.");
    EXPECT_TRUE(panel().well()->findChildren<PillSegmented*>().isEmpty()) << "only its sentence";
    EXPECT_TRUE(panel().well()->findChildren<LabeledSlider*>().isEmpty());
    EXPECT_EQ(panel().well()->findChildren<QLabel*>().size(), 2) << "title and sentence";
    keepShot(inspector.get(), "panel-hide-cursor");

    select(StudioModel::Selection::Kind::effect, blur.id);
    EXPECT_EQ(panel().title(), "Blur");
    auto* strength = panel().well()->findChild<LabeledSlider*>("strength");
    ASSERT_TRUE(strength);
    EXPECT_EQ(strength->valueText(), "70%");
    EXPECT_EQ(explanation(), "Drag the box on the preview to place it. Zooms pause while you do.");
    keepShot(inspector.get(), "panel-blur");
    auto* kinds = panel().well()->findChild<PillSegmented*>("kind");
    ASSERT_TRUE(kinds);
    EXPECT_EQ(selectedTitles(kinds), QStringList{"Blur"});
    choose(kinds, "Pixelate");
    // A copy of the original with only the kind changed, so the comparison covers every field that
    // EffectSpan's equality looks at.
    EffectSpan expected = blur;
    expected.kind = EffectSpan::Kind::pixelate;
    EXPECT_EQ(model->settings().effects()[0], expected) << "times, area and strength kept";
    EXPECT_EQ(panel().title(), "Pixelate");
    // The change of kind replaces the controls, and the old ones are deleted later. Until that has
    // happened, findChild could return the picker of the previous panel.
    settle();

    choose(panel().well()->findChild<PillSegmented*>("kind"), "Highlight");
    settle();
    EXPECT_EQ(panel().title(), "Highlight");
    QLabel* label = nullptr;
    for (QLabel* l : panel().well()->findChild<LabeledSlider*>("strength")->findChildren<QLabel*>())
        if (l->text() == "Dim the rest")
            label = l;
    EXPECT_TRUE(label) << "the slider is renamed with the kind";

    // The span leaves the project: no panel.
    edit([](StudioSettings& s) { s.setEffects({}); });
    // The test does not clear the selection itself: the panel has to cope with a selected span
    // that the project no longer holds.
    EXPECT_TRUE(panel().isHidden());
    EXPECT_EQ(rowNames().first(), "section:Format");
}

// --- Locale, playhead and drags

TEST_F(StudioInspectorTest, ValueTextsKeepTheirPointUnderACommaLocale) {
    // Copied into a string, because the next setlocale call may overwrite the text this pointer
    // refers to.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_TRUE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        << "the de_DE.UTF-8 locale is missing: run scripts/setup.sh";
    // A default-constructed QLocale takes on the current default, which makes it the value to
    // restore. Both locales are changed because printf follows the C one and Qt's own formatting
    // may follow QLocale's.
    const QLocale qtBefore;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    char printed[16];
    // Checks that a plain printf really writes a comma now; otherwise the expectations below would
    // pass without testing anything.
    std::snprintf(printed, sizeof printed, "%.1f", 1.8);
    EXPECT_STREQ(printed, "1,8") << "the locale is in force";

    const ClipEdit cut = clip(ClipEdit::Kind::cut, 1, 2.5);
    StudioSettings s;
    s.setClipEdits({cut});
    open(s);
    EXPECT_EQ(slider("defaultZoom")->valueText(), "1.8×");
    EXPECT_EQ(slider("motionBlur")->valueText(), "50%");
    // A percentage row from InspectorRows cuts the fraction off: 0.256 gives 25, whereas the
    // Motion blur row rounds the same value to 26. The two must not be unified without changing
    // these texts.
    LabeledSlider* percent = InspectorRows::slider("Share", 0, 1, true, inspector.get());
    percent->setValue(0.256);
    EXPECT_EQ(percent->valueText(), "25%");
    select(StudioModel::Selection::Kind::clip, cut.id);
    EXPECT_EQ(explanation(), "Removes 1.5s. Drag the edges on the timeline to adjust.");

    // Values a damaged project could hold: "–" in both kinds of row.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 1e300 is finite, so a check for infinity and NaN alone would not catch it. The values are
    // set on the rows directly and do not pass through the project.
    for (double v : {nan, std::numeric_limits<double>::infinity(), 1e300}) {
        slider("defaultZoom")->setValue(v);
        EXPECT_EQ(slider("defaultZoom")->valueText(), "–") << v;
        percent->setValue(v);
        EXPECT_EQ(percent->valueText(), "–") << v;
    }

    // Both locales belong to the whole process and would carry over into later tests. Since the
    // switch only EXPECT is used, because an ASSERT that failed would return before these lines.
    QLocale::setDefault(qtBefore);
    std::setlocale(LC_NUMERIC, before.c_str());
}

TEST_F(StudioInspectorTest, PlayheadTicksRebuildNoWidget) {
    ZoomSegment z;
    z.start = 1;
    z.end = 9;
    StudioSettings s;
    s.setSegments({z});
    open(s);
    select(StudioModel::Selection::Kind::zoom, z.id);
    const QSet<QWidget*> before = widgetsOf(inspector.get());
    const int builds = panel().builds();
    // 300 ticks of 1/30 s cover the 10 s recording and cross both ends of the selected zoom, at 1
    // and 9 s. Events run after every thirtieth tick, so that updates posted for later also get
    // their turn.
    for (int i = 1; i <= 300; ++i) {
        model->setOutputTime(i / 30.0);
        model->setCurrentTime(i / 30.0);
        if (i % 30 == 0)
            QCoreApplication::processEvents();
    }
    // Deletes what is waiting for deletion, so that a replaced widget would be missing from the
    // set compared next.
    settle();
    EXPECT_EQ(widgetsOf(inspector.get()), before);
    EXPECT_EQ(panel().builds(), builds);
}

TEST_F(StudioInspectorTest, ASliderDragKeepsItsSliderAndWritesEveryStep) {
    ZoomSegment z;
    z.start = 1;
    z.end = 9;
    StudioSettings s;
    s.setSegments({z});
    open(s);
    select(StudioModel::Selection::Kind::zoom, z.id);
    const QSet<QWidget*> before = widgetsOf(inspector.get());

    LabeledSlider* zoom = slider("defaultZoom");
    drag(zoom->slider(), 60, 2);
    // Each of the 60 moves changes the value and writes the project once; the press and the
    // release add no write of their own.
    EXPECT_EQ(timelineBuilds, 60) << "one write per step";
    EXPECT_EQ(slider("defaultZoom"), zoom);
    EXPECT_GT(model->settings().defaultZoom(), 1.8);
    EXPECT_EQ(zoom->valueText(),
              LabeledSlider::formatted("%.1f×", model->settings().defaultZoom()));

    // The panel's own slider: the span changes in place, the panel is not made again.
    const int builds = panel().builds();
    auto* amount = panel().well()->findChild<LabeledSlider*>("amount");
    drag(amount->slider(), 60, 2);
    // The counter runs on from the first drag: 60 + 60.
    EXPECT_EQ(timelineBuilds, 120);
    EXPECT_EQ(panel().builds(), builds);
    // The same pointer as before the drag. A panel rebuilt during it would have destroyed the
    // slider under the pressed mouse button and broken off the drag.
    EXPECT_EQ(panel().well()->findChild<LabeledSlider*>("amount"), amount);
    settle();
    EXPECT_EQ(widgetsOf(inspector.get()), before);
}
