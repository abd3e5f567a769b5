#pragma once

// Covers the desktop icons with wallpaper windows. Created at launch.
// TODO(tools): the cover windows and screen-change handling replace this stand-in, which
// only records toggle().
class DesktopIconsHider {
public:
    static DesktopIconsHider& shared();
    bool isHidden() const { return hidden_; }

    // Uncovers the icons when they are hidden, covers them otherwise; returns at once.
    void toggle();

private:
    DesktopIconsHider() = default;
    bool hidden_ = false;
};
