#pragma once

#include "annotate/window/AnnotateActions.h"

#include <QFrame>
#include <QList>

class AnnotateDocument;
class AnnotateToolbarColorDot;
class PillSegmented;
class QComboBox;

// The popover under the colour-and-stroke button: palette and recent colours, Pick from
// Screen and a custom colour, the stroke presets, and the arrow and text sections while the
// current tool or the selected mark is an arrow or a text. Every control writes the
// document's own style properties. The content is made afresh each time it opens and when
// the tool or the selection changes while it is open.
class AnnotateToolbarStylePopover : public QFrame {
    Q_OBJECT
public:
    AnnotateToolbarStylePopover(AnnotateDocument& doc, const AnnotateActions& actions,
                                QWidget* parent = nullptr);

    // Which sections a document's tool and selection call for.
    static bool showsTextOptions(const AnnotateDocument& doc);
    static bool showsArrowOptions(const AnnotateDocument& doc);

    // Opens below `anchor`.
    void popUp(QWidget* anchor);

    // Parts, for tests.
    const QList<AnnotateToolbarColorDot*>& paletteDots() const { return palette_; }
    const QList<AnnotateToolbarColorDot*>& recentDots() const { return recent_; }
    PillSegmented* strokePicker() const { return stroke_; }
    bool showsArrowSection() const { return arrowSection_ != nullptr; }
    bool showsTextSection() const { return textSection_ != nullptr; }
    QComboBox* textStylePicker() const { return textStyle_; }
    QComboBox* fontSizePicker() const { return fontSize_; }

    // The actions of the Pick from Screen button and of a colour chosen in the custom well.
    void pickFromScreen();
    void chooseCustomColor(const QColor& color);

Q_SIGNALS:
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    void updateRings();
    QWidget* makeDot(const QColor& color, QList<AnnotateToolbarColorDot*>& into);

    AnnotateDocument& doc_;
    AnnotateActions actions_;
    QWidget* content_ = nullptr;
    QList<AnnotateToolbarColorDot*> palette_;
    QList<AnnotateToolbarColorDot*> recent_;
    PillSegmented* stroke_ = nullptr;
    QWidget* arrowSection_ = nullptr;
    QWidget* textSection_ = nullptr;
    QComboBox* textStyle_ = nullptr;
    QComboBox* fontSize_ = nullptr;
};
