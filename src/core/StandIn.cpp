/*
 * Appends entry names to one in-process list, which only grows, so a mark is simply its earlier
 * length.
 */
#include "core/StandIn.h"

#include "core/TestLog.h"

namespace StandIn {

namespace {
QStringList& log() {
    static QStringList entries;
    return entries;
}
} // namespace

void called(const QString& entry) {
    log() << entry;
    TestLog::record("stand-in", {{"entry", entry}});
}

QStringList calls() {
    return log();
}

qsizetype mark() {
    return log().size();
}

QStringList callsSince(qsizetype mark) {
    return log().mid(mark);
}

} // namespace StandIn
