/*
 * Hands each DeviceProbe query to Async::run and returns its future.
 */
#include "recording/MediaDevices.h"

#include "core/Async.h"

namespace MediaDevices {

QFuture<bool> requestAccess(MediaType type) {
    // The type is captured by value because the task may run after this function returns. Anything
    // but video tests the microphone.
    return Async::run([type] {
        return type == MediaType::video ? DeviceProbe::cameraOpens()
                                        : DeviceProbe::microphoneOpens();
    });
}

QFuture<QList<MediaDeviceInfo>> cameras() {
    return Async::run([] { return DeviceProbe::cameras(); });
}

QFuture<QList<MediaDeviceInfo>> microphones() {
    return Async::run([] { return DeviceProbe::microphones(); });
}

} // namespace MediaDevices
