#pragma once

// The registered recording defaults.
// TODO(recording): the recording keys are registered here.
namespace RecPrefs {
void registerDefaults();
}
