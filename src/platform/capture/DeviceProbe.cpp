#include "platform/capture/DeviceProbe.h"

#include "platform/capture/X11Connection.h"

#include <QDir>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <xcb/xtest.h>

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
}

namespace DeviceProbe {

bool microphoneAvailable() {
    avdevice_register_all();
    const AVInputFormat* pulse = av_find_input_format("pulse");
    if (!pulse)
        return false;
    AVDeviceInfoList* list = nullptr;
    if (avdevice_list_input_sources(pulse, nullptr, nullptr, &list) < 0 || !list)
        return false;
    bool found = false;
    for (int i = 0; i < list->nb_devices; ++i) {
        const QByteArray name = list->devices[i]->device_name;
        if (!name.endsWith(".monitor"))
            found = true;
    }
    avdevice_free_list_devices(&list);
    return found;
}

bool cameraAvailable() {
    const QStringList nodes = QDir("/dev").entryList({"video*"}, QDir::System);
    for (const QString& node : nodes) {
        const int fd = ::open(QFile::encodeName("/dev/" + node).constData(),
                              O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        v4l2_capability capability{};
        const bool capture =
            ioctl(fd, VIDIOC_QUERYCAP, &capability) == 0 &&
            ((capability.capabilities & V4L2_CAP_DEVICE_CAPS ? capability.device_caps
                                                             : capability.capabilities) &
             V4L2_CAP_VIDEO_CAPTURE);
        ::close(fd);
        if (capture)
            return true;
    }
    return false;
}

bool syntheticInputAvailable() {
    X11Connection* connection = X11Connection::shared();
    return connection && connection->extensionPresent(&xcb_test_id);
}

} // namespace DeviceProbe
