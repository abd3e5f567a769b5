#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// Turns the test log on for a unit-test executable (it must run before anything asks
// whether the log is on, e.g. from a static initialiser) and reads it back.
namespace TestLogCapture {
// Sets VISTREL_TEST_LOG to a private file; returns true so it can initialise a static.
bool enable();
// Every line logged so far, or those of event `name`.
QList<QJsonObject> lines(const QString& name = {});
} // namespace TestLogCapture
