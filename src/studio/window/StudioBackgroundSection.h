#pragma once

#include <QImage>
#include <QList>
#include <QWidget>

class AccentSwitchStyle;
class BackgroundSwatch;
class ColorWell;
class LabeledSlider;
class StudioModel;

// The content of the inspector's "Background" section; the inspector adds the title.
// A grid of 23 fill swatches (20 preset gradients, the desktop wallpaper, the user's own
// image, a solid colour) with a ring on the current fill, the "Device frame" switch and the
// Padding, Corners and Shadow sliders. Its controls are bound to the open project
// (InspectorRows) and update in place.
class StudioBackgroundSection : public QWidget {
    Q_OBJECT
public:
    explicit StudioBackgroundSection(StudioModel& model, QWidget* parent = nullptr);

    static constexpr int kColumns = 6;
    static constexpr int kPresets = 20;

    const QList<BackgroundSwatch*>& presetSwatches() const { return presets_; }
    BackgroundSwatch* wallpaperSwatch() const { return wallpaper_; }
    BackgroundSwatch* imageSwatch() const { return image_; }
    ColorWell* colorWell() const { return well_; }
    // The colour tile carries the ring (the fill is a colour).
    bool colorRinged() const { return colorRinged_; }
    AccentSwitchStyle* deviceFrameSwitch() const { return deviceFrame_; }
    LabeledSlider* paddingSlider() const { return padding_; }
    LabeledSlider* cornersSlider() const { return corners_; }
    LabeledSlider* shadowSlider() const { return shadow_; }

    // What the own-image swatch draws: the current image fill's picture, 68 × 52 pixels, or
    // a null image for the folder tile. Asks the picture cache, which reads off the GUI
    // thread; the picture is scaled once per load.
    QImage imagePicture();

    // Stores a colour picked in the colour panel, without its alpha.
    void pickColor(const QColor& color);

private:
    void refresh();
    void pressWallpaper();
    void showColorPanel();
    void paintImageTile(QPainter& p, const QRectF& box);

    StudioModel& model_;
    QList<BackgroundSwatch*> presets_;
    BackgroundSwatch* wallpaper_;
    BackgroundSwatch* image_;
    ColorWell* well_;
    QWidget* wellRing_;
    bool colorRinged_ = false;
    AccentSwitchStyle* deviceFrame_;
    LabeledSlider* padding_;
    LabeledSlider* corners_;
    LabeledSlider* shadow_;
    // The own image scaled for the tile, and the cache key of the picture it came from.
    QImage thumbnail_;
    qint64 thumbnailSource_ = 0;
};
