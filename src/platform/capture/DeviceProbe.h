#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class X11Connection;

// One camera or microphone: the id to record from and a name for people.
struct MediaDeviceInfo {
    QString id;
    QString name;
    bool operator==(const MediaDeviceInfo&) const = default;
};

// Read-only checks of what the machine offers; none of them asks the user for anything.
// All of them block for a moment: call them off the GUI thread.
namespace DeviceProbe {
// PulseAudio sources other than sinks' monitors; id = the source name.
QList<MediaDeviceInfo> microphones();
// V4L2 devices that open for reading and can capture video; id = the /dev/v4l/by-id link
// that points at the node where there is one, else the node (/dev/videoN).
QList<MediaDeviceInfo> cameras();
// Whether recording could start: the default PulseAudio source opens; some camera node
// opens for reading (a node refused with EACCES does not count).
bool microphoneOpens();
bool cameraOpens();
// Whether a camera can be used: one opens (granted); none does, but some node refuses us
// with EACCES (denied: the user is not in the node's group); no node at all (none).
enum class CameraAccess { granted, denied, none };
CameraAccess cameraAccess();

// The PulseAudio source of the same USB device as the video device `videoID` (its
// /dev/v4l/by-id link), if any: udev names both after the device's serial id, the link
// "usb-<serial>-video-index<N>" and the source "alsa_input.usb-<serial>-<interface>.<profile>".
std::optional<QString> soundSourceFor(const QString& videoID);
// The same match over a list of source names. Pure.
std::optional<QString> matchingSoundSource(const QString& videoID, const QStringList& sources);

// A PulseAudio source other than a sink's monitor exists.
bool microphoneAvailable();
// A V4L2 device that opens for reading and can capture video.
bool cameraAvailable();
// The X server on the application's `connection` offers XTEST (synthetic input); false
// without a connection.
bool syntheticInputAvailable(const X11Connection* connection);
// The X server delivers XInput 2 raw key presses of every application (what keystroke
// captions and the countdown's Esc read); opens and closes a connection of its own.
bool keystrokesAvailable();
} // namespace DeviceProbe
