/*
 * Passes the status item's questions and commands on to the recording controller, with no state of
 * its own beyond the reference.
 */
#include "shell/RecordingStateSource.h"

namespace {
class LiveRecordingState : public RecordingStateSource {
public:
    explicit LiveRecordingState(RecordingController& controller)
        : controller_(controller) {}

    std::optional<double> elapsed() const override {
        // The start date decides, so a caller can tell no recording from one at its first moment.
        if (!controller_.startDate())
            return std::nullopt;
        return controller_.elapsed();
    }
    void stop(bool discard) override {
        if (discard)
            controller_.discard();
        else
            controller_.stop();
    }
    void togglePause() override { controller_.togglePause(); }

private:
    RecordingController& controller_;
};
} // namespace

std::unique_ptr<RecordingStateSource> RecordingStateSource::live(RecordingController& controller) {
    return std::make_unique<LiveRecordingState>(controller);
}
