/*
 * Runs each device probe as a task through Async::run and returns its future. No state is kept
 * between calls, so each call probes the devices again.
 */
#include "recording/core/MediaDevices.h"

#include "core/Async.h"

namespace MediaDevices {

QFuture<bool> requestAccess(MediaType type) {
    return Async::run([type] {
        return type == MediaType::video ? DeviceProbe::cameraOpens()
                                        : DeviceProbe::microphoneOpens();
    });
}

QFuture<CameraChoice> chooseCamera(const std::optional<QString>& preferred) {
    // Captures `preferred` by value, since the caller's reference may be gone by the time the task
    // runs.
    return Async::run([preferred] {
        const QList<MediaDeviceInfo> cameras = DeviceProbe::cameras();
        // An empty list alone cannot tell refused cameras from absent ones, so the access is
        // probed separately.
        if (cameras.isEmpty())
            return CameraChoice{DeviceProbe::cameraAccess(), {}};
        for (const MediaDeviceInfo& camera : cameras)
            if (preferred && camera.id == *preferred)
                return CameraChoice{DeviceProbe::CameraAccess::granted, camera.id};
        return CameraChoice{DeviceProbe::CameraAccess::granted, cameras.first().id};
    });
}

QFuture<QList<MediaDeviceInfo>> cameras() {
    return Async::run([] { return DeviceProbe::cameras(); });
}

QFuture<QList<MediaDeviceInfo>> microphones() {
    return Async::run([] { return DeviceProbe::microphones(); });
}

} // namespace MediaDevices
