#pragma once

#include "onboarding/PermissionChecks.h"

#include <QString>

// What a user can do about a missing access. Linux has no privacy settings to open, so
// where the application would send the user to one it explains the concrete fix instead.
namespace PermissionHelp {

enum class Topic { screen, accessibility, microphone, camera };

struct Sheet {
    QString title;
    QString text;
    bool operator==(const Sheet&) const = default;
};

// The sheet of a topic for the state found: the fix for what is missing, or a line saying
// all is well. Pure.
Sheet sheet(Topic topic, const PermissionState& state);

} // namespace PermissionHelp
