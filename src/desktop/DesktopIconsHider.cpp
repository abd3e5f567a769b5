#include "desktop/DesktopIconsHider.h"

#include "app/StandIn.h"

DesktopIconsHider& DesktopIconsHider::shared() {
    static DesktopIconsHider hider;
    return hider;
}

void DesktopIconsHider::toggle() {
    StandIn::called("DesktopIconsHider.toggle");
}
