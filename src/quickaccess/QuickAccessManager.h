#pragma once

#include "quickaccess/QuickAccessEntry.h"

#include <QList>

// The floating quick-access cards shown after a capture.
// TODO(quickaccess): the cards replace this stand-in, which only records the call.
class QuickAccessManager {
public:
    static QuickAccessManager& shared();

    // Whether a closed card can be shown again.
    bool hasRecentlyClosed() const { return recentlyClosedCount_ > 0; }

    // Shows a new card for `entry` at the bottom of the stack.
    void present(const QuickAccessEntry& entry);

    // Shows the most recently closed card again.
    void restoreRecentlyClosed();

private:
    QuickAccessManager() = default;
    int recentlyClosedCount_ = 0;
};
