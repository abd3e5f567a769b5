/*
 * Lists PulseAudio sources through libavdevice and V4L2 capture nodes through the kernel, and
 * answers the yes-or-no questions from those lists. Each call probes afresh and keeps no state
 * here, so results follow devices as they come and go. Camera checks go through cameras(), which
 * opens each node briefly; cameraAccess() tries the nodes again only to learn why none was usable.
 * soundSourceFor() joins the two sides by matching a camera's link name against the microphone
 * ids.
 */
#include "platform/capture/DeviceProbe.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <optional>
#include <sys/ioctl.h>
#include <unistd.h>

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
}

namespace {

const AVInputFormat* pulseInput() {
    avdevice_register_all();
    return av_find_input_format("pulse");
}

// The node's name when it opens for reading and captures video.
std::optional<QString> captureNodeName(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    v4l2_capability capability{};
    // One physical device can own several nodes. When V4L2_CAP_DEVICE_CAPS is set, device_caps
    // describes this node alone while capabilities covers the whole device, so testing the latter
    // would also accept a metadata node of a camera.
    const bool capture =
        ioctl(fd, VIDIOC_QUERYCAP, &capability) == 0 &&
        ((capability.capabilities & V4L2_CAP_DEVICE_CAPS ? capability.device_caps
                                                         : capability.capabilities) &
         V4L2_CAP_VIDEO_CAPTURE);
    ::close(fd);
    if (!capture)
        return std::nullopt;
    return QString::fromUtf8(reinterpret_cast<const char*>(capability.card));
}

} // namespace

namespace DeviceProbe {

QList<MediaDeviceInfo> microphones() {
    const AVInputFormat* pulse = pulseInput();
    if (!pulse)
        return {};
    AVDeviceInfoList* list = nullptr;
    if (avdevice_list_input_sources(pulse, nullptr, nullptr, &list) < 0 || !list)
        return {};
    QList<MediaDeviceInfo> result;
    for (int i = 0; i < list->nb_devices; ++i) {
        const QString id = QString::fromUtf8(list->devices[i]->device_name);
        if (id.endsWith(QLatin1String(".monitor")))
            continue;
        const char* description = list->devices[i]->device_description;
        result.append({id, description ? QString::fromUtf8(description) : id});
    }
    // The ids and names were copied into QStrings above, so the list can go.
    avdevice_free_list_devices(&list);
    return result;
}

QList<MediaDeviceInfo> cameras() {
    // Stable names first: a by-id link survives replugging, /dev/videoN does not.
    QHash<QString, QString> links;
    const QFileInfoList byId =
        QDir("/dev/v4l/by-id").entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    // Maps node to link, for example /dev/video0 to its by-id path. The first link found for a
    // node wins.
    for (const QFileInfo& link : byId)
        if (link.isSymLink() && !links.contains(link.canonicalFilePath()))
            links.insert(link.canonicalFilePath(), link.absoluteFilePath());
    QList<MediaDeviceInfo> result;
    QStringList nodes = QDir("/dev").entryList({"video*"}, QDir::System);
    // Sorts by the number after "video", so video2 comes before video10, which a plain string sort
    // would reverse.
    std::sort(nodes.begin(), nodes.end(), [](const QString& a, const QString& b) {
        return a.mid(5).toInt() < b.mid(5).toInt();
    });
    for (const QString& node : nodes) {
        const QString path = "/dev/" + node;
        if (const auto name = captureNodeName(path))
            result.append({links.value(path, path), name->isEmpty() ? node : *name});
    }
    return result;
}

bool microphoneOpens() {
    const AVInputFormat* pulse = pulseInput();
    if (!pulse)
        return false;
    AVFormatContext* input = nullptr;
    // A failed open frees the context itself, so only the success path closes it.
    if (avformat_open_input(&input, "@DEFAULT_SOURCE@", pulse, nullptr) < 0)
        return false;
    avformat_close_input(&input);
    return true;
}

bool cameraOpens() {
    return !cameras().isEmpty();
}

CameraAccess cameraAccess() {
    if (!cameras().isEmpty())
        return CameraAccess::granted;
    for (const QString& node : QDir("/dev").entryList({"video*"}, QDir::System)) {
        // Reached only when no node can capture. A node that opens here, or fails with an error
        // other than EACCES, does not count as denied.
        const int fd = ::open(QFile::encodeName("/dev/" + node).constData(),
                              O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        else if (errno == EACCES)
            return CameraAccess::denied;
    }
    return CameraAccess::none;
}

std::optional<QString> matchingSoundSource(const QString& videoID, const QStringList& sources) {
    const QString link = QFileInfo(videoID).fileName();
    const qsizetype video = link.lastIndexOf(QLatin1String("-video-index"));
    // "usb-" takes four characters, so an index of 4 or less means there is no serial between the
    // prefix and the suffix.
    if (!link.startsWith(QLatin1String("usb-")) || video <= 4)
        return std::nullopt;
    // "usb-Cam_12-video-index0" gives "usb-Cam_12-". The closing dash keeps it from matching a
    // source of "usb-Cam_123".
    const QString serial = link.left(video) + u'-';
    for (const QString& source : sources)
        if (source.startsWith(QLatin1String("alsa_input.") + serial))
            return source;
    return std::nullopt;
}

std::optional<QString> soundSourceFor(const QString& videoID) {
    QStringList names;
    for (const MediaDeviceInfo& source : microphones())
        names << source.id;
    return matchingSoundSource(videoID, names);
}

bool microphoneAvailable() {
    return !microphones().isEmpty();
}

bool cameraAvailable() {
    return !cameras().isEmpty();
}

} // namespace DeviceProbe
