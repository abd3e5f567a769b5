#include "platform/session/HeapMemory.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>
#include <malloc.h>

namespace HeapMemory {

void giveBackLargeBlocks() {
    mallopt(M_MMAP_THRESHOLD, largeBlockBytes);
    // Fixing the threshold also fixes how much free memory the heap's top keeps before it
    // shrinks: at its default (128 KB) every free of a codec's or encoder's working buffer
    // would shrink and grow the heap again, each time a flush of every core's page tables.
    mallopt(M_TRIM_THRESHOLD, trimThresholdBytes);
}

void trim() {
    malloc_trim(0);
}

void trimSoon() {
    // Soon after, and once more when slower work (a decoder's last frames, an index of the
    // closed window's file) has surely ended too.
    for (const int afterMs : {1500, 8000})
        QTimer::singleShot(afterMs, QCoreApplication::instance(),
                           [] { QThreadPool::globalInstance()->start([] { trim(); }); });
}

} // namespace HeapMemory
