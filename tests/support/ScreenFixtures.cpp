/*
 * Paints five artificial screens in memory and records the words each one shows, as the truth to
 * measure text recognition against. Each scene function fills a Canvas of its own with windows,
 * text, buttons and tables and ends with take(), which hands over the picture together with its
 * word list. found() splits the recognised text by the same wordsOf() rule as the painting did and
 * returns the listed words that turn up in it. Text drawn with the painter directly is not
 * recorded, so whatever should count has to go through the Canvas methods.
 */
#include "support/ScreenFixtures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace ScreenFixtures {

namespace {

// Qt substitutes another family where one of these is not installed, so the shapes and widths of
// the glyphs depend on the machine, while the recorded words do not.
const QString kSans = QStringLiteral("Inter");
const QString kMono = QStringLiteral("DejaVu Sans Mono");

// `rule` colours both the window border and the table lines, and `titleBar` also fills the header
// row of a table.
struct Theme {
    QColor window, titleBar, text, secondary, rule;
};
const Theme kLight{QColor("#FFFFFF"), QColor("#E6E6EA"), QColor("#1D1D1F"), QColor("#5C5C66"),
                   QColor("#D0D0D6")};
const Theme kDark{QColor("#1E1E20"), QColor("#2E2E32"), QColor("#E8E8EA"), QColor("#A0A0A8"),
                  QColor("#3C3C42")};

// Paints onto one screen and writes down every word it paints.
class Canvas {
public:
    Canvas(QString name, QSize size) {
        screen_.name = std::move(name);
        screen_.image = QImage(size, QImage::Format_RGB32);
        screen_.image.fill(Qt::black);
    }

    // Starts painting on first use and keeps the same painter until take(). Pen, font, brush and
    // hints therefore carry over from one call to the next: each method sets what it needs, and
    // those that fill shapes switch the brush and antialiasing off again.
    QPainter& painter() {
        if (!painter_.isActive())
            painter_.begin(&screen_.image);
        return painter_;
    }

    void wallpaper(QColor top, QColor bottom) {
        // The end point lies at 30 % of the width, so the colours run at a slant: on 1920 × 1080
        // from (0, 0) to (576, 1080).
        QLinearGradient g(0, 0, screen_.image.width() * 0.3, screen_.image.height());
        g.setColorAt(0, top);
        g.setColorAt(1, bottom);
        painter().fillRect(screen_.image.rect(), g);
    }

    // A window: drop shadow, body, title bar with its title centred at 12 px. Returns the
    // content area.
    QRect window(const QRect& frame, const QString& title, const Theme& theme) {
        QPainter& p = painter();
        // Painted before the body, which covers all of it but a rim of 2 pixels at the sides and 6
        // below.
        p.fillRect(frame.translated(0, 4).adjusted(-2, -2, 2, 2), QColor(0, 0, 0, 60));
        p.fillRect(frame, theme.window);
        const QRect bar(frame.left(), frame.top(), frame.width(), 28);
        p.fillRect(bar, theme.titleBar);
        p.setPen(theme.rule);
        // A one pixel pen draws an outline one pixel wider and higher than the rectangle, so the
        // rectangle is shrunk to keep the right and bottom edges inside the frame.
        p.drawRect(frame.adjusted(0, 0, -1, -1));
        p.setRenderHint(QPainter::Antialiasing);
        const QColor lights[] = {QColor("#FF5F57"), QColor("#FEBC2E"), QColor("#28C840")};
        for (int i = 0; i < 3; ++i) {
            p.setBrush(lights[i]);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPoint(bar.left() + 16 + i * 20, bar.center().y() + 1), 6, 6);
        }
        p.setBrush(Qt::NoBrush);
        p.setRenderHint(QPainter::Antialiasing, false);
        textCentred(bar, title, 12, theme.text, QFont::DemiBold);
        // Leaves out the title bar and the border: a frame at (80, 70) of 900 × 470 gives a
        // content area at (81, 98) of 898 × 441. Scenes place their content relative to this, so
        // moving a window moves what is in it.
        return frame.adjusted(1, bar.height(), -1, -1);
    }

    // Lines of text from `topLeft`, `spacing` pixels from baseline to baseline (1.5 times
    // the size when 0). Returns the y below the last line.
    int text(QPoint topLeft, const QStringList& lines, int pixelSize, QColor colour,
             const QString& family = kSans, int spacing = 0, int weight = QFont::Normal) {
        QPainter& p = painter();
        p.setFont(font(family, pixelSize, weight));
        p.setPen(colour);
        // The default adds 2 pixels to one and a half times the size, in whole numbers: 12 gives
        // 20, and 13 gives 19 + 2 = 21.
        const int step = spacing > 0 ? spacing : pixelSize * 3 / 2 + 2;
        int y = topLeft.y();
        for (const QString& line : lines) {
            // drawText takes the baseline at this point. Adding the font size puts it that far
            // below y, so that `topLeft` is roughly the top of the first line.
            p.drawText(QPoint(topLeft.x(), y + pixelSize), line);
            note(line, pixelSize);
            y += step;
        }
        return y;
    }

    // Window titles and button labels both come through here, so they are recorded as words to
    // recognise just like running text.
    void textCentred(const QRect& box, const QString& line, int pixelSize, QColor colour,
                     int weight = QFont::Normal) {
        QPainter& p = painter();
        p.setFont(font(kSans, pixelSize, weight));
        p.setPen(colour);
        p.drawText(box, Qt::AlignCenter, line);
        note(line, pixelSize);
    }

    // A push button with its label.
    void button(const QRect& box, const QString& label, QColor fill, QColor textColour,
                int pixelSize = 12) {
        QPainter& p = painter();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(box, 5, 5);
        p.setBrush(Qt::NoBrush);
        p.setRenderHint(QPainter::Antialiasing, false);
        textCentred(box, label, pixelSize, textColour, QFont::Medium);
    }

    // A table with a header row, rules between rows and columns of the given widths.
    void table(QPoint topLeft, const QList<int>& widths, const QList<QStringList>& rows,
               int pixelSize, const Theme& theme) {
        QPainter& p = painter();
        // Text of 11 pixels gives rows of 28. The cell text then starts 6 below the top of the row
        // and has its baseline at 17.
        const int rowHeight = pixelSize * 2 + 6;
        int y = topLeft.y();
        for (int r = 0; r < rows.size(); ++r) {
            if (r == 0)
                p.fillRect(topLeft.x(), y, sum(widths), rowHeight, theme.titleBar);
            int x = topLeft.x();
            // Cells beyond the given widths are left out, neither painted nor recorded; a row with
            // fewer cells just ends early.
            for (int c = 0; c < rows[r].size() && c < widths.size(); ++c) {
                text(QPoint(x + 8, y + (rowHeight - pixelSize) / 2 - 2), {rows[r][c]}, pixelSize,
                     theme.text, kSans, 0, r == 0 ? QFont::DemiBold : QFont::Normal);
                x += widths[c];
                // text() has left the pen in the text colour, so the rule colour has to be set
                // again for every cell.
                p.setPen(theme.rule);
                p.drawLine(x, y, x, y + rowHeight);
            }
            y += rowHeight;
            p.setPen(theme.rule);
            p.drawLine(topLeft.x(), y, topLeft.x() + sum(widths), y);
        }
    }

    // The screen, with each word listed once at the smallest size it was painted at.
    Screen take() {
        // Has to be the last call on a canvas: the painter must let go of the image before it is
        // handed on, and the screen is moved out below, which leaves nothing to paint on.
        if (painter_.isActive())
            painter_.end();
        QList<Word> unique;
        // Keeps the order of first painting. On the light desktop "quarterly" is painted at 12 in
        // a window title, at 14 in the heading and at 12 again in the dialog, and ends up as one
        // entry at 12. The smallest size makes the entry stand for the hardest place to read the
        // word.
        for (const Word& word : screen_.words) {
            const auto same = std::find_if(unique.begin(), unique.end(),
                                           [&](const Word& w) { return w.text == word.text; });
            if (same == unique.end())
                unique << word;
            else
                same->pixelSize = std::min(same->pixelSize, word.pixelSize);
        }
        screen_.words = unique;
        return std::move(screen_);
    }

private:
    static int sum(const QList<int>& v) {
        int s = 0;
        for (int x : v)
            s += x;
        return s;
    }

    // The size is in pixels and not in points, so the text keeps its height whatever resolution
    // the platform reports.
    static QFont font(const QString& family, int pixelSize, int weight) {
        QFont f(family);
        f.setPixelSize(pixelSize);
        f.setWeight(QFont::Weight(weight));
        f.setHintingPreference(QFont::PreferFullHinting);
        return f;
    }

    // Words under three characters are not recorded: "git status" gives two words, while "10:00"
    // splits into "10" and "00" and gives none.
    void note(const QString& line, int pixelSize) {
        for (const QString& w : wordsOf(line))
            if (w.size() >= 3)
                screen_.words << Word{w, pixelSize};
    }

    Screen screen_;
    // Declared after screen_ and so destroyed before it: the painter must not outlive the image it
    // paints on.
    QPainter painter_;
};

// Smooth colour fields with soft blobs and grain: something like a photograph, so that no
// flat background helps to find the text.
void photo(QPainter& p, const QRect& area, quint32 seed) {
    // The fixed seed makes the picture repeat from run to run. All draws come from this one
    // sequence, so adding or removing one changes everything painted after it.
    QRandomGenerator random(seed);
    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0, QColor("#6FA8DC"));
    sky.setColorAt(0.55, QColor("#D9C7A3"));
    sky.setColorAt(1, QColor("#4E6B3A"));
    p.fillRect(area, sky);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 60; ++i) {
        const QPointF centre(area.left() + random.bounded(area.width()),
                             area.top() + random.bounded(area.height()));
        // Radii run from 20 to 179, as bounded() leaves out its upper limit.
        const double radius = 20 + random.bounded(160);
        QColor c = QColor::fromHsv(random.bounded(360), 60 + random.bounded(120),
                                   60 + random.bounded(160), 110);
        QRadialGradient blob(centre, radius);
        blob.setColorAt(0, c);
        // The outer stop is the same colour at zero alpha, so the blob fades out without a visible
        // rim.
        c.setAlpha(0);
        blob.setColorAt(1, c);
        p.setBrush(blob);
        p.drawEllipse(centre, radius, radius);
    }
    p.setBrush(Qt::NoBrush);
    p.setRenderHint(QPainter::Antialiasing, false);
    // One faint grey dot for every 40 pixels of area, which makes 23040 on 1280 × 720. Dots may
    // fall on the same place.
    for (int i = 0; i < area.width() * area.height() / 40; ++i) {
        const int g = random.bounded(256);
        p.setPen(QColor(g, g, g, 40));
        p.drawPoint(area.left() + random.bounded(area.width()),
                    area.top() + random.bounded(area.height()));
    }
}

// The common case: light windows, a dialog, a table and a dark terminal at 1920 × 1080, with text
// of 11 to 14 pixels. `body` is reused for each window in turn, so the content of one has to be
// painted before the next is opened.
Screen desktopLight() {
    Canvas c("desktop-1920-light", QSize(1920, 1080));
    c.wallpaper(QColor("#3A6EA5"), QColor("#9FB8E8"));
    c.painter().fillRect(0, 0, 1920, 26, QColor("#18181B"));
    c.text(QPoint(12, 6), {"Activities"}, 12, Qt::white);
    c.text(QPoint(1760, 6), {"Wednesday 10:42"}, 12, Qt::white);

    QRect body = c.window(QRect(80, 70, 900, 470), "quarterly-report.md — Notes", kLight);
    c.text(body.topLeft() + QPoint(24, 18), {"Quarterly report"}, 14, kLight.text, kSans, 0,
           QFont::Bold);
    c.text(body.topLeft() + QPoint(24, 52),
           {"Revenue grew across every region this quarter, led by strong demand in Europe.",
            "The support team closed most tickets within two days of their arrival.",
            "Hiring slowed in October while the new office in Lisbon was furnished.",
            "Next steps: review the pricing proposal and schedule the customer survey.",
            "Attach the signed contracts before Friday so finance can file them."},
           13, kLight.text);
    c.text(body.topLeft() + QPoint(24, 230),
           {"Comments from the planning meeting are collected below.",
            "Margaret suggested moving the launch to early spring.",
            "Oliver will prepare the budget for the marketing campaign."},
           12, kLight.secondary);

    body = c.window(QRect(1100, 110, 560, 190), "Unsaved changes", kLight);
    c.text(body.topLeft() + QPoint(24, 20),
           {"Save changes to the quarterly report before closing?",
            "Your edits will be lost if you close without saving."},
           12, kLight.text);
    // Buttons are placed from the bottom right corner of the content. With its right edge at 1658,
    // Cancel covers 1438 to 1533 and Save starts at 1546, which leaves a gap of 12 pixels.
    c.button(QRect(body.right() - 220, body.bottom() - 46, 96, 28), "Cancel", QColor("#E4E4E8"),
             kLight.text);
    c.button(QRect(body.right() - 112, body.bottom() - 46, 96, 28), "Save", QColor("#0A84FF"),
             Qt::white);

    body = c.window(QRect(80, 600, 900, 400), "Terminal", kDark);
    // Covers the content area alone, so title bar and border of the window stay visible.
    c.painter().fillRect(body, QColor("#0F0F12"));
    // Paths and prompts are taken apart at their punctuation: "sensors/humidity.cpp" is recorded
    // as "sensors", "humidity" and "cpp". Words repeated in the prompts are listed once.
    c.text(body.topLeft() + QPoint(12, 12),
           {"dana@workstation:~/projects/garden$ git status", "On branch feature/watering",
            "Changes not staged for commit:", "        modified:   sensors/humidity.cpp",
            "        modified:   schedule/planner.cpp", "dana@workstation:~/projects/garden$ make",
            "Building target sprinkler with eleven sources", "Linking executable sprinkler",
            "Build finished without warnings"},
           12, QColor("#D8D8D8"), kMono, 19);

    body = c.window(QRect(1100, 380, 760, 330), "Inventory", kLight);
    c.table(body.topLeft() + QPoint(16, 16), {200, 160, 150, 190},
            {{"Product", "Owner", "Status", "Updated"},
             {"Lantern", "Priya", "Shipped", "Monday"},
             {"Compass", "Tobias", "Pending", "Tuesday"},
             {"Blanket", "Ingrid", "Returned", "Thursday"},
             {"Kettle", "Mateo", "Shipped", "Saturday"},
             {"Hammock", "Yusuf", "Cancelled", "Sunday"}},
            11, kLight);
    return c.take();
}

// Varies the ground behind the text: dark windows, coloured bubbles, a sidebar, a bright notice
// and a cream panel, with text from 10 to 14 pixels.
Screen desktopDark() {
    Canvas c("desktop-1920-dark", QSize(1920, 1080));
    c.wallpaper(QColor("#2B1B3D"), QColor("#0D3B4F"));

    QRect body = c.window(QRect(60, 60, 760, 560), "Messages", kDark);
    c.painter().fillRect(QRect(body.left(), body.top(), 200, body.height()), QColor("#1F4D2E"));
    c.text(body.topLeft() + QPoint(16, 16),
           {"Inbox", "Family", "Climbing club", "Bakery orders", "Archive"}, 11, Qt::white, kSans,
           28);
    const auto bubble = [&](QRect box, QColor fill, QColor ink, const QStringList& lines) {
        QPainter& p = c.painter();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(box, 12, 12);
        p.setBrush(Qt::NoBrush);
        p.setRenderHint(QPainter::Antialiasing, false);
        c.text(box.topLeft() + QPoint(14, 10), lines, 12, ink);
    };
    bubble(QRect(body.left() + 230, body.top() + 20, 470, 62), QColor("#3A3A3C"), Qt::white,
           {"Are we still climbing on Saturday morning?", "The weather looks dry enough."});
    bubble(QRect(body.left() + 270, body.top() + 100, 440, 62), QColor("#0A84FF"), Qt::white,
           {"Yes, meet at the harbour entrance at nine.", "Bring the spare rope please."});
    bubble(QRect(body.left() + 230, body.top() + 180, 470, 44), QColor("#3A3A3C"), Qt::white,
           {"Perfect, see you there with coffee."});
    c.text(body.topLeft() + QPoint(230, 260),
           {"Delivered yesterday evening", "Read by Harriet and Leonard"}, 10, kDark.secondary);

    // Lies straight on the wallpaper, without the title bar and border that window() would draw.
    c.painter().fillRect(QRect(1500, 50, 380, 80), QColor("#FF9F0A"));
    c.text(QPoint(1516, 62), {"Battery low", "Connect the charger within ten minutes."}, 12,
           QColor("#1A1A1A"));

    body = c.window(QRect(900, 200, 560, 420), "Preferences", kDark);
    c.text(body.topLeft() + QPoint(24, 20),
           {"Appearance", "Notifications", "Privacy and security", "Keyboard shortcuts", "Storage",
            "Accessibility"},
           13, kDark.text, kSans, 30);
    // The step of 30 matches that of the labels on the left, so each value stays beside its label.
    // Its baseline is 3 pixels higher, since text() adds the font size and these are 10 against
    // 13.
    c.text(body.topLeft() + QPoint(260, 20),
           {"Automatic", "Banners", "Restricted", "Customised", "Optimised", "Enabled"}, 10,
           kDark.secondary, kSans, 30);

    body = c.window(QRect(60, 680, 720, 300), "Calendar", kDark);
    c.painter().fillRect(QRect(body.left() + 20, body.top() + 20, 6, 70), QColor("#BF5AF2"));
    c.text(body.topLeft() + QPoint(40, 20),
           {"Meeting with the Pelican team at 10:00 in room Galapagos",
            "Bring the printed roadmap and the revised timeline"},
           11, kDark.text);
    c.painter().fillRect(QRect(body.left() + 20, body.top() + 120, 6, 70), QColor("#30D158"));
    c.text(body.topLeft() + QPoint(40, 120),
           {"Dentist appointment on Thursday afternoon", "Remember the insurance card"}, 14,
           kDark.text);

    body = c.window(QRect(900, 700, 960, 300), "Downloads", kLight);
    // The panel has its own ground, so the text below gets a matching dark brown in place of the
    // theme's colour.
    c.painter().fillRect(body, QColor("#FFF4D6"));
    c.text(body.topLeft() + QPoint(24, 20),
           {"holiday-photos.zip finished downloading", "invoice-november.pdf is waiting",
            "Paused: mountain-panorama.mov because the disk is nearly full"},
           12, QColor("#3D2E00"));
    return c.take();
}

// Four times the area of the other desktops with text no larger, 9 to 14 pixels, so the words take
// up a much smaller share of the picture and are lost first if it is scaled down.
Screen desktopLarge() {
    Canvas c("desktop-3840-mixed", QSize(3840, 2160));
    c.wallpaper(QColor("#0E4D64"), QColor("#C6A15B"));
    c.painter().fillRect(0, 0, 3840, 28, QColor("#101010"));
    c.text(QPoint(3660, 7), {"Thursday 16:05"}, 12, Qt::white);

    QRect body = c.window(QRect(160, 140, 1100, 620), "Mail", kLight);
    c.table(body.topLeft() + QPoint(12, 12), {260, 560, 200},
            {{"Sender", "Subject", "Received"},
             {"Beatrice", "Tickets for the orchestra concert", "Yesterday"},
             {"Landlord", "Heating maintenance next week", "Monday"},
             {"Airline", "Your boarding pass for Reykjavik", "Sunday"},
             {"Library", "Three books are due on Friday", "Saturday"}},
            12, kLight);
    // The table above has five rows of 30 pixels and ends 162 below the top of the content, so
    // this text at 230 stays clear of it.
    c.text(body.topLeft() + QPoint(24, 230),
           {"Dear Beatrice, thank you for the tickets to the orchestra.",
            "We will meet you in the foyer twenty minutes before it starts."},
           13, kLight.text);

    body = c.window(QRect(1500, 300, 1200, 700), "planner.cpp — Editor", kDark);
    // The leading spaces are painted as indentation but add no words. Underscores separate too, so
    // "minutes_" is recorded as "minutes", and "if" is too short to be listed.
    c.text(body.topLeft() + QPoint(16, 14),
           {"// Waters each bed when the soil is dry", "void Planner::water(Bed& bed) {",
            "    if (bed.moisture() < threshold_)", "        valve_.open(bed.zone(), minutes_);",
            "    journal_.record(bed.name(), clock_.now());", "}"},
           11, QColor("#D4D4D4"), kMono, 18);

    body = c.window(QRect(3000, 200, 600, 160), "Reminder", kDark);
    // The same sentence is on the dark desktop at 11 pixels. Each screen has its own list, so here
    // its words count at 10.
    c.text(body.topLeft() + QPoint(20, 20),
           {"Meeting with the Pelican team at 10:00 in room Galapagos"}, 10, kDark.text);
    c.text(body.topLeft() + QPoint(20, 56), {"Snoozed twice already"}, 9, kDark.secondary);

    body = c.window(QRect(400, 1200, 820, 260), "Delete folder?", kLight);
    c.text(body.topLeft() + QPoint(28, 24),
           {"The folder Expenses contains forty receipts.",
            "Deleted files stay in the trash for thirty days."},
           14, kLight.text);
    c.button(QRect(body.right() - 260, body.bottom() - 56, 110, 32), "Keep", QColor("#E4E4E8"),
             kLight.text, 13);
    c.button(QRect(body.right() - 136, body.bottom() - 56, 110, 32), "Delete", QColor("#FF453A"),
             Qt::white, 13);

    body = c.window(QRect(2200, 1300, 1200, 560), "System monitor", kLight);
    c.painter().fillRect(body, QColor("#EAF4FF"));
    c.text(body.topLeft() + QPoint(24, 20),
           {"Processor usage stayed below forty percent", "Memory pressure is normal",
            "Network traffic peaked during the nightly backup"},
           11, QColor("#10243A"));
    c.text(body.topLeft() + QPoint(24, 140),
           {"Sampled every second since the machine started",
            "Figures include background services and scheduled tasks"},
           9, QColor("#33506B"));
    return c.take();
}

// The frame fills the whole image, so there is no wallpaper around it and the rim of the shadow
// falls outside the picture.
Screen singleWindow() {
    Canvas c("window-alone", QSize(620, 300));
    const QRect body = c.window(QRect(0, 0, 620, 300), "Software update", kLight);
    c.text(body.topLeft() + QPoint(24, 20),
           {"Version four of the photo organiser is available.",
            "It fixes slow thumbnails and adds folder sharing."},
           12, kLight.text);
    c.text(body.topLeft() + QPoint(24, 96), {"Restart required after installing"}, 11,
           kLight.secondary);
    c.text(body.topLeft() + QPoint(24, 130), {"Release notes are published on the website"}, 9,
           kLight.secondary);
    c.button(QRect(body.right() - 250, body.bottom() - 50, 110, 30), "Later", QColor("#E4E4E8"),
             kLight.text);
    c.button(QRect(body.right() - 128, body.bottom() - 50, 110, 30), "Install", QColor("#0A84FF"),
             Qt::white);
    return c.take();
}

Screen photoCaption() {
    Canvas c("photo-caption", QSize(1280, 720));
    // Comes first because it covers the whole canvas.
    photo(c.painter(), QRect(0, 0, 1280, 720), 28);
    // A caption over the picture itself, and one on a darkened band as players show them.
    QPainter& p = c.painter();
    QFont shadowFont(kSans);
    shadowFont.setPixelSize(22);
    shadowFont.setWeight(QFont::Bold);
    p.setFont(shadowFont);
    p.setPen(QColor(0, 0, 0, 200));
    // A dark copy two pixels right of and below the caption: text() puts the white one at (60, 68
    // + 22). It has to be painted before it, and being drawn directly it is not recorded.
    p.drawText(QPoint(62, 92), "Sunrise over the lighthouse");
    c.text(QPoint(60, 68), {"Sunrise over the lighthouse"}, 22, Qt::white, kSans, 0, QFont::Bold);
    // At alpha 150 of 255 about two fifths of the photo still shines through, so even this band is
    // no even ground.
    p.fillRect(QRect(0, 600, 1280, 80), QColor(0, 0, 0, 150));
    c.text(QPoint(40, 614), {"Photographed by Annika on the northern coast of Brittany"}, 14,
           Qt::white);
    c.text(QPoint(40, 644), {"Shared with the travel album"}, 12, QColor("#E0E0E0"));
    return c.take();
}

} // namespace

// Paints every screen afresh on each call, so a caller that needs them repeatedly should keep the
// list. Painting text with Qt needs a QGuiApplication to exist by then.
QList<Screen> all() {
    return {desktopLight(), desktopDark(), desktopLarge(), singleWindow(), photoCaption()};
}

// Lower-cases the text and splits it at everything but letters and digits of any script:
// "quarterly-report.md — Notes" gives "quarterly", "report", "md" and "notes". Painted and
// recognised text must both pass through here to be comparable. Short words are kept; leaving them
// out is up to Canvas::note.
QStringList wordsOf(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}]+"));
    return text.toLower().split(separators, Qt::SkipEmptyParts);
}

// A word counts when it was recognised whole and exactly, wherever it stands in the text;
// "modifed" does not find "modified". Extra recognised words are ignored. The result keeps the
// order and sizes of the screen's list, so comparing the two shows which words were missed and how
// small they were.
QList<Word> found(const Screen& screen, const QString& recognised) {
    const QStringList words = wordsOf(recognised);
    const QSet<QString> present(words.begin(), words.end());
    QList<Word> result;
    for (const Word& word : screen.words)
        if (present.contains(word.text))
            result << word;
    return result;
}

} // namespace ScreenFixtures
