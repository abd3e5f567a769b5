#include "platform/session/HeapMemory.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>
#include <malloc.h>

namespace HeapMemory {

void giveBackLargeBlocks() {
    mallopt(M_MMAP_THRESHOLD, largeBlockBytes);
}

void trim() {
    malloc_trim(0);
}

void trimSoon() {
    constexpr int settleMs = 1500;
    QTimer::singleShot(settleMs, QCoreApplication::instance(),
                       [] { QThreadPool::globalInstance()->start([] { trim(); }); });
}

} // namespace HeapMemory
