#pragma once

#include "platform/capture/DeviceProbe.h"

#include <QFuture>
#include <QList>
#include <optional>

// The cameras and microphones recordings can use, and whether they can be used. Lists are
// read on a worker (probing devices blocks); results come back as futures. Linux asks
// nobody for access: a device is usable when it opens.
namespace MediaDevices {

enum class MediaType { video, audio };

// True when a camera node (video) or the default PulseAudio source (audio) opens; a node
// that refuses us (EACCES) gives false. Never shows anything.
QFuture<bool> requestAccess(MediaType type);
// The camera to show: the one whose id is `preferred` when it is connected, else the first;
// with the access found (denied: cameras exist but none opens for us; none: no camera).
struct CameraChoice {
    DeviceProbe::CameraAccess access = DeviceProbe::CameraAccess::none;
    QString device; // the camera's id (by-id link or node); empty unless granted
};
QFuture<CameraChoice> chooseCamera(const std::optional<QString>& preferred);
// V4L2 capture devices; id = the /dev/v4l/by-id link where there is one.
QFuture<QList<MediaDeviceInfo>> cameras();
// PulseAudio sources that are not monitors of an output; id = the source name.
QFuture<QList<MediaDeviceInfo>> microphones();

} // namespace MediaDevices
