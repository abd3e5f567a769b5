#pragma once

#include <QString>
#include <optional>
#include <vector>

// The short click laid under every recorded mouse click when a project's clickSound is on.
// It is synthesised, written once into the application's support folder and reused from
// there by every later composition, in this and later runs.
namespace ClickSound {

// The click file: <Application Support>/Sounds/click-v1.caf, found or written at the first
// call in the process and then fixed for its life. None when it cannot be made; the
// composition then adds no clicks. Thread-safe; the disk is touched at most once.
std::optional<QString> url();

// What url() does once, at any path: a file there that reads back as the click (CAF, 32-bit
// float, 48 kHz, 2 channels, 3360 frames) is kept as it is; anything else is replaced, once.
// The folder is made private (0700) and the file is written atomically, 0600.
std::optional<QString> make(const QString& path);

// The click's 3360 samples at 48 kHz (one channel; both channels carry them).
std::vector<float> samples();

} // namespace ClickSound
