#include "capture/core/Sound.h"

#include "core/AppPaths.h"
#include "core/Defaults.h"
#include "core/settings/CapturePrefs.h"
#include "platform/sound/SoundPlayer.h"

#include <QFile>
#include <QFileInfo>

// The sounds are compiled into the static library; referencing their initialiser keeps
// the linker from dropping them.
static void initSoundResources() {
    Q_INIT_RESOURCE(Sounds);
}

namespace {
bool enabled(const Defaults& defaults) {
    return CapturePrefs::playSound.value(defaults);
}

// The sound service plays files by path: copy a bundled sound into the private runtime
// folder once and play it from there.
QString bundledFile(const QString& name) {
    initSoundResources();
    const QString path = AppPaths::runtimeSubfolder("sounds") + "/" + name;
    if (!QFileInfo::exists(path))
        QFile::copy(":/sounds/" + name, path);
    return path;
}
} // namespace

namespace Sound {

void playShutter(SoundPlayer& player, const Defaults& defaults) {
    if (enabled(defaults))
        player.playEvent("camera-shutter", "bell");
}

void playStart(SoundPlayer& player, const Defaults& defaults) {
    if (enabled(defaults))
        player.playFile(bundledFile("record-start.wav"));
}

void playStop(SoundPlayer& player, const Defaults& defaults) {
    if (enabled(defaults))
        player.playFile(bundledFile("record-stop.wav"));
}

} // namespace Sound
