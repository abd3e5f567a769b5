#pragma once

#include <QList>

// The floating quick-access cards shown after a capture.
// TODO(quickaccess): the cards replace this stand-in, which only records the call.
class QuickAccessManager {
public:
    static QuickAccessManager& shared();

    // Whether a closed card can be shown again.
    bool hasRecentlyClosed() const { return recentlyClosedCount_ > 0; }

    // Shows the most recently closed card again.
    void restoreRecentlyClosed();

private:
    QuickAccessManager() = default;
    int recentlyClosedCount_ = 0;
};
