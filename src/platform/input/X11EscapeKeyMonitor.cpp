#include "platform/input/X11EscapeKeyMonitor.h"

#include "platform/input/RawInputReader.h"

#include <QGuiApplication>
#include <QSocketNotifier>

namespace {
constexpr uint32_t kEscapeKeysym = 0xff1b;
constexpr uint32_t kEscapeKeycode = 9; // Esc on every standard keymap
} // namespace

std::unique_ptr<EscapeKeyMonitor> EscapeKeyMonitor::create() {
    return std::make_unique<X11EscapeKeyMonitor>();
}

X11EscapeKeyMonitor::X11EscapeKeyMonitor() = default;

X11EscapeKeyMonitor::~X11EscapeKeyMonitor() {
    stop();
}

bool X11EscapeKeyMonitor::start(std::function<void()> onEscape) {
    stop();
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    reader_ = RawInputReader::open(RawInputReader::keys);
    if (!reader_)
        return false;
    escapeKeycode_ = reader_->keycode(kEscapeKeysym, kEscapeKeycode);
    onEscape_ = std::move(onEscape);
    notifier_ = std::make_unique<QSocketNotifier>(reader_->fileDescriptor(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
    return true;
}

void X11EscapeKeyMonitor::readEvents() {
    if (!reader_)
        return;
    for (const RawInputEvent& event : reader_->readPending()) {
        if (event.kind != RawInputEvent::Kind::keyPress || event.code != escapeKeycode_)
            continue;
        // The handler may stop the monitor, which drops the handler and the reader.
        const auto handler = onEscape_;
        if (handler)
            handler();
        if (!reader_)
            return;
    }
}

void X11EscapeKeyMonitor::stop() {
    notifier_.reset();
    onEscape_ = nullptr;
    reader_.reset();
}
