// Quick-access cards and pins on a real X display without a window manager, run by the
// card and pin drivers and driven with xdotool; the clipboard is read with xclip.
#include "support/ChildProcess.h"
#include "support/E2ESession.h"
#include "support/TestPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Runs the card and pin drivers as child processes and checks the lines they print against real
// pointer and key input. A test starts a driver in a given mode, waits for the lines that tell it
// where things are, feeds those coordinates to xdotool, and then waits for the line, session event
// or file that the action should cause. Output is gathered in one growing text, so a line read
// once can be found again by a later call. Waiting for "ready" or a position before sending input
// keeps the steps in order.
class Driver {
public:
    Driver(E2ESession& session, const QString& name, const QString& mode)
        : session_(session) {
        started_ = process_.start(TestPaths::driverDir() + "/driver_" + name, {mode},
                                  session.environment());
    }
    bool started() const { return started_; }
    const QString& output() const { return output_; }

    // The first line starting with `prefix` after `skip` such lines, waiting for it.
    QString line(const QString& prefix, int timeoutMs = 10000, int skip = 0) {
        // Every round rescans all output from the beginning, so lines printed before the call
        // count too. With `skip` 2 the third match is returned; an empty string means the time ran
        // out.
        QElapsedTimer clock;
        clock.start();
        while (true) {
            output_ += QString::fromUtf8(process_.readOutput());
            int seen = 0;
            for (const QString& l : output_.split('\n'))
                if (l.startsWith(prefix) && seen++ == skip)
                    return l;
            if (clock.elapsed() > timeoutMs)
                return {};
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(20);
        }
    }
    // Doesn't wait: it returns the matching lines printed so far, so callers first wait with
    // line() for the last one they need.
    QStringList lines(const QString& prefix) {
        output_ += QString::fromUtf8(process_.readOutput());
        QStringList out;
        for (const QString& l : output_.split('\n'))
            if (l.startsWith(prefix))
                out << l;
        return out;
    }
    bool waitForExit(int timeoutMs) { return process_.waitForExit(timeoutMs); }

private:
    E2ESession& session_;
    ChildProcess process_;
    QString output_;
    bool started_ = false;
};

class CardsAndPinsE2E : public ::testing::Test {
protected:
    // `at` must hold at least x and y. The pauses give the window time to react to the pointer
    // before the press, and to the click before the test goes on.
    void click(const QStringList& at) {
        ASSERT_EQ(session.xdotool({"mousemove", at[0], at[1]}).exitCode, 0);
        QThread::msleep(150);
        ASSERT_EQ(session.xdotool({"click", "1"}).exitCode, 0);
        QThread::msleep(150);
    }
    static QStringList fields(const QString& line) { return line.split(' '); }

    // The expected card positions below are worked out for this 1920 × 1080 screen.
    E2ESession session{E2EOptions{true, {1920, 1080}, false, false, false}};
};

TEST_F(CardsAndPinsE2E, ThreeCardsStackInTheRightCorner) {
    ASSERT_TRUE(session.ok()) << session.error().toStdString();
    Driver driver(session, "CardDriver", "geometry");
    ASSERT_TRUE(driver.started());
    ASSERT_FALSE(driver.line("card", 10000, 2).isEmpty()) << driver.output().toStdString();
    // After the image width come x, y, width and height. The lowest card ends at 1660 + 252 = 1912
    // and 956 + 116 = 1072, 8 short of the right and bottom edges. The next ends at 770 + 182 =
    // 952, leaving a gap of 4, and the third at 610 + 156 = 766, again 4 above its neighbour.
    const QStringList cards = driver.lines("card ");
    // Bottom first: the newest card (3000 × 300) sits in the corner.
    EXPECT_EQ(cards, QStringList({"card 3000 1660 956 252 116", "card 1600 1680 770 232 182",
                                  "card 1920 1660 610 252 156"}))
        << driver.output().toStdString();
    for (const QString& line : cards)
        std::printf("%s\n", line.toUtf8().constData());
    EXPECT_EQ(session.events("card-shown").size(), 3);
}

TEST_F(CardsAndPinsE2E, ElevenRestoresBringBackTenAndThenSayNothingIsLeft) {
    ASSERT_TRUE(session.ok()) << session.error().toStdString();
    Driver driver(session, "CardDriver", "restore");
    ASSERT_TRUE(driver.started());
    EXPECT_EQ(driver.line("cards"), "cards 10") << driver.output().toStdString();
    const auto huds = session.events("hud");
    ASSERT_FALSE(huds.isEmpty());
    EXPECT_EQ(huds.last().value("title").toString(), "Nothing to restore");
}

TEST_F(CardsAndPinsE2E, CardButtonsCopySaveAndClose) {
    ASSERT_TRUE(session.ok()) << session.error().toStdString();
    Driver driver(session, "CardDriver", "actions");
    ASSERT_TRUE(driver.started());
    ASSERT_FALSE(driver.line("ready").isEmpty()) << driver.output().toStdString();
    // Drops the word "button" and the name, leaving the coordinates that click() takes.
    const auto button = [&driver](const QString& name) {
        return fields(driver.line("button " + name)).mid(2);
    };
    // The buttons show while the pointer rests on the card.
    const QStringList card = fields(driver.line("card ")).mid(1, 2);
    ASSERT_EQ(session.xdotool({"mousemove", card[0], card[1]}).exitCode, 0);
    // Clicking waits for the hover event, because the buttons are not there until the card has
    // noticed the pointer.
    ASSERT_TRUE(session.waitForEvent(
        "card-hover", 30000, [](const QJsonObject& e) { return e.value("inside").toBool(); }));
    click(button("Copy"));
    QImage copied;
    QElapsedTimer clock;
    clock.start();
    // Until the clipboard offers a readable PNG, fromData gives a null image and the loop asks
    // again.
    while (copied.isNull() && clock.elapsed() < 5000) {
        copied = QImage::fromData(session.clipboard("image/png").out, "PNG");
        QThread::msleep(100);
    }
    EXPECT_EQ(copied.size(), QSize(400, 300));

    click(button("Save"));
    // Cuts off the six characters of "saved " instead of splitting at spaces, since the file name
    // itself contains spaces.
    const QString saved = driver.line("saved ", 10000).mid(6);
    ASSERT_FALSE(saved.isEmpty()) << driver.output().toStdString();
    EXPECT_EQ(QFileInfo(saved).absolutePath(), QDir(session.home()).filePath("Saves"));
    EXPECT_TRUE(QFileInfo(saved).fileName().startsWith("Screenshot "));
    EXPECT_EQ(QImage(saved).size(), QSize(400, 300));

    click(button("Close"));
    EXPECT_FALSE(driver.line("closed", 5000).isEmpty()) << driver.output().toStdString();
    EXPECT_EQ(session.events("card-closed").size(), 1);
}

TEST_F(CardsAndPinsE2E, PinOpensFittedAndCtrlZeroShowsActualSize) {
    // A second session with a smaller screen, as the fitted size and position depend on the
    // screen.
    E2ESession small{E2EOptions{true, {1440, 875}, false, false, false}};
    ASSERT_TRUE(small.ok()) << small.error().toStdString();
    Driver driver(small, "PinDriver", "fit");
    ASSERT_TRUE(driver.started());
    // The 2000 × 1500 image at 0.35 is 700 × 525. It is centred: (1440 - 700) / 2 = 370 and (875 -
    // 525) / 2 = 175.
    EXPECT_EQ(driver.line("pin "), "pin 370 175 700 525 0.35") << driver.output().toStdString();
    ASSERT_FALSE(driver.line("ready").isEmpty());
    ASSERT_EQ(small.xdotool({"key", "ctrl+0"}).exitCode, 0);
    EXPECT_EQ(driver.line("zoom "), "zoom 1 2000 1500") << driver.output().toStdString();
}

TEST_F(CardsAndPinsE2E, LockedPinLetsClicksReachTheWindowBelow) {
    ASSERT_TRUE(session.ok()) << session.error().toStdString();
    Driver driver(session, "PinDriver", "lock");
    ASSERT_TRUE(driver.started());
    const QStringList centre = fields(driver.line("pin ")).mid(1);
    ASSERT_FALSE(driver.line("ready").isEmpty()) << driver.output().toStdString();
    click(centre);
    EXPECT_TRUE(driver.lines("below").isEmpty()) << "the unlocked pin takes the click";

    ASSERT_EQ(session.xdotool({"key", "ctrl+l"}).exitCode, 0);
    // The second click must wait for this line, or it could reach the pin while it still takes
    // clicks.
    ASSERT_FALSE(driver.line("locked").isEmpty()) << driver.output().toStdString();
    click(centre);
    // The window below reports where it was clicked; the same coordinates show that the click
    // passed straight through the pin.
    EXPECT_EQ(driver.line("below", 3000), "below " + centre.join(' '))
        << driver.output().toStdString();
}

} // namespace
