/*
 * Lays out the fill swatches and style controls, and turns each choice into a change of the
 * project's background style. Clicks do not move the selection ring themselves: they change the
 * model, and settingsChanged leads to refresh, which derives every ring and the well's colour from
 * the stored fill. The own-image tile is painted on demand from the model's picture cache through
 * a scaled copy kept here, and is painted again when the cache reports that picture loaded. The
 * wallpaper and the solid colour take an extra step, fetching the desktop picture or asking for a
 * colour in a dialog.
 */
#include "studio/window/StudioBackgroundSection.h"

#include "background/BackgroundImageCache.h"
#include "background/BackgroundPresets.h"
#include "background/BackgroundRenderer.h"
#include "background/BackgroundSwatch.h"
#include "background/ColorWell.h"
#include "background/LabeledSlider.h"
#include "core/ScreenGeometry.h"
#include "design/DS.h"
#include "design/controls/AccentSwitchStyle.h"
#include "studio/window/InspectorRows.h"
#include "studio/window/StudioModel.h"
#include "util/ColorHelpers.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

using Fill = BackgroundStyle::Fill;

// Tiles of 34 × 26 points clipped with a radius of 7, set 7 points apart.
constexpr BackgroundSwatch::Tile kTile{34, 26, 7, false};
constexpr int kGap = 7;
// The own image's tile at twice its size, so it is sharp on a 2× screen too.
constexpr QSize kPictureSize(2 * kTile.width, 2 * kTile.height);
// The colour the well shows for any fill that is not a readable colour.
constexpr QColor kDefaultWellColor(30, 34, 48);

// The selection ring over the colour well: drawn like a swatch's, letting every click
// through to the well.
class WellRing : public QWidget {
public:
    explicit WellRing(QWidget* parent)
        : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setOn(bool on) {
        // refresh runs at every settings change, including each step of a slider drag, so the ring
        // repaints only when its state differs.
        if (on_ != on) {
            on_ = on;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!on_)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int reach = BackgroundSwatch::ringReach;
        // This box must match where the constructor places the well inside its tile, offset by
        // ringReach on both axes, or the ring would sit off the well.
        BackgroundSwatch::paintRing(p, QRectF(reach, reach, kTile.width, kTile.height));
    }

private:
    bool on_ = false;
};

// Copies the whole style, replaces the fill and stores it back, so padding, corners and shadow
// survive a change of fill.
void setFill(StudioSettings& s, const Fill& fill) {
    BackgroundStyle style = s.background();
    style.fill = fill;
    s.setBackground(style);
}

// A binding of one number of the background style.
void bindStyle(LabeledSlider* slider, StudioModel& model, double BackgroundStyle::*field) {
    // The member pointer is captured by value and picks the number for both reading and writing,
    // so one function serves all three sliders. Writing goes through a copy of the style, which
    // leaves the fill and the other numbers as they are.
    InspectorRows::bind(
        slider, model, [field](const StudioSettings& s) { return s.background().*field; },
        [field](StudioSettings& s, double value) {
            BackgroundStyle style = s.background();
            style.*field = value;
            s.setBackground(style);
        });
}

} // namespace

StudioBackgroundSection::StudioBackgroundSection(StudioModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // Each swatch keeps room for its ring around the tile, so the grid's spacing is the gap
    // between tiles less that room.
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(kGap - 2 * BackgroundSwatch::ringReach);
    grid->setVerticalSpacing(kGap - 2 * BackgroundSwatch::ringReach);
    grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QList<QWidget*> tiles;
    // A swatch's place in presets_ is also the preset index stored in the fill, and refresh relies
    // on that match. The swatches are made without a parent; they get this widget as parent once
    // the grid joins the column.
    for (int i = 0; i < kPresets; ++i) {
        const BackgroundPresets::Gradient& preset = BackgroundPresets::forIndex(i);
        auto* swatch =
            new BackgroundSwatch(BackgroundSwatch::gradient(preset.stops), QString(), kTile);
        swatch->setAccessibleName(preset.name);
        connect(swatch, &QAbstractButton::clicked, this, [this, i] {
            InspectorRows::change(model_, [i](StudioSettings& s) { setFill(s, Fill::preset(i)); });
        });
        presets_.append(swatch);
        tiles.append(swatch);
    }
    wallpaper_ =
        new BackgroundSwatch(BackgroundSwatch::symbol(QStringLiteral("photo"), 11,
                                                      DS::Graphite::g200, DS::Graphite::g700),
                             QString(), kTile);
    wallpaper_->setAccessibleName(QStringLiteral("Desktop wallpaper"));
    connect(wallpaper_, &QAbstractButton::clicked, this, &StudioBackgroundSection::pressWallpaper);
    // The tile asks for the current picture at each paint, so a new image needs just an update,
    // not a new swatch.
    image_ =
        new BackgroundSwatch([this](QPainter& p, const QRectF& box) { paintImageTile(p, box); },
                             QStringLiteral("Use your own image"), kTile);
    connect(image_, &QAbstractButton::clicked, this, [this] { model_.chooseBackgroundImage(); });

    // The colour well sits where a swatch's tile would, under a ring that takes no clicks.
    auto* colorTile = new QWidget;
    // The same size as a real swatch, so the well lines up with the tiles in the grid.
    colorTile->setFixedSize(image_->sizeHint());
    well_ = new ColorWell(QSize(kTile.width, kTile.height), colorTile);
    well_->move(BackgroundSwatch::ringReach, BackgroundSwatch::ringReach);
    well_->setToolTip(QStringLiteral("Solid color"));
    well_->setAccessibleName(QStringLiteral("Solid color"));
    connect(well_, &QAbstractButton::clicked, this, &StudioBackgroundSection::showColorPanel);
    wellRing_ = new WellRing(colorTile);
    wellRing_->setGeometry(colorTile->rect());
    wellRing_->raise();
    tiles << wallpaper_ << image_ << colorTile;
    // Tiles fill the grid row by row. With six columns, the wallpaper at index 20 goes to row 3,
    // column 2, and the colour tile at index 22 to row 3, column 4.
    for (int i = 0; i < tiles.size(); ++i)
        grid->addWidget(tiles[i], i / kColumns, i % kColumns);
    column->addLayout(grid);

    deviceFrame_ =
        InspectorRows::toggle(model_, QStringLiteral("Device frame"),
                              QStringLiteral("A phone-style bezel around the recording"),
                              &StudioSettings::deviceFrame, &StudioSettings::setDeviceFrame);
    column->addWidget(deviceFrame_);

    padding_ = InspectorRows::slider(QStringLiteral("Padding"), 0, 200, false);
    bindStyle(padding_, model_, &BackgroundStyle::padding);
    corners_ = InspectorRows::slider(QStringLiteral("Corners"), 0, 48, false);
    bindStyle(corners_, model_, &BackgroundStyle::cornerRadius);
    shadow_ = InspectorRows::slider(QStringLiteral("Shadow"), 0, 1, true);
    bindStyle(shadow_, model_, &BackgroundStyle::shadow);
    column->addWidget(padding_);
    column->addWidget(corners_);
    column->addWidget(shadow_);

    connect(&model_, &StudioModel::settingsChanged, this, &StudioBackgroundSection::refresh);
    // A picture that finished loading is drawn at once.
    connect(&model_.pictures().images, &BackgroundImageCache::loaded, this,
            [this](const QString& path) {
                // The cache reports other pictures too, so the tile repaints only for the path the
                // project uses now; that paint then picks up the loaded picture.
                const Fill& fill = model_.settings().background().fill;
                if (fill.kind == Fill::Kind::image && fill.text == path)
                    image_->update();
            });
    refresh();
}

// Derives all the rings from the stored fill, so they also follow changes made outside this
// section. Presets and the wallpaper are compared as whole fills, while the image and the colour
// are matched by kind, since any path or colour belongs to the same tile.
void StudioBackgroundSection::refresh() {
    const Fill& fill = model_.settings().background().fill;
    for (int i = 0; i < presets_.size(); ++i)
        presets_[i]->setSelected(fill == Fill::preset(i));
    wallpaper_->setSelected(fill == Fill::wallpaper());
    image_->setSelected(fill.kind == Fill::Kind::image);
    // Needed even when the ring stays on, because one image may have replaced another.
    image_->update();
    colorRinged_ = fill.kind == Fill::Kind::color;
    // The header knows the ring as a plain QWidget because its class is local to this file; the
    // cast holds since the constructor stores nothing else there.
    static_cast<WellRing*>(wellRing_)->setOn(colorRinged_);
    // A colour fill whose text cannot be read keeps its ring but shows the default colour in the
    // well.
    const std::optional<QColor> color =
        colorRinged_ ? ColorHelpers::fromHex(fill.text) : std::nullopt;
    well_->setColor(color.value_or(kDefaultWellColor));
}

QImage StudioBackgroundSection::imagePicture() {
    const Fill& fill = model_.settings().background().fill;
    if (fill.kind != Fill::Kind::image)
        return {};
    const std::optional<QImage> picture = model_.pictures().images.image(fill.text);
    // No picture and a null picture are treated alike: the caller draws the folder tile, and the
    // loaded signal repaints it later.
    if (!picture || picture->isNull())
        return {};
    // Copies of one QImage share a cache key, so repaints reuse the thumbnail, while a picture
    // loaded anew has another key and is scaled again.
    if (picture->cacheKey() != thumbnailSource_) {
        // Fill the tile keeping the aspect ratio; the overflow is cut off evenly.
        const QImage scaled =
            picture->scaled(kPictureSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        QRect crop(QPoint(0, 0), kPictureSize);
        // A 1920 × 1080 picture scales to 92 × 52; centring the 68 × 52 crop starts it at x = 12,
        // which cuts 12 columns from each side.
        crop.moveCenter(scaled.rect().center());
        thumbnail_ = scaled.copy(crop);
        thumbnailSource_ = picture->cacheKey();
    }
    return thumbnail_;
}

void StudioBackgroundSection::paintImageTile(QPainter& p, const QRectF& box) {
    const QImage picture = imagePicture();
    if (picture.isNull()) {
        // symbol gives back a painting function, which is called at once with this painter and
        // box.
        BackgroundSwatch::symbol(QStringLiteral("folder"), 11, DS::Graphite::g200,
                                 DS::Graphite::g700)(p, box);
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(box, picture);
}

void StudioBackgroundSection::pressWallpaper() {
    InspectorRows::change(model_, [](StudioSettings& s) { setFill(s, Fill::wallpaper()); });
    // Every press fetches the desktop picture again, so a changed one shows; the preview
    // is then drawn again without building the movie anew.
    StudioModel* model = &model_;
    // The continuation is tied to the model and captures the model, not this section, so it does
    // not depend on the section still existing when the picture arrives.
    BackgroundRenderer::refreshWallpaper(ScreenGeometry::screenWithMouse(),
                                         model->pictures().wallpaper)
        .then(model, [model] { model->rebuild(false); });
}

// Opens on the well's current colour, which is the default one while another kind of fill is in
// use. exec waits for the answer, and cancelling leaves the project untouched.
void StudioBackgroundSection::showColorPanel() {
    // The panel offers no opacity: the project stores opaque colours only.
    QColorDialog panel(well_->color(), this);
    panel.setOption(QColorDialog::ShowAlphaChannel, false);
    panel.setWindowTitle(QStringLiteral("Solid color"));
    if (panel.exec() == QDialog::Accepted)
        pickColor(panel.selectedColor());
}

void StudioBackgroundSection::pickColor(const QColor& color) {
    // An invalid colour would have no meaningful hex text, so the current fill stays.
    if (!color.isValid())
        return;
    const QString hex = ColorHelpers::hexString(color);
    // hex is captured by reference, so this relies on change applying the function before it
    // returns.
    InspectorRows::change(model_, [&hex](StudioSettings& s) { setFill(s, Fill::color(hex)); });
}
