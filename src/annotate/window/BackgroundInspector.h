#pragma once

#include "background/BackgroundStyle.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class AccentSwitchStyle;
class AlignmentGrid;
class AnnotateDocument;
class BackgroundSwatch;
class Defaults;
class LabeledSlider;
class PillSegmented;
class QAbstractButton;
class QGraphicsOpacityEffect;
class QScrollArea;

// The editor's side panel that turns the document's background on and off and edits its
// style. It keeps no style of its own: every control shows the current style (the
// document's background, else the saved default) and writes a changed copy back through
// AnnotateDocument::setBackground, which merges quick successive changes into one undo step.
class BackgroundInspector : public QWidget {
    Q_OBJECT
public:
    // The saved default is read from and stored in the document's defaults.
    explicit BackgroundInspector(AnnotateDocument& document, QWidget* parent = nullptr);

    // The document's background, else the saved default.
    BackgroundStyle currentStyle() const;

    // Parts, for tests and the editor.
    AccentSwitchStyle* backgroundSwitch() const { return switch_; }
    QWidget* sections() const { return sections_; }
    double sectionsOpacity() const;
    const QList<BackgroundSwatch*>& presetSwatches() const { return presets_; }
    BackgroundSwatch* wallpaperSwatch() const { return wallpaper_; }
    BackgroundSwatch* transparentSwatch() const { return transparent_; }
    BackgroundSwatch* imageSwatch() const { return image_; }
    QAbstractButton* colorWell() const { return colorWell_; }
    LabeledSlider* paddingSlider() const { return padding_; }
    LabeledSlider* insetSlider() const { return inset_; }
    LabeledSlider* cornerSlider() const { return corners_; }
    LabeledSlider* shadowSlider() const { return shadow_; }
    PillSegmented* aspectPicker() const { return aspect_; }
    AlignmentGrid* alignmentGrid() const { return alignment_; }
    AccentSwitchStyle* autoBalanceSwitch() const { return autoBalance_; }
    QAbstractButton* saveButton() const { return save_; }

    // What the colour well does with a picked colour: a `color` fill of its hex text.
    void pickColor(const QColor& color);
    // What the image swatch does with a chosen file: an `image` fill of its path.
    void chooseImage(const QString& path);

    static constexpr int panelWidth = 272;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* buildFills();
    QWidget* buildSliders();
    QWidget* buildLayout();
    void refresh();
    // Writes a copy of the current style with one change to the document.
    void change(const std::function<void(BackgroundStyle&)>& edit);
    void pickWallpaper();
    void showImagePanel();
    void showColorPanel();
    void saveAsDefault();

    QPointer<AnnotateDocument> document_;
    Defaults& defaults_;
    bool refreshing_ = false; // controls are being set from the document
    AccentSwitchStyle* switch_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* sections_ = nullptr;
    QGraphicsOpacityEffect* dim_ = nullptr;
    QList<BackgroundSwatch*> presets_;
    BackgroundSwatch* wallpaper_ = nullptr;
    BackgroundSwatch* transparent_ = nullptr;
    BackgroundSwatch* image_ = nullptr;
    QAbstractButton* colorWell_ = nullptr;
    LabeledSlider* padding_ = nullptr;
    LabeledSlider* inset_ = nullptr;
    LabeledSlider* corners_ = nullptr;
    LabeledSlider* shadow_ = nullptr;
    PillSegmented* aspect_ = nullptr;
    AlignmentGrid* alignment_ = nullptr;
    AccentSwitchStyle* autoBalance_ = nullptr;
    QAbstractButton* save_ = nullptr;
};
