/*
 * Drives a HotKeyCenter through registering, pressing, suspending and resuming keys against a
 * grabber that needs no display. Tests refuse or press combinations through the fake, then compare
 * the center's ID sets with what the fake holds and recorded. A press only queues its closure, so
 * processEvents() has to run before its effect can be checked. IDs count up from 1 in a fresh
 * center, which is where the literals 1, 2 and 3 come from.
 */
#include "hotkeys/HotKeyCenter.h"
#include "FakeHotKeyGrabber.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
class HotKeyCenterTest : public ::testing::Test {
protected:
    HotKeyCenterTest() {
        auto fake = std::make_unique<FakeHotKeyGrabber>();
        // The pointer is taken before the move, because the center owns the fake afterwards. It is
        // valid only as long as the center lives.
        grabber = fake.get();
        center = std::make_unique<HotKeyCenter>(std::move(fake));
    }
    // The closure refers to the caller's local counter, so that variable must outlive every
    // processEvents() that could run it.
    std::function<void()> counter(int& n) {
        return [&n] { ++n; };
    }
    FakeHotKeyGrabber* grabber;
    std::unique_ptr<HotKeyCenter> center;
    // 2816 is 256 + 512 + 2048, the flags for command, shift and option, shown as Ctrl+Alt+Shift.
    const Shortcut a{21, 2816};
    const Shortcut b{18, 2816};
};
} // namespace

TEST_F(HotKeyCenterTest, RefusedRegistrationStoresNothingButUsesUpItsID) {
    grabber->refused.insert(a);
    int runs = 0;
    EXPECT_FALSE(center->registerHotKey(a, counter(runs)));
    EXPECT_TRUE(center->registeredIDs().isEmpty());
    EXPECT_TRUE(center->heldIDs().isEmpty());
    EXPECT_TRUE(center->registerHotKey(b, counter(runs)));
    // The refused attempt for a used ID 1, so b gets 2 and the next one is 3.
    EXPECT_EQ(center->heldIDs(), QSet<quint32>{2});
    EXPECT_EQ(grabber->idOf(b), 2u);
    EXPECT_EQ(center->nextID(), 3u);
}

TEST_F(HotKeyCenterTest, APressRunsItsClosureInALaterTurnOfTheEventLoop) {
    int runs = 0;
    ASSERT_TRUE(center->registerHotKey(a, counter(runs)));
    grabber->press(1);
    EXPECT_EQ(runs, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);

    // Pressed just before suspend(): dropped when its turn comes.
    grabber->press(1);
    center->suspend();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST_F(HotKeyCenterTest, SuspendAndResumeKeepTheIDs) {
    int runs = 0;
    ASSERT_TRUE(center->registerHotKey(a, counter(runs)));
    ASSERT_TRUE(center->registerHotKey(b, counter(runs)));
    center->suspend();
    center->suspend(); // the second does nothing
    EXPECT_TRUE(grabber->held.isEmpty());
    EXPECT_TRUE(center->isSuspended());
    center->resume();
    EXPECT_FALSE(center->isSuspended());
    EXPECT_EQ(grabber->idOf(a), 1u);
    EXPECT_EQ(grabber->idOf(b), 2u);
    grabber->press(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(center->nextID(), 3u);
}

TEST_F(HotKeyCenterTest, ResumeWithoutSuspendDoesNothing) {
    int runs = 0;
    ASSERT_TRUE(center->registerHotKey(a, counter(runs)));
    // Forgets the grab made by registering, so that whatever the list holds afterwards comes from
    // resume().
    grabber->grabCalls.clear();
    center->resume();
    EXPECT_TRUE(grabber->grabCalls.isEmpty());
}

TEST_F(HotKeyCenterTest, UnregisterAllWhileSuspendedLeavesNothingToResume) {
    int runs = 0;
    ASSERT_TRUE(center->registerHotKey(a, counter(runs)));
    center->suspend();
    center->unregisterAll();
    EXPECT_TRUE(center->registeredIDs().isEmpty());
    grabber->grabCalls.clear();
    center->resume();
    EXPECT_FALSE(center->isSuspended());
    EXPECT_TRUE(grabber->grabCalls.isEmpty());
    EXPECT_TRUE(grabber->held.isEmpty());
}

TEST_F(HotKeyCenterTest, AFailedResumeDropsTheStaleGrabAndReportsIt) {
    QSignalSpy failed(center.get(), &HotKeyCenter::registrationFailed);
    int runs = 0;
    ASSERT_TRUE(center->registerHotKey(a, counter(runs)));
    ASSERT_TRUE(center->registerHotKey(b, counter(runs)));
    center->suspend();
    grabber->refused.insert(a); // another client took the key meanwhile
    center->resume();
    EXPECT_EQ(center->heldIDs(), QSet<quint32>{2});
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).value<Shortcut>(), a);

    grabber->ungrabCalls.clear();
    center->unregisterAll();
    EXPECT_EQ(grabber->ungrabCalls, QList<quint32>{2}); // never the key we lost
}

TEST_F(HotKeyCenterTest, AnActionMayReRegisterEverything) {
    int runs = 0;
    // The action removes its own registration while it is running and still uses its captures
    // afterwards, so the center must keep the running closure alive until it returns.
    ASSERT_TRUE(center->registerHotKey(a, [&] {
        center->unregisterAll();
        center->registerHotKey(b, counter(runs));
        ++runs;
    }));
    grabber->press(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    // IDs are not reused: b gets 2 although unregisterAll() had just dropped 1.
    EXPECT_EQ(grabber->idOf(b), 2u);
}
