#pragma once

// Covers the desktop icons with wallpaper windows. Created at launch.
// TODO(tools): the cover windows and screen-change handling replace this minimal form.
class DesktopIconsHider {
public:
    static DesktopIconsHider& shared();
    bool isHidden() const { return false; }

private:
    DesktopIconsHider() = default;
};
