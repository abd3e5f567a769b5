#pragma once

#include <QJsonObject>
#include <QString>

// Test-only observation log. When VISTREL_TEST_LOG names a file, one JSON line is appended
// for each performed action, HUD message and window opened or closed. It is off otherwise,
// and never records captured content, window titles or recognised text.
namespace TestLog {
bool enabled();
// Appends {"event": event, ...fields, "t": ms since start}.
void record(const QString& event, const QJsonObject& fields = {});
} // namespace TestLog
