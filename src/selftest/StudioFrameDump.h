#pragma once

#include <QStringList>
#include <optional>

// The single Studio frame mode: "--studio-frame <video file> <seconds> <output PNG>". The
// first argument is the recording's video file (its project, cursor and camera files lie
// beside it); the time must read as a finite number (CommandLineMode::seconds).
namespace StudioFrameDump {
std::optional<int> runIfRequested(const QStringList& args);
}
