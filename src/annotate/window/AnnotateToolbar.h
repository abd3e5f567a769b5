#pragma once

#include "annotate/document/AnnotationTool.h"
#include "annotate/window/AnnotateActions.h"

#include <QHash>
#include <QList>
#include <QWidget>
#include <optional>

class AnnotateDocument;
class AnnotateToolbarMoreMenu;
class AnnotateToolbarRedaction;
class AnnotateToolbarStyleButton;
class AnnotateToolbarStylePopover;
class PrimaryButtonStyle;
class QAbstractButton;
class QComboBox;
class ToolButton;

// The 56-point strip across the top of an editor window: the tool groups, the colour-and-
// stroke button with its popover, the crop controls while cropping, the redaction control,
// the background toggle, the "More" menu, the drag handle, and Copy and Save. It keeps no
// document state: every control shows and writes the document or calls the window's
// actions.
class AnnotateToolbar : public QWidget {
    Q_OBJECT
public:
    static constexpr int stripHeight = 56;

    // The tool groups, in toolbar order; the image tool is in none.
    static const QList<QList<AnnotationTool>>& groups();
    // "Arrow (A)".
    static QString toolHelp(AnnotationTool tool);
    // The crop aspect choices: title and width ÷ height (none: free).
    struct AspectChoice {
        QString title;
        std::optional<double> aspect;
    };
    static const QList<AspectChoice>& aspectChoices();

    AnnotateToolbar(AnnotateDocument& doc, const AnnotateActions& actions,
                    QWidget* parent = nullptr);

    // Parts, for tests.
    ToolButton* toolButton(AnnotationTool tool) const { return tools_.value(tool); }
    AnnotateToolbarStyleButton* styleButton() const { return styleButton_; }
    AnnotateToolbarStylePopover* stylePopover() const { return popover_; }
    bool isStyleShown() const { return showStyle_; }
    QWidget* cropControls() const { return cropControls_; }
    QComboBox* aspectPicker() const { return aspect_; }
    QAbstractButton* cropButton() const;
    AnnotateToolbarRedaction* redaction() const { return redaction_; }
    ToolButton* backgroundToggle() const { return background_; }
    AnnotateToolbarMoreMenu* moreMenu() const { return more_; }
    QAbstractButton* copyButton() const { return copy_; }
    QAbstractButton* saveButton() const { return save_; }

    // The colour-and-stroke button's action: opens or closes the popover.
    void toggleStyle();
    // The background toggle's action.
    void toggleBackground();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();

    AnnotateDocument& doc_;
    AnnotateActions actions_;
    QHash<AnnotationTool, ToolButton*> tools_;
    AnnotateToolbarStyleButton* styleButton_;
    AnnotateToolbarStylePopover* popover_;
    bool showStyle_ = false;
    QWidget* cropControls_;
    QComboBox* aspect_;
    PrimaryButtonStyle* crop_;
    AnnotateToolbarRedaction* redaction_;
    ToolButton* background_;
    AnnotateToolbarMoreMenu* more_;
    QAbstractButton* copy_;
    QAbstractButton* save_;
};
