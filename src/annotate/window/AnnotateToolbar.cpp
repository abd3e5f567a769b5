/*
 * Builds the toolbar from left to right and joins each control to the document or to a window
 * callback. A click on a tool, an aspect or the background toggle changes the document; the
 * document's signals then run refresh(), which puts its state back into the controls. Only whether
 * the style popover is open is remembered here. The callbacks used in this code are called without
 * a test, and an empty std::function throws, so they must be filled in beforehand, as guardedBy()
 * promises to do.
 */
#include "annotate/window/AnnotateToolbar.h"

#include "annotate/document/AnnotateDocument.h"
#include "annotate/window/AnnotateToolbarDragHandle.h"
#include "annotate/window/AnnotateToolbarMoreMenu.h"
#include "annotate/window/AnnotateToolbarRedaction.h"
#include "annotate/window/AnnotateToolbarStyleButton.h"
#include "annotate/window/AnnotateToolbarStylePopover.h"
#include "background/BackgroundStyle.h"
#include "design/DS.h"
#include "design/Symbols.h"
#include "design/controls/ControlPainting.h"
#include "design/controls/DividerBar.h"
#include "design/controls/PrimaryButtonStyle.h"
#include "design/controls/SecondaryButtonStyle.h"
#include "design/controls/ToolButton.h"
#include "design/controls/Well.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

const QList<QList<AnnotationTool>>& AnnotateToolbar::groups() {
    using T = AnnotationTool;
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. Each inner list becomes one well in the strip.
    static const QList<QList<AnnotationTool>> all = {
        {T::select, T::crop},
        {T::arrow, T::line, T::pencil, T::highlighter},
        {T::rectangle, T::filledRectangle, T::ellipse, T::text, T::counter},
        {T::blur, T::pixelate, T::spotlight},
    };
    return all;
}

QString AnnotateToolbar::toolHelp(AnnotationTool tool) {
    return AnnotationTools::title(tool) + " (" + AnnotationTools::key(tool).toUpper() + ")";
}

const QList<AnnotateToolbar::AspectChoice>& AnnotateToolbar::aspectChoices() {
    // The ratios are width divided by height, so 16:9 is about 1.78 and 9:16 about 0.56. refresh()
    // looks for the document's aspect among them with an exact comparison, which works for values
    // taken from this same table; a rounded 1.78 would match no entry.
    static const QList<AspectChoice> all = {
        {QStringLiteral("Free"), std::nullopt}, {QStringLiteral("1:1"), 1.0},
        {QStringLiteral("4:3"), 4.0 / 3},       {QStringLiteral("3:2"), 3.0 / 2},
        {QStringLiteral("16:9"), 16.0 / 9},     {QStringLiteral("9:16"), 9.0 / 16},
    };
    return all;
}

AnnotateToolbar::AnnotateToolbar(AnnotateDocument& doc, const AnnotateActions& actions,
                                 QWidget* parent)
    : QWidget(parent)
    , doc_(doc)
    , actions_(actions) {
    setObjectName(QStringLiteral("annotateToolbar"));
    setFixedHeight(stripHeight);
    auto* row = new QHBoxLayout(this);
    // The bottom margin of 1 leaves the lowest row of the strip free for the line that
    // paintEvent() draws there.
    row->setContentsMargins(12, 0, 12, 1);
    row->setSpacing(8);

    for (const QList<AnnotationTool>& group : groups()) {
        // Wells and buttons are made without a parent. Adding them to a layout that belongs to a
        // widget makes that widget their owner.
        auto* well = new Well(11);
        auto* buttons = new QHBoxLayout(well);
        buttons->setContentsMargins(3, 3, 3, 3);
        buttons->setSpacing(2);
        for (AnnotationTool tool : group) {
            auto* button = new ToolButton(AnnotationTools::symbol(tool), toolHelp(tool),
                                          doc_.tool() == tool, false, 30);
            // The tool is captured by value because the loop variable is gone by the time of a
            // click. Focus goes back to the canvas after the tool is set, so that key presses
            // reach the canvas and not the button.
            connect(button, &QAbstractButton::clicked, this, [this, tool] {
                doc_.setTool(tool);
                actions_.focusCanvas();
            });
            tools_.insert(tool, button);
            buttons->addWidget(button);
        }
        row->addWidget(well);
    }

    styleButton_ = new AnnotateToolbarStyleButton(doc_);
    connect(styleButton_, &QAbstractButton::clicked, this, &AnnotateToolbar::toggleStyle);
    row->addWidget(styleButton_);
    popover_ = new AnnotateToolbarStylePopover(doc_, actions_, this);
    // A click on the button that closes the popover must not open it again.
    popover_->setAttribute(Qt::WA_NoMouseReplay);
    // This is the one place that clears the flag, so it is right however the popover was closed:
    // by toggleStyle() or by a click elsewhere.
    connect(popover_, &AnnotateToolbarStylePopover::closed, this, [this] { showStyle_ = false; });

    cropControls_ = new QWidget;
    auto* cropRow = new QHBoxLayout(cropControls_);
    cropRow->setContentsMargins(0, 0, 0, 0);
    cropRow->setSpacing(8);
    aspect_ = new QComboBox;
    aspect_->setAccessibleName(QStringLiteral("Aspect"));
    aspect_->setFixedWidth(72);
    for (const AspectChoice& choice : aspectChoices())
        aspect_->addItem(choice.title);
    // activated is sent only for a choice by the user, not for setCurrentIndex(), so refresh() can
    // select an entry without writing to the document again. An index outside the list would give
    // a default choice, which is the free aspect.
    connect(aspect_, &QComboBox::activated, this,
            [this](int index) { doc_.setCropAspect(aspectChoices().value(index).aspect); });
    crop_ = new PrimaryButtonStyle(QStringLiteral("Crop"), 30);
    connect(crop_, &QAbstractButton::clicked, this, [this] { actions_.applyCrop(); });
    cropRow->addWidget(aspect_);
    cropRow->addWidget(crop_);
    row->addWidget(cropControls_);

    // The stretch takes all spare width, which holds the controls added after it against the right
    // edge.
    row->addStretch(1);

    redaction_ = new AnnotateToolbarRedaction(doc_, actions_.detect);
    auto* redactionWell = new Well(9);
    auto* redactionRow = new QHBoxLayout(redactionWell);
    redactionRow->setContentsMargins(10, 0, 10, 0);
    redactionRow->addWidget(redaction_);
    row->addWidget(redactionWell);

    background_ = new ToolButton(QStringLiteral("photo.artframe"), QStringLiteral("Background"),
                                 false, doc_.showBackgroundPanel(), 34);
    connect(background_, &QAbstractButton::clicked, this, &AnnotateToolbar::toggleBackground);
    row->addWidget(background_);

    auto* moreButton = new QToolButton;
    moreButton->setObjectName(QStringLiteral("moreButton"));
    moreButton->setToolTip(QStringLiteral("More"));
    moreButton->setAccessibleName(QStringLiteral("More"));
    moreButton->setIcon(Symbols::icon(QStringLiteral("ellipsis"), DS::Graphite::g200));
    moreButton->setAutoRaise(true);
    moreButton->setFixedSize(34, 32);
    // The button has no action of its own: pressing it opens the menu at once. The style sheet
    // below removes the small arrow Qt would draw beside the icon.
    moreButton->setPopupMode(QToolButton::InstantPopup);
    moreButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    // setMenu() does not take ownership, so the button is given as the menu's parent and deletes
    // it.
    more_ = new AnnotateToolbarMoreMenu(doc_, actions_, moreButton);
    moreButton->setMenu(more_);
    row->addWidget(moreButton);

    row->addWidget(new DividerBar(24));
    row->addWidget(new AnnotateToolbarDragHandle(actions_));

    copy_ = new SecondaryButtonStyle(QStringLiteral("Copy"), 32);
    connect(copy_, &QAbstractButton::clicked, this, [this] { actions_.copy(); });
    row->addWidget(copy_);
    save_ = new PrimaryButtonStyle(QStringLiteral("Save"), 32);
    connect(save_, &QAbstractButton::clicked, this, [this] { actions_.save(); });
    row->addWidget(save_);

    // The list compiles only while the three signals have the same type; a signal with other
    // parameters needs its own connect().
    for (auto signal : {&AnnotateDocument::toolChanged, &AnnotateDocument::cropAspectChanged,
                        &AnnotateDocument::showBackgroundPanelChanged})
        connect(&doc_, signal, this, &AnnotateToolbar::refresh);
    // Must come last, as refresh() uses the tool buttons, the crop controls and the background
    // toggle.
    refresh();
}

QAbstractButton* AnnotateToolbar::cropButton() const {
    return crop_;
}

void AnnotateToolbar::refresh() {
    // Goes over all tools, so the button of the former tool is switched off in the same pass that
    // switches the new one on.
    for (auto it = tools_.cbegin(); it != tools_.cend(); ++it)
        it.value()->setActive(doc_.tool() == it.key());
    cropControls_->setVisible(doc_.tool() == AnnotationTool::crop);
    const auto& choices = aspectChoices();
    // Two empty optionals compare equal, so a document without an aspect selects "Free". An aspect
    // that is not in the list leaves the selection as it was.
    for (int i = 0; i < choices.size(); ++i)
        if (choices[i].aspect == doc_.cropAspect())
            aspect_->setCurrentIndex(i);
    background_->setTinted(doc_.showBackgroundPanel());
}

void AnnotateToolbar::toggleStyle() {
    if (showStyle_) {
        // The flag is not touched here; the handler of the popover's closed signal resets it.
        popover_->hide();
        return;
    }
    // Set before the popover opens, so that a closed signal sent during popUp() is not overwritten
    // by a late true.
    showStyle_ = true;
    popover_->popUp(styleButton_);
}

void AnnotateToolbar::toggleBackground() {
    // Showing the panel on a document without a background gives it the saved default;
    // hiding the panel keeps the background.
    if (!doc_.showBackgroundPanel() && !doc_.background())
        doc_.setBackground(BackgroundStyle::savedDefault(doc_.defaults()));
    // Comes after the background is set, so whatever reacts to the panel appearing finds the
    // background in place.
    doc_.setShowBackgroundPanel(!doc_.showBackgroundPanel());
}

void AnnotateToolbar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The gradient spans exactly the fixed height of the strip, so both end colours are reached.
    QLinearGradient fill(0, 0, 0, stripHeight);
    fill.setColorAt(0, QColor(28, 29, 36));
    fill.setColorAt(1, QColor(23, 24, 30));
    p.fillRect(rect(), fill);
    p.fillRect(QRect(0, height() - 1, width(), 1), ControlPainting::white(0.06));
}
