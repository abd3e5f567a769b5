#pragma once

// What the user decided in the setup bar, after its rules were applied (a GIF has no sound
// and is never a Studio recording; a Studio recording draws cursor and clicks later). The
// recording session reads nothing else from the bar.
struct RecordingChoices {
    bool gif = false;
    bool microphone = false;
    bool systemAudio = false;
    bool camera = false;
    bool cursor = false;
    bool clicks = false;
    bool keystrokes = false;
    bool studio = false;

    bool operator==(const RecordingChoices&) const = default;
};
