#include "history/HistoryStore.h"

#include "app/AppPaths.h"

HistoryStore& HistoryStore::shared() {
    static HistoryStore store;
    return store;
}

HistoryStore::HistoryStore()
    : directory_(AppPaths::applicationSupport() + "/History") {
    AppPaths::ensurePrivateFolder(directory_);
}
