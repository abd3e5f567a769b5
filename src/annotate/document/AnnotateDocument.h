#pragma once

#include "annotate/document/AnnotateDocumentState.h"
#include "annotate/document/AnnotateTransform.h"
#include "annotate/document/Annotation.h"
#include "annotate/document/AnnotationRenderer.h"
#include "annotate/document/EffectImages.h"
#include "annotate/document/ProjectFile.h"
#include "annotate/document/UndoHistory.h"
#include "background/BackgroundLayout.h"
#include "background/BackgroundPictures.h"
#include "background/BackgroundStyle.h"
#include "core/ScreenImage.h"
#include "intelligence/SensitiveDetector.h"

#include <QColor>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPainter>
#include <QRectF>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class Defaults;

// The editable state of one annotated image: the base bitmap, the ordered marks on it, the
// selection, the current tool and style, the optional background and the undo history.
// Editor windows own one; the capture pipeline, the quick-access cards and the URL commands
// use one without any window, to add redactions and take the flattened image.
//
// The document keeps the editor's style in the defaults it is handed and draws background
// fills from the pictures it is handed. Observers connect to the change signals. Main thread
// only.
class AnnotateDocument : public QObject {
    Q_OBJECT
public:
    using Transform = AnnotateTransform;
    using State = AnnotateDocumentState;
    // Finds the text lines of a bitmap off the GUI thread: rectangles normalised to the image
    // (0 to 1) with the origin at the LOWER-left corner.
    using LineFinder = std::function<QFuture<QList<QRectF>>(const QImage&)>;
    // Milliseconds of a monotonic clock; tests hand in their own.
    using Clock = std::function<qint64()>;

    static constexpr qint64 backgroundMergeMs = 800;

    AnnotateDocument(const ScreenImage& image, Defaults& defaults,
                     const BackgroundPictures& pictures, QObject* parent = nullptr);
    // A document opened from a project file: its marks and background, with no undo step
    // and no changes.
    static std::unique_ptr<AnnotateDocument> fromProject(const ProjectFile::Contents& contents,
                                                         Defaults& defaults,
                                                         const BackgroundPictures& pictures,
                                                         QObject* parent = nullptr);
    // The settings and background pictures this document was handed, for the editor's views.
    Defaults& defaults() const { return defaults_; }
    const BackgroundPictures& pictures() const { return pictures_; }
    // The project file of this document. Throws AnnotateError code 2 when an image cannot be
    // encoded.
    ProjectFile projectFile() const;

    // Published state.
    const ScreenImage& base() const { return base_; }
    const QList<Annotation>& annotations() const { return annotations_; }
    // Direct assignment, for gestures that call checkpoint() first (drags, nudges, text
    // edits). A list with a mark that is not finite is refused and false returned.
    bool setAnnotations(const QList<Annotation>& annotations);
    std::optional<QUuid> selectedID() const { return selectedID_; }
    AnnotationTool tool() const { return tool_; }
    void setTool(AnnotationTool tool);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double width); // not finite: refused
    TextStyle textStyle() const { return textStyle_; }
    void setTextStyle(TextStyle style);
    double fontSize() const { return fontSize_; }
    void setFontSize(double size); // not finite: refused
    ArrowStyle arrowStyle() const { return arrowStyle_; }
    void setArrowStyle(ArrowStyle style);
    std::optional<double> cropAspect() const { return cropAspect_; }
    void setCropAspect(std::optional<double> aspect);
    const std::optional<BackgroundStyle>& background() const { return background_; }
    bool showBackgroundPanel() const { return showBackgroundPanel_; }
    void setShowBackgroundPanel(bool show);
    bool canUndo() const { return history_.canUndo(); }
    bool canRedo() const { return history_.canRedo(); }

    const std::optional<QList<QRectF>>& textLines() const { return textLines_; }
    bool detectingText() const { return detectingText_; }
    bool hasChanges() const { return hasChanges_; }
    bool exportedCurrentState() const { return exportedCurrentState_; }
    void setExportedCurrentState(bool exported) { exportedCurrentState_ = exported; }
    const UndoHistory& history() const { return history_; }

    // Selection and marks.
    std::optional<Annotation> selected() const;
    // Selects the mark (none clears) and makes its style the current style, without an undo
    // step.
    void select(const std::optional<Annotation>& annotation);
    // The topmost mark within 6 points of the point.
    std::optional<Annotation> hitTest(QPointF point) const;
    // Appends a finished mark on top and selects it, as one undo step. A mark that is not
    // finite is refused.
    bool add(const Annotation& annotation);
    // Removes the marks with this id; no undo step of its own.
    void remove(const QUuid& id);
    qint64 nextCounterNumber() const;

    // Undo.
    void checkpoint();
    void dropCheckpointIfUnchanged();
    void undo();
    void redo();

    // The way every background change is made; changes less than 0.8 s apart share a step.
    void setBackground(const std::optional<BackgroundStyle>& background);
    // Crops the base to a rectangle in points; false (and no change) when less than 2 × 2
    // points would remain.
    bool crop(const QRectF& rect);
    // Adds a picture as an image layer centred on the point, at most 0.9 of the base's larger
    // side.
    bool addImageLayer(const ScreenImage& image, QPointF center);

    // Text lines for the highlighter, found once per base bitmap.
    void setLineFinder(LineFinder finder) { lineFinder_ = std::move(finder); }
    void detectTextLinesIfNeeded();
    void setClock(Clock clock) { clock_ = std::move(clock); }

    // Composition.
    QRectF contentBounds() const;
    AnnotationRenderer::Input renderInput(const std::optional<Annotation>& extra = std::nullopt,
                                          const std::optional<QUuid>& hiding = std::nullopt);
    // Base and marks into a painter in document points, the content's top-left at the
    // origin (the background is not drawn here).
    void drawContent(QPainter& painter, const std::optional<Annotation>& extra = std::nullopt,
                     const std::optional<QUuid>& hiding = std::nullopt);
    // Where the content goes on the background; none without a background.
    std::optional<BackgroundLayout> composition() const;
    // Background, base and marks into a painter in canvas points (document points shifted
    // so that the content's top-left is at the origin, without a background).
    void drawComposition(QPainter& painter, const std::optional<Annotation>& extra = std::nullopt,
                         const std::optional<QUuid>& hiding = std::nullopt);
    // Background, base and every mark in one bitmap at the base's scale; the base itself
    // when there is nothing to add.
    ScreenImage flattened();
    // Raster edits: every mark is baked into a new base, as one undo step. False (and
    // editRefused) when the result would pass the size bound or cannot be made.
    bool apply(Transform transform);
    bool resize(double factor);
    // Puts `image` back as the base without marks or background, as one undo step (the
    // editor's "Revert to Original").
    void revertTo(const ScreenImage& image);
    QImage blurredImage();
    QImage pixelatedImage();

    // Redaction (AnnotateDocumentRedaction.cpp): detects the kinds in the base off the GUI
    // thread and covers every finding with a pixelate mark, all as one undo step; gives the
    // findings. Marks over card numbers and secrets carry cells without the covered detail.
    // The marks always go on the bitmap that was scanned: when the base is replaced during
    // detection, detection runs again on the new one. Fails when detection fails.
    QFuture<QList<SensitiveDetector::Finding>>
    autoRedact(const QSet<SensitiveDetector::Kind>& kinds, SensitiveDetector::Detector detector);

Q_SIGNALS:
    void baseChanged();
    void annotationsChanged();
    void selectionChanged();
    void toolChanged();
    void colorChanged();
    void lineWidthChanged();
    void textStyleChanged();
    void fontSizeChanged();
    void arrowStyleChanged();
    void cropAspectChanged();
    void backgroundChanged();
    void showBackgroundPanelChanged();
    void undoStateChanged(); // canUndo or canRedo
    void textLinesChanged();
    // A raster edit was refused; the message is for the user.
    void editRefused(const QString& message);

private:
    enum class StyleField { color, lineWidth, textStyle, fontSize, arrowStyle };

    State currentState() const;
    void markChanged();
    void restore(const State& state);
    void replaceBase(const ScreenImage& image);
    void setBase(const ScreenImage& image);
    void assignAnnotations(const QList<Annotation>& annotations);
    void setSelectedID(std::optional<QUuid> id);
    void persistStyle();
    void styleAssigned(StyleField field);
    std::optional<ScreenImage> flattenContent();
    bool refuse(const QString& message);

    Defaults& defaults_;
    BackgroundPictures pictures_;
    ScreenImage base_;
    QList<Annotation> annotations_;
    std::optional<QUuid> selectedID_;
    AnnotationTool tool_ = AnnotationTool::arrow;
    QColor color_;
    double lineWidth_ = 4;
    TextStyle textStyle_ = TextStyle::pill;
    double fontSize_ = 24;
    ArrowStyle arrowStyle_ = ArrowStyle::tapered;
    std::optional<double> cropAspect_;
    std::optional<BackgroundStyle> background_;
    bool showBackgroundPanel_ = false;

    std::optional<QList<QRectF>> textLines_;
    bool detectingText_ = false;
    std::optional<qint64> lastBackgroundCheckpoint_; // none: the distant past
    bool hasChanges_ = false;
    bool exportedCurrentState_ = false;
    UndoHistory history_;
    bool suppressStyleApply_ = false;
    EffectImages effects_;
    LineFinder lineFinder_;
    Clock clock_;
};
