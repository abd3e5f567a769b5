#pragma once

#include <QJsonObject>
#include <QList>
#include <QStringList>

// The test log (see app/TestLog) of a unit-test process, in a temporary file: widget tests
// read from it which HUD messages were shown.
namespace TestLogLines {

// Turns the log on. Call it from a static initializer of the test executable, before
// anything asks whether the log is on.
bool enable();
// Every line written so far.
QList<QJsonObject> read();
// The titles of the HUD messages from line `from` on.
QStringList hudTitles(qsizetype from = 0);

} // namespace TestLogLines
