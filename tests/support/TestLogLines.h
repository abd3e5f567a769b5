#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The test log (see app/TestLog) of a unit-test process, in a temporary file: widget tests
// read from it which HUD messages were shown.
namespace TestLogLines {

// Turns the log on. Call it from a static initializer of the test executable, before
// anything asks whether the log is on.
bool enable();
// Every line written so far, or only those of `event`.
QList<QJsonObject> read(const QString& event = {});
// The titles of the HUD messages from line `from` on.
QStringList hudTitles(qsizetype from = 0);

} // namespace TestLogLines
