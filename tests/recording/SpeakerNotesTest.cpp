// Speaker notes: where the panel goes, its font size, and the text kept across launches.
#include "recording/session/SpeakerNotes.h"
#include "core/Defaults.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

class SpeakerNotesTest : public ::testing::Test {
protected:
    // Held in memory and new for each test, so a stored size or text can't reach the next test.
    std::unique_ptr<Defaults> defaults = Defaults::inMemory();
};

TEST_F(SpeakerNotesTest, PlacesThePanelBesideTheRegion) {
    // Top-left based; the visible frame of a 1440 × 900 screen under a 25-point bar.
    const QRectF screen(0, 25, 1440, 875);
    // The panel is 340 wide with a gap of 14. Left of a region at 400 it starts at 400 - 14 - 340
    // = 46; for one at 200 that would be -154, so it goes right, to 200 + 600 + 14 = 814. With no
    // room on either side it stands 20 inside the top-right corner.
    const struct {
        const char* name;
        QRectF region;
        QRectF visible;
        QRectF expected;
    } cases[] = {
        {"360 free on the left: 14 left of it, level with its top",
         {400, 100, 600, 400},
         screen,
         {46, 100, 340, 460}},
        {"not on the left but on the right", {200, 100, 600, 400}, screen, {814, 100, 340, 460}},
        {"filling the screen: the top-right corner, over the region",
         screen,
         screen,
         {1080, 45, 340, 460}},
        {"low region: kept 10 above the bottom",
         {400, 700, 600, 150},
         screen,
         {46, 900 - 10 - 460, 340, 460}},
        {"short screen: 60 % high, 10 inside the top",
         {100, 100, 200, 100},
         QRectF(0, 0, 1440, 500),
         {314, 100, 340, 300}},
        {"too short for both margins: the top wins",
         {0, 0, 1440, 10},
         QRectF(0, 0, 1440, 15),
         {1080, 10, 340, 9}},
    };
    // The height is 60 % of the visible height, at most 460: 875 gives 460, 500 gives 300 and 15
    // gives 9. In the last case the bottom margin asks for y = 15 - 10 - 9 = -4, which the top
    // margin raises to 10.
    for (const auto& row : cases)
        EXPECT_EQ(SpeakerNotes::placement(row.region, row.visible), row.expected) << row.name;
}

TEST_F(SpeakerNotesTest, FontSizeAndTextComeFromTheSettings) {
    const struct {
        std::optional<double> stored;
        double size;
    } sizes[] = {{std::nullopt, 18}, {0, 18}, {-3, 18}, {24, 24}};
    // A size that is absent, zero or negative falls back to 18.
    for (const auto& row : sizes) {
        if (row.stored)
            defaults->setDouble("speakerNotesFontSize", *row.stored);
        else
            defaults->remove("speakerNotesFontSize");
        EXPECT_EQ(SpeakerNotes::fontSize(*defaults), row.size);
    }

    QScreen* screen = QGuiApplication::primaryScreen();
    const QRectF region(50, 50, 200, 150);
    {
        // Ends with this block, so the second object below can know the text only from the
        // defaults.
        SpeakerNotes notes(*defaults);
        notes.show(region, screen);
        ASSERT_NE(notes.textView(), nullptr);
        EXPECT_EQ(notes.textView()->toPlainText(), SpeakerNotes::defaultText());
        EXPECT_EQ(notes.panel()->windowTitle(),
                  QStringLiteral("Speaker Notes \u00B7 not recorded"));
        EXPECT_FALSE(defaults->contains("speakerNotesText")) << "nothing saved unasked";
        notes.textView()->setPlainText("Intro\nDemo");
        // The edit is stored at once, without hiding or closing the panel.
        EXPECT_EQ(defaults->string("speakerNotesText"), "Intro\nDemo");

        // Shown again while visible: stays where the user put it.
        notes.panel()->move(notes.panel()->pos() + QPoint(30, 40));
        const QPoint moved = notes.panel()->pos();
        notes.show(QRectF(300, 300, 100, 100), screen);
        EXPECT_EQ(notes.panel()->pos(), moved);
        if (qEnvironmentVariableIsSet("DUMP")) {
            QCoreApplication::processEvents();
            notes.panel()->grab().save("/tmp/speaker_notes.png");
        }
        // Has to be stored as an empty text, which is not the same as no stored text.
        notes.textView()->clear();
    }
    // An emptied text stays empty next time, rather than the default text.
    SpeakerNotes next(*defaults);
    next.show(region, screen);
    EXPECT_EQ(next.textView()->toPlainText(), QString());
    next.hide();
    EXPECT_FALSE(next.panel()->isVisible());
}

} // namespace
