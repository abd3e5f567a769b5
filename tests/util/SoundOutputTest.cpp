// Sounds play only where something can play them: without a sound server or card the sound
// library would print its device errors on every capture.
#include "platform/sound/CanberraSoundPlayer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(SoundOutputTest, ASoundServerOrACardIsNeededToPlay) {
    QTemporaryDir withServer, without;
    ASSERT_TRUE(QDir(withServer.path()).mkpath("pulse"));
    QFile socket(withServer.path() + "/pulse/native");
    ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
    const struct {
        const char* label;
        QString pulseServer;
        QString runtimeDir;
        QByteArray cards;
        bool exists;
    } cases[] = {
        {"nothing", {}, {}, {}, false},
        {"no soundcards", {}, without.path(), "--- no soundcards ---\n", false},
        {"a card", {}, without.path(), " 0 [PCH ]: HDA-Intel - HDA Intel PCH\n", true},
        {"a server by name", "unix:/run/pulse/native", without.path(), {}, true},
        {"a server socket", {}, withServer.path(), {}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CanberraSoundPlayer::outputExists(c.pulseServer, c.runtimeDir, c.cards), c.exists)
            << c.label;
}
