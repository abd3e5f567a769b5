/*
 * Reads the device lists and the keystroke check through replaceable source functions and keeps
 * the last results for pages to show. Each kind of read has a busy flag that allows one at a time,
 * and a signal is sent only when a result differs from the one held.
 */
#include "settings/RecordingInputs.h"

#include "core/Async.h"
#include "recording/core/MediaDevices.h"

RecordingInputs::Sources RecordingInputs::Sources::system() {
    Sources sources;
    sources.microphones = MediaDevices::microphones;
    sources.cameras = MediaDevices::cameras;
    sources.keystrokes = [] { return Async::run(DeviceProbe::keystrokesAvailable); };
    return sources;
}

RecordingInputs::RecordingInputs(Sources sources, QObject* parent)
    : QObject(parent)
    , sources_(std::move(sources)) {}

RecordingInputs::~RecordingInputs() = default;

void RecordingInputs::refreshDevices(bool force) {
    if (readingDevices_ || !sources_.microphones || !sources_.cameras)
        return;
    // With a limit of 3000 ms, a call 2000 ms after the last finished read returns here, and one
    // at 3000 ms reads again.
    if (!force && devicesRead_.isValid() && devicesRead_.elapsed() < kFreshMs)
        return;
    readingDevices_ = true;
    // Both lists arrive together, so a page never shows one new list beside an old one.
    sources_.microphones()
        .then(this,
              [this](const QList<MediaDeviceInfo>& microphones) {
                  // The cameras are read only after the microphones succeed. This returns a future
                  // inside a future, which unwrap() flattens so that one failure handler covers
                  // both reads.
                  return sources_.cameras().then(
                      this, [microphones](const QList<MediaDeviceInfo>& cameras) {
                          return std::pair{microphones, cameras};
                      });
              })
        .unwrap()
        .then(this,
              [this](const std::pair<QList<MediaDeviceInfo>, QList<MediaDeviceInfo>>& lists) {
                  readingDevices_ = false;
                  devicesRead_.start();
                  if (lists.first == microphones_ && lists.second == cameras_)
                      return;
                  // Both lists are replaced before the signal, so its receivers can read either.
                  microphones_ = lists.first;
                  cameras_ = lists.second;
                  Q_EMIT devicesChanged();
              })
        .onFailed(this, [this] { readingDevices_ = false; });
}

void RecordingInputs::refreshKeystrokes() {
    if (checkingKeys_ || !sources_.keystrokes)
        return;
    checkingKeys_ = true;
    sources_.keystrokes()
        .then(this,
              [this](bool available) {
                  checkingKeys_ = false;
                  // An empty optional equals neither answer, so the first check signals even when
                  // it finds false.
                  if (keystrokes_ == available)
                      return;
                  keystrokes_ = available;
                  Q_EMIT keystrokesChanged();
              })
        .onFailed(this, [this] { checkingKeys_ = false; });
}
