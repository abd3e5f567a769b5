/*
 * Wires a fake key grabber, a hot key center, a shortcut store and in-memory settings into one
 * SettingsEnvironment. The environment gets plain pointers and lambdas holding this, so the
 * fixture must not be moved and must outlive the pages built on it. Tests change its fields, and
 * the lambdas read them at the next call.
 */
#pragma once

#include "core/Defaults.h"
#include "hotkeys/FakeHotKeyGrabber.h"
#include "hotkeys/HotKeyCenter.h"
#include "hotkeys/ShortcutStore.h"
#include "platform/hotkeys/KeyboardLayout.h"
#include "settings/SettingsEnvironment.h"

#include <QtConcurrent>
#include <memory>

// A settings environment on fakes: hot keys without a display, a US keyboard layout, fresh
// settings of its own in memory, desktop screenshot keys the test sets, a counted beep.
struct SettingsFixture {
    SettingsFixture() {
        // The raw pointer is taken before ownership moves to the center, so tests can still reach
        // the grabber.
        auto fake = std::make_unique<FakeHotKeyGrabber>();
        grabber = fake.get();
        hotKeys = std::make_unique<HotKeyCenter>(std::move(fake));
        store = std::make_unique<ShortcutStore>(*defaults, *hotKeys, layout.get(),
                                                [this] { return system; });
        store->registerAll();
        environment.defaults = defaults.get();
        environment.shortcuts = store.get();
        environment.hotKeys = hotKeys.get();
        environment.versionText = "Version 3.2 (77)";
        environment.shortVersion = "3.2";
        environment.checkIntelligence = [this] { return QtFuture::makeReadyFuture(aiReady); };
        environment.intelligenceStatus = [] { return QString("No model server is set"); };
        environment.hasKeyboardSettings = [this] { return keyboardSettings; };
        environment.openKeyboardSettings = [this] { ++keyboardSettingsOpened; };
        environment.beep = [this] { ++beeps; };
    }
    // Declaration order carries the lifetimes: settings, layout and center exist before the store
    // that uses them and are destroyed after it.
    std::unique_ptr<Defaults> defaults = Defaults::inMemory();
    std::unique_ptr<KeyboardLayout> layout = KeyboardLayout::fromNames("us");
    FakeHotKeyGrabber* grabber = nullptr;
    std::unique_ptr<HotKeyCenter> hotKeys;
    QList<Shortcut> system;
    std::unique_ptr<ShortcutStore> store;
    SettingsEnvironment environment;
    bool aiReady = false;
    bool keyboardSettings = true;
    int keyboardSettingsOpened = 0;
    int beeps = 0;
};
