#include "history/LibraryIndexer.h"

LibraryIndexer& LibraryIndexer::shared() {
    static LibraryIndexer indexer;
    return indexer;
}

void LibraryIndexer::backfill() {
    // Nothing to index until the library store keeps items.
}
