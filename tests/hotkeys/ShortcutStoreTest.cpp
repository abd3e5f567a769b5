/*
 * Runs a ShortcutStore over in-memory defaults, a US layout, a fake grabber and a list of system
 * keys that tests can change. The store maps actions to shortcuts, keeps them as one JSON object
 * under "shortcuts" and hands them to the HotKeyCenter, so tests compare the map, the saved JSON
 * and the grabs held by the fake. Building a store loads the map but grabs nothing; registerAll()
 * or an accepted set() does that. An assigned key that fails to register becomes a conflict, while
 * a newly requested key held elsewhere becomes a refusal and leaves the old key in place.
 */
#include "hotkeys/ShortcutStore.h"
#include "FakeHotKeyGrabber.h"
#include "core/Defaults.h"
#include "hotkeys/HotKeyCenter.h"
#include "platform/hotkeys/KeyboardLayout.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
// Ctrl+Alt+Shift+4, the key that captureArea has from the factory.
const Shortcut kFactoryArea(21, 2816);
const Shortcut kPrint(105, 0);

class ShortcutStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto fake = std::make_unique<FakeHotKeyGrabber>();
        grabber = fake.get();
        center = std::make_unique<HotKeyCenter>(std::move(fake));
    }
    // The store works on the fixture's own defaults, center and layout, so it must not outlive the
    // fixture; a local in the test body is gone before they are. The lambda reads the system list
    // when it is called, so a test may change the list after building the store.
    std::unique_ptr<ShortcutStore> makeStore() {
        return std::make_unique<ShortcutStore>(*defaults, *center, us.get(),
                                               [this] { return system; });
    }
    // Call this before makeStore(), since building the store is what decodes the stored data.
    void storeJson(const char* json) { defaults->setData("shortcuts", json); }
    // Absent or unparsable data gives an empty object. Looking up a member that is not there gives
    // an undefined value, for which isNull() is false, so an isNull() check proves that null was
    // really written.
    QJsonObject storedJson() {
        return QJsonDocument::fromJson(defaults->data("shortcuts").value_or("")).object();
    }

    std::unique_ptr<Defaults> defaults = Defaults::inMemory();
    std::unique_ptr<KeyboardLayout> us = KeyboardLayout::fromNames("us");
    FakeHotKeyGrabber* grabber;
    std::unique_ptr<HotKeyCenter> center;
    QList<Shortcut> system;
};
} // namespace

TEST_F(ShortcutStoreTest, FirstLaunchHasTheElevenFactoryKeysAndWritesNothing) {
    auto store = makeStore();
    EXPECT_EQ(store->shortcuts().size(), 11);
    EXPECT_EQ(store->shortcuts(), ShortcutStore::factoryAssignment());
    const struct {
        AppAction action;
        const char* name;
    } names[] = {{AppAction::allInOne, "Ctrl+Alt+Shift+1"},
                 {AppAction::captureArea, "Ctrl+Alt+Shift+4"},
                 {AppAction::capturePreviousArea, "Ctrl+Alt+Shift+6"},
                 {AppAction::captureFullscreen, "Ctrl+Alt+Shift+3"},
                 {AppAction::captureWindow, "Ctrl+Alt+Shift+5"},
                 {AppAction::scrollingCapture, "Ctrl+Alt+Shift+8"},
                 {AppAction::captureText, "Ctrl+Alt+Shift+2"},
                 {AppAction::recordScreen, "Ctrl+Alt+Shift+7"},
                 {AppAction::pauseRecording, "Ctrl+Alt+Shift+P"},
                 {AppAction::pickColor, "Ctrl+Alt+Shift+C"},
                 {AppAction::measure, "Ctrl+Alt+Shift+M"}};
    for (const auto& n : names)
        EXPECT_EQ(store->displayName(n.action), QString(n.name));
    EXPECT_FALSE(store->shortcut(AppAction::selfTimer));
    // An action without a key has an empty name, unlike a key that cannot be named, which shows as
    // "?".
    EXPECT_EQ(store->displayName(AppAction::selfTimer), QString());
    EXPECT_FALSE(defaults->contains("shortcuts"));
    EXPECT_TRUE(grabber->grabCalls.isEmpty()); // loading registers nothing
}

TEST_F(ShortcutStoreTest, KeysAreNamedInTheLayoutTheStoreIsHanded) {
    auto french = KeyboardLayout::fromNames("fr");
    ASSERT_TRUE(french);
    const auto none = [] { return QList<Shortcut>(); };
    ShortcutStore inFrench(*defaults, *center, french.get(), none);
    ShortcutStore withoutLayout(*defaults, *center, nullptr, none);
    auto inUS = makeStore();
    // The 1 key types "&" without Shift on a French keyboard.
    EXPECT_EQ(inUS->displayName(AppAction::allInOne), "Ctrl+Alt+Shift+1");
    EXPECT_EQ(inFrench.displayName(AppAction::allInOne), "Ctrl+Alt+Shift+&");
    // Modifier names need no layout, so only the digit is lost.
    EXPECT_EQ(withoutLayout.displayName(AppAction::allInOne), "Ctrl+Alt+Shift+?");
    EXPECT_EQ(inFrench.layout(), french.get());
}

TEST_F(ShortcutStoreTest, StoredMembersDecodeOneByOne) {
    // Each row gives the stored text and the keys that three actions have after loading.
    // Shortcut(46, 2816) and Shortcut(18, 2816) are the factory keys of measure and allInOne, so
    // seeing them means that the stored member was absent or rejected. A negative code, an array
    // or a string in place of the object counts as malformed.
    const struct {
        const char* json;
        std::optional<Shortcut> area;    // captureArea afterwards
        std::optional<Shortcut> measure; // measure afterwards
        std::optional<Shortcut> allInOne;
    } cases[] = {
        // null keeps an action without a key; a missing member gets the factory key
        {R"({"captureArea":null})", std::nullopt, Shortcut(46, 2816), Shortcut(18, 2816)},
        // unknown members are ignored
        {R"({"noSuchAction":{"keyCode":1,"modifiers":256},"measure":{"keyCode":0,"modifiers":256}})",
         kFactoryArea, Shortcut(0, 256), Shortcut(18, 2816)},
        // a malformed member costs only its own action the stored key
        {R"({"captureArea":{"keyCode":21},"measure":{"keyCode":0,"modifiers":256},"allInOne":null})",
         kFactoryArea, Shortcut(0, 256), std::nullopt},
        {R"({"captureArea":"Ctrl+4","measure":{"keyCode":0,"modifiers":256},"allInOne":null})",
         kFactoryArea, Shortcut(0, 256), std::nullopt},
        {R"({"captureArea":{"keyCode":-3,"modifiers":0},"measure":[1,2],"allInOne":{"keyCode":7,"modifiers":512}})",
         kFactoryArea, Shortcut(46, 2816), Shortcut(7, 512)},
        {R"({"selfTimer":{"keyCode":"x"},"captureArea":null})", std::nullopt, Shortcut(46, 2816),
         Shortcut(18, 2816)},
        // not an object at all: the factory table
        {R"([1,2])", kFactoryArea, Shortcut(46, 2816), Shortcut(18, 2816)},
        {R"({"captureArea":)", kFactoryArea, Shortcut(46, 2816), Shortcut(18, 2816)},
    };
    for (const auto& c : cases) {
        storeJson(c.json);
        auto store = makeStore();
        EXPECT_EQ(store->shortcut(AppAction::captureArea), c.area) << c.json;
        EXPECT_EQ(store->shortcut(AppAction::measure), c.measure) << c.json;
        EXPECT_EQ(store->shortcut(AppAction::allInOne), c.allInOne) << c.json;
        // selfTimer has no factory key, so falling back from its malformed entry leaves it without
        // one.
        EXPECT_FALSE(store->shortcut(AppAction::selfTimer)) << c.json;
    }
}

TEST_F(ShortcutStoreTest, SetMovesAKeyFromOneActionToAnotherAndSavesBoth) {
    auto store = makeStore();
    QSignalSpy registered(store.get(), &ShortcutStore::shortcutsChanged);
    store->set(kFactoryArea, AppAction::measure);
    EXPECT_FALSE(store->shortcut(AppAction::captureArea));
    EXPECT_EQ(store->shortcut(AppAction::measure), kFactoryArea);
    const QJsonObject saved = storedJson();
    // Actions without a key are saved too: 10 members hold a key here and the other 9 are null.
    EXPECT_EQ(saved.size(), 19);
    EXPECT_TRUE(saved.value("captureArea").isNull());
    EXPECT_EQ(Shortcut::fromJson(saved.value("measure")), kFactoryArea);
    EXPECT_TRUE(saved.value("selfTimer").isNull());
    EXPECT_EQ(registered.count(), 1);
    // The eleven factory keys less one: measure gave up its M key for the one of captureArea,
    // which is left with none.
    EXPECT_EQ(grabber->held.size(), 10);

    // The same key again changes nothing but still saves and registers.
    defaults->remove("shortcuts");
    store->set(kFactoryArea, AppAction::measure);
    EXPECT_EQ(store->shortcut(AppAction::measure), kFactoryArea);
    // The entry was removed just above, so only a new save can have put it back.
    EXPECT_TRUE(defaults->contains("shortcuts"));
    EXPECT_EQ(registered.count(), 2);

    store->set(std::nullopt, AppAction::measure);
    EXPECT_FALSE(store->shortcut(AppAction::measure));
    EXPECT_TRUE(storedJson().value("measure").isNull());

    // What was saved is what the next launch loads.
    store->set(Shortcut(0, 4096), AppAction::selfTimer);
    // The second store reads the same defaults. It matters that captureArea and measure were saved
    // as null: had they been left out, loading would give them their factory keys again and the
    // maps would differ.
    auto reloaded = makeStore();
    EXPECT_EQ(reloaded->shortcuts(), store->shortcuts());
}

TEST_F(ShortcutStoreTest, ClassicKeysTakeOverTheirActionsKeys) {
    auto store = makeStore();
    // Print goes to an unrelated action first, so that the switch has to take it away from there.
    store->set(kPrint, AppAction::pickColor);
    // A classic key counts only on its own action; Print on pickColor is not enough.
    EXPECT_FALSE(store->usesClassicKeys());
    store->useClassicKeys();
    EXPECT_FALSE(store->shortcut(AppAction::pickColor));
    EXPECT_EQ(store->shortcut(AppAction::captureFullscreen), kPrint);
    EXPECT_EQ(store->shortcut(AppAction::captureArea), Shortcut(105, Shortcut::shift));
    EXPECT_EQ(store->shortcut(AppAction::allInOne), Shortcut(105, Shortcut::option));
    EXPECT_TRUE(store->usesClassicKeys());
    EXPECT_TRUE(store->offeredClassicKeys().isEmpty());
    // The factory keys of the three are gone, the others stay.
    for (const Shortcut& s : store->shortcuts())
        EXPECT_NE(s, kFactoryArea);
    // Code 23 with 2816 is Ctrl+Alt+Shift+5, the factory key, which the switch has no reason to
    // touch.
    EXPECT_EQ(store->shortcut(AppAction::captureWindow), Shortcut(23, 2816));
    EXPECT_EQ(Shortcut::fromJson(storedJson().value("captureArea")), Shortcut(105, 512));
}

// A window manager binds Print and Alt+Print to its own screenshot command: another client
// holds them, whatever the desktop's settings say.
TEST_F(ShortcutStoreTest, KeysAnotherClientHoldsAreNeitherOfferedNorTakenFromWorkingKeys) {
    // Shift+Print stays out of the refused set, so exactly one of the three classic keys is free.
    const Shortcut shiftPrint(105, Shortcut::shift), altPrint(105, Shortcut::option);
    grabber->refused = {kPrint, altPrint};
    auto store = makeStore();
    // Grabs the factory keys first, so that idOf() can show further down that they are still held
    // after the switch.
    store->registerAll();
    // The system list is empty in this test, so these two can only have been found by asking the
    // grabber.
    EXPECT_EQ(store->takenClassicKeys(), QList<Shortcut>({kPrint, altPrint}));
    EXPECT_TRUE(store->classicKeysTaken());
    const auto offered = store->offeredClassicKeys();
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered[0].action, AppAction::captureArea);

    const QMap<AppAction, Shortcut> before = store->shortcuts();
    store->useClassicKeys();
    // Fullscreen and all-in-one keep the keys that work; area capture takes Shift+Print.
    EXPECT_EQ(store->shortcut(AppAction::captureFullscreen), before[AppAction::captureFullscreen]);
    EXPECT_EQ(store->shortcut(AppAction::allInOne), before[AppAction::allInOne]);
    EXPECT_EQ(store->shortcut(AppAction::captureArea), shiftPrint);
    // A refusal remembers the key that was asked for, not the one the action still has. The kept
    // keys registered without trouble, so there are no conflicts.
    EXPECT_EQ(store->refused(), (QMap<AppAction, Shortcut>{{AppAction::captureFullscreen, kPrint},
                                                           {AppAction::allInOne, altPrint}}));
    EXPECT_TRUE(store->conflicts().isEmpty());
    for (AppAction action : {AppAction::captureFullscreen, AppAction::allInOne})
        EXPECT_TRUE(grabber->idOf(*store->shortcut(action)))
            << AppActions::rawValue(action).toStdString();
    EXPECT_EQ(Shortcut::fromJson(storedJson().value("captureFullscreen")),
              before[AppAction::captureFullscreen]);

    // One key asked for by hand: refused the same way, and nothing is saved or registered.
    const qsizetype grabs = grabber->grabCalls.size();
    defaults->remove("shortcuts");
    store->set(altPrint, AppAction::measure);
    EXPECT_EQ(store->shortcut(AppAction::measure), before[AppAction::measure]);
    EXPECT_EQ(store->refused().value(AppAction::measure), altPrint);
    EXPECT_FALSE(defaults->contains("shortcuts"));
    EXPECT_EQ(grabber->grabCalls.size(), grabs);

    // A key that works clears the action's refusal; so does loading again.
    store->set(Shortcut(0, 4096), AppAction::measure);
    EXPECT_FALSE(store->refused().contains(AppAction::measure));
    store->load();
    EXPECT_TRUE(store->refused().isEmpty());
}

TEST_F(ShortcutStoreTest, RegisterAllReportsConflictsAndSystemKeysBeforeItsSignal) {
    grabber->refused.insert(Shortcut(18, 2816)); // another client holds the all-in-one key
    // The desktop lists Shift+Print but the fake does not refuse it, so the key registers and is
    // only marked as reserved. This keeps conflicts and system keys apart in the checks below.
    system = {Shortcut(105, Shortcut::shift)};
    auto store = makeStore();
    // This set() saves and signals as well, so it comes before the connection; the slot then
    // records just what registerAll() emits.
    store->set(Shortcut(105, Shortcut::shift), AppAction::selfTimer);

    QList<QSet<AppAction>> seen;
    bool takenSeen = false;
    QObject::connect(store.get(), &ShortcutStore::shortcutsChanged, [&] {
        seen << store->conflicts() << store->systemReserved();
        takenSeen = store->classicKeysTaken();
    });
    store->registerAll();
    // One emission appends two sets, so a size of 2 also shows that the signal came once.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0], QSet<AppAction>{AppAction::allInOne});
    EXPECT_EQ(seen[1], QSet<AppAction>{AppAction::selfTimer});
    // Shift+Print is one of the classic keys, and being in the desktop's list is enough for it to
    // count as taken.
    EXPECT_TRUE(takenSeen);
    EXPECT_EQ(store->shortcut(AppAction::allInOne), Shortcut(18, 2816)); // kept and saved

    // The conflict goes away once the key registers again.
    grabber->refused.clear();
    system.clear();
    // Conflicts and reserved keys are worked out anew in each round, so nothing from the previous
    // one remains.
    store->registerAll();
    EXPECT_TRUE(store->conflicts().isEmpty());
    EXPECT_TRUE(store->systemReserved().isEmpty());
    EXPECT_FALSE(store->classicKeysTaken());
}

TEST_F(ShortcutStoreTest, APressedKeyReachesTheHandlerWithItsAction) {
    auto store = makeStore();
    QList<AppAction> performed;
    store->handler = [&](AppAction a) { performed << a; };
    store->registerAll();
    // The press travels from the fake by ID to the center, whose queued closure calls the store's
    // handler with the action. Dereferencing idOf() relies on registerAll() having grabbed the
    // key.
    grabber->press(*grabber->idOf(kFactoryArea));
    QCoreApplication::processEvents();
    EXPECT_EQ(performed, QList<AppAction>{AppAction::captureArea});
}

TEST_F(ShortcutStoreTest, AKeyLostDuringASuspensionBecomesAConflict) {
    auto store = makeStore();
    store->registerAll();
    center->suspend();
    grabber->refused.insert(kFactoryArea);
    center->resume();
    // The store did not register again here, so it must have learned of the loss from the center's
    // failed resume.
    EXPECT_EQ(store->conflicts(), QSet<AppAction>{AppAction::captureArea});
    EXPECT_FALSE(grabber->idOf(kFactoryArea));
}
