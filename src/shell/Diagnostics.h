#pragma once

#include "onboarding/PermissionChecks.h"

#include <QFuture>
#include <QJsonObject>

// The diagnostics report: application and system version, code identity and the state of
// what the application depends on, written to diagnostics.json in Application Support.
// Every check only reads; none asks the user for anything.
namespace Diagnostics {

// The eight entries: version, macOS (the system's pretty name; the key keeps the name its
// readers know), screenRecording, codeIdentity, microphone, camera, accessibility, date.
// Microphone and camera read "granted", "denied" (present but not openable) or "restricted"
// (none); the others "granted" or "not granted", as `checks` find them (the permission
// status's checks, so that the two always agree). Blocks: call it off the GUI thread.
QJsonObject report(const PermissionChecks& checks);

// Collects and writes the report on a worker (atomically, mode 0600). The future is true
// when the file was written; a failure is otherwise silent.
QFuture<bool> write(PermissionChecks checks);

QString reportPath();

} // namespace Diagnostics
