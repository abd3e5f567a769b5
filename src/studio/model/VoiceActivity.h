#pragma once

#include "platform/media/StopCheck.h"

#include <QFuture>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

// Whether somebody speaks, window by window (50 ms) over a recording's source time: an
// energy detector whose threshold follows the recording's own noise level, with short gaps
// inside speech filled and short bursts dropped. Computed once per opened recording and
// never saved; an immutable value, safe to read from any thread.
class VoiceActivity {
public:
    // The window length analyze() uses, in seconds.
    static constexpr double kStep = 0.05;
    // 1e9 s stands for "never" in sinceSpeech() and untilSpeech().
    static constexpr double kNever = 1e9;

    // Builds the record from a speaking mask, one entry per window of `step` seconds.
    VoiceActivity(double step, std::vector<bool> speaking);

    // The voice activity of the recording's sound (every audio track, mixed): none when it
    // has no audio track, cannot be read, or holds fewer than 5 windows. Blocking; stops
    // early (giving none) when `stop` asks.
    static std::optional<VoiceActivity> analyze(const QString& path, const StopCheck& stop = {});
    // analyze() on a worker thread; cancelling the future stops the reading.
    static QFuture<std::optional<VoiceActivity>> analyzeAsync(const QString& path);
    // The detector on the levels (dB) of consecutive windows of kStep: the threshold, the
    // gap filling and the burst dropping. None for fewer than 5 windows.
    static std::optional<VoiceActivity> fromLevels(const std::vector<double>& levels);

    double step() const { return step_; }
    const std::vector<bool>& speaking() const { return speaking_; }
    const std::vector<double>& sinceSpeech() const { return sinceSpeech_; }
    const std::vector<double>& untilSpeech() const { return untilSpeech_; }

    // The silent stretches of at least `minimum` seconds, as (start, end) in source seconds,
    // in time order.
    std::vector<std::pair<double, double>> silences(double minimum) const;
    // The speaker-presence weight at `time`: 1 while speaking and until a silence has lasted
    // `hold` seconds, then down to 0 over 0.4 s; up again over the 0.3 s before speech.
    double presence(double time, double hold) const;

private:
    double step_;
    std::vector<bool> speaking_;
    std::vector<double> sinceSpeech_;
    std::vector<double> untilSpeech_;
};
