#pragma once

#include "core/Defaults.h"
#include "hotkeys/FakeHotKeyGrabber.h"
#include "hotkeys/HotKeyCenter.h"
#include "hotkeys/ShortcutStore.h"
#include "platform/hotkeys/KeyboardLayout.h"
#include "settings/SettingsEnvironment.h"

#include <QFile>
#include <QtConcurrent>
#include <memory>

// A settings environment on fakes: hot keys without a display, a US keyboard layout, a
// fresh settings file, desktop screenshot keys the test sets, a counted beep.
struct SettingsFixture {
    SettingsFixture() {
        QFile::remove(Defaults::shared().fileName());
        Defaults::shared().reloadForTesting();
        KeyboardLayout::setCurrentForTesting(layout.get());
        auto fake = std::make_unique<FakeHotKeyGrabber>();
        grabber = fake.get();
        hotKeys = std::make_unique<HotKeyCenter>(std::move(fake));
        store = std::make_unique<ShortcutStore>(*hotKeys, [this] { return system; });
        store->registerAll();
        environment.shortcuts = store.get();
        environment.hotKeys = hotKeys.get();
        environment.versionText = "Version 3.2 (77)";
        environment.checkIntelligence = [this] { return QtFuture::makeReadyFuture(aiReady); };
        environment.intelligenceStatus = [] { return QString("No model server is set"); };
        environment.hasKeyboardSettings = [this] { return keyboardSettings; };
        environment.openKeyboardSettings = [this] { ++keyboardSettingsOpened; };
        environment.beep = [this] { ++beeps; };
    }
    ~SettingsFixture() { KeyboardLayout::resetCurrentForTesting(); }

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
