#pragma once

#include <QString>
#include <QStringList>

// Entry points of subsystems that are not built yet call this instead of doing their work:
// it records the call in the test log ("stand-in", {"entry": name}) and in memory, so that
// the dispatcher and the menus can be driven and checked before their targets exist.
namespace StandIn {
void called(const QString& entry);
// Every entry called in this process, oldest first.
QStringList calls();
// A place in the log: what callsSince() counts from. A check takes one before it acts, so
// that it sees only its own calls whatever ran before it.
qsizetype mark();
// The entries called after `mark` was taken, oldest first.
QStringList callsSince(qsizetype mark);
} // namespace StandIn
