#include "desktop/DesktopIconsHider.h"

DesktopIconsHider& DesktopIconsHider::shared() {
    static DesktopIconsHider hider;
    return hider;
}
