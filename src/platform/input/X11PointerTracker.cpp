#include "platform/input/X11PointerTracker.h"

#include "platform/clock/HostClock.h"
#include "platform/input/RawInputReader.h"

#include <cmath>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

constexpr double kLongestCatchUp = 1.0; // seconds

// Button numbers of the left and right buttons; 2 is the middle one, 4 to 7 the wheel.
bool isClickButton(uint32_t button) {
    return button == 1 || button == 3;
}

void run(std::unique_ptr<RawInputReader> reader, PointerTracker::Handlers handlers, double hz,
         std::atomic<bool>& stopping, int wakeFd) {
    const double period = 1.0 / hz;
    const double origin = HostClock::now();
    long tick = 0; // deadlines are origin + tick × period, so timing errors never add up
    while (!stopping.load()) {
        for (const RawInputEvent& event : reader->readPending()) {
            const double now = HostClock::now();
            if (event.kind == RawInputEvent::Kind::keyPress) {
                handlers.key(now);
            } else if (isClickButton(event.code)) {
                if (const auto at = reader->pointer())
                    handlers.click(now, *at);
            }
        }
        const double now = HostClock::now();
        const double deadline = origin + double(tick) * period;
        if (now >= deadline) {
            if (const auto at = reader->pointer())
                handlers.sample(now, *at);
            // A thread held up briefly catches up on the deadlines it missed; one held up for
            // longer starts again from now rather than sample in a long burst.
            ++tick;
            if (now - (origin + double(tick) * period) > kLongestCatchUp)
                tick = long(std::floor((now - origin) / period)) + 1;
            continue; // the pointer query may have queued events: read them first
        }
        const double wait = deadline - now;
        timespec timeout{time_t(wait), long((wait - std::floor(wait)) * 1e9)};
        pollfd fds[2] = {{reader->fileDescriptor(), POLLIN, 0}, {wakeFd, POLLIN, 0}};
        ppoll(fds, 2, &timeout, nullptr);
    }
}

} // namespace

std::unique_ptr<PointerTracker> PointerTracker::create() {
    return std::make_unique<X11PointerTracker>();
}

X11PointerTracker::~X11PointerTracker() {
    stop();
}

bool X11PointerTracker::start(Handlers handlers, double hz) {
    stop();
    if (!(hz > 0) || !handlers.sample || !handlers.click || !handlers.key)
        return false;
    auto reader = RawInputReader::open(RawInputReader::keys | RawInputReader::buttons);
    if (!reader)
        return false;
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0)
        return false;
    stopping_ = false;
    thread_ =
        std::thread(run, std::move(reader), std::move(handlers), hz, std::ref(stopping_), wakeFd_);
    return true;
}

void X11PointerTracker::stop() {
    if (thread_.joinable()) {
        stopping_ = true;
        const uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
        thread_.join();
    }
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
        wakeFd_ = -1;
    }
}
