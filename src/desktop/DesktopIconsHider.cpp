#include "desktop/DesktopIconsHider.h"

#include "core/StandIn.h"

DesktopIconsHider& DesktopIconsHider::shared() {
    static DesktopIconsHider hider;
    return hider;
}

void DesktopIconsHider::toggle() {
    StandIn::called("DesktopIconsHider.toggle");
}
