#include "shell/RecordingStateSource.h"

namespace {
class LiveRecordingState : public RecordingStateSource {
public:
    std::optional<double> elapsed() const override {
        RecordingController& controller = RecordingController::shared();
        if (!controller.startDate())
            return std::nullopt;
        return controller.elapsed();
    }
    void stop(bool discard) override {
        RecordingController& controller = RecordingController::shared();
        if (discard)
            controller.discard();
        else
            controller.stop();
    }
    void togglePause() override { RecordingController::shared().togglePause(); }
};
} // namespace

RecordingStateSource& RecordingStateSource::live() {
    static LiveRecordingState source;
    return source;
}
