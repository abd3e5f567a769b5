#include "quickaccess/QuickAccessManager.h"

#include "app/StandIn.h"

QuickAccessManager& QuickAccessManager::shared() {
    static QuickAccessManager manager;
    return manager;
}

void QuickAccessManager::restoreRecentlyClosed() {
    StandIn::called("QuickAccessManager.restoreRecentlyClosed");
}

void QuickAccessManager::present(const QuickAccessEntry&) {
    StandIn::called("QuickAccessManager.present");
}
