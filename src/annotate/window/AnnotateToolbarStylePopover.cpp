/*
 * Builds the popup's controls from the document's state and sends the user's choices back to the
 * document. rebuild() discards the whole content and makes it anew; popUp() runs it before
 * showing, and a change of tool or selection runs it while the popup is visible. Colour and
 * line-width changes take a lighter path and only update the existing dots and stroke picker.
 * Pointers to the controls inside the content therefore hold only until the next rebuild, and code
 * that outlives one must read the members again.
 */
#include "annotate/window/AnnotateToolbarStylePopover.h"

#include "annotate/document/AnnotateDocument.h"
#include "annotate/document/AnnotatePalette.h"
#include "annotate/document/RecentColors.h"
#include "annotate/window/AnnotateToolbarColorDot.h"
#include "core/TestLog.h"
#include "design/DS.h"
#include "design/Symbols.h"
#include "design/controls/PillSegmented.h"
#include "design/controls/SecondaryButtonStyle.h"
#include "design/controls/SectionLabel.h"
#include "design/controls/ToolButton.h"
#include "tools/ScreenColorSampler.h"

#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QList<PillSegmented::Option> kStrokePresets = {
    {2.0, QStringLiteral("Thin")},
    {4.0, QStringLiteral("Medium")},
    {7.0, QStringLiteral("Thick")},
    {11.0, QStringLiteral("Heavy")},
};
const QList<int> kFontSizes = {14, 18, 24, 32, 44, 60};
constexpr int kRecentShown = 6;

// The active tool and the selected mark count equally: a text mark selected while the arrow tool
// is active brings up both the text and the arrow options. With nothing selected only the tool
// decides.
bool currentOrSelected(const AnnotateDocument& doc, AnnotationTool tool) {
    if (doc.tool() == tool)
        return true;
    const auto selected = doc.selected();
    return selected && selected->tool == tool;
}

} // namespace

AnnotateToolbarStylePopover::AnnotateToolbarStylePopover(AnnotateDocument& doc,
                                                         const AnnotateActions& actions,
                                                         QWidget* parent)
    : QFrame(parent, Qt::Popup)
    , doc_(doc)
    , actions_(actions) {
    setObjectName(QStringLiteral("stylePopover"));
    setFixedWidth(268);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, DS::Graphite::g800);
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&doc_, &AnnotateDocument::colorChanged, this,
            &AnnotateToolbarStylePopover::updateRings);
    // Reads stroke_ at the time of the signal, because rebuild() replaces the picker and leaves
    // the pointer null until the new one exists.
    connect(&doc_, &AnnotateDocument::lineWidthChanged, this, [this] {
        if (stroke_)
            stroke_->setSelection(doc_.lineWidth());
    });
    // A hidden popover skips the work, since popUp() rebuilds before it shows anything.
    for (auto signal : {&AnnotateDocument::toolChanged, &AnnotateDocument::selectionChanged})
        connect(&doc_, signal, this, [this] {
            if (isVisible())
                rebuild();
        });
    // Fills the popover at once, so the accessors have controls to return before the first
    // popUp().
    rebuild();
}

bool AnnotateToolbarStylePopover::showsTextOptions(const AnnotateDocument& doc) {
    return currentOrSelected(doc, AnnotationTool::text);
}

bool AnnotateToolbarStylePopover::showsArrowOptions(const AnnotateDocument& doc) {
    return currentOrSelected(doc, AnnotationTool::arrow);
}

// The content is renewed before the size is taken, because the arrow and text sections come and go
// and change the height. The popover then sits 6 below the anchor's lower edge, aligned to its
// left.
void AnnotateToolbarStylePopover::popUp(QWidget* anchor) {
    rebuild();
    adjustSize();
    const QPoint below = anchor->mapToGlobal(QPoint(0, anchor->height() + 6));
    move(below);
    show();
    // Runs after move() and show(), so that the recorded point is where the button lies on the
    // screen.
    if (TestLog::enabled()) {
        const auto* pick = findChild<QAbstractButton*>(QStringLiteral("pickFromScreen"));
        const QPoint centre = pick->mapToGlobal(pick->rect().center());
        TestLog::record(QStringLiteral("window-opened"),
                        {{"window", "annotate-style"},
                         {"windowID", QString::number(window()->winId())},
                         {"pickX", centre.x()},
                         {"pickY", centre.y()}});
    }
}

// closed() follows every way of hiding, including the hide() at the start of pickFromScreen().
void AnnotateToolbarStylePopover::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    Q_EMIT closed();
}

// Makes a dot without a parent; the caller must put it in a layout of content_, which then owns
// it. Adding it to `into` is what lets updateRings() reach it later.
QWidget* AnnotateToolbarStylePopover::makeDot(const QColor& color,
                                              QList<AnnotateToolbarColorDot*>& into) {
    auto* dot = new AnnotateToolbarColorDot(color);
    dot->setCurrent(doc_.color());
    into << dot;
    // A dot sets the colour without adding it to the recent colours.
    connect(dot, &QAbstractButton::clicked, this, [this, color] {
        doc_.setColor(color);
        // Gives the keyboard back to the canvas after the click, so that keys typed next go to the
        // drawing.
        actions_.focusCanvas();
    });
    return dot;
}

// Makes all controls again from the document's present state. The pointers into the old content
// are cleared before that content is deleted, so none of them is left pointing at a freed widget.
// On the first run content_ is null and the delete does nothing.
void AnnotateToolbarStylePopover::rebuild() {
    palette_.clear();
    recent_.clear();
    stroke_ = nullptr;
    arrowSection_ = nullptr;
    textSection_ = nullptr;
    textStyle_ = nullptr;
    fontSize_ = nullptr;
    delete content_;
    content_ = new QWidget(this);
    layout()->addWidget(content_);

    auto* rows = new QVBoxLayout(content_);
    rows->setContentsMargins(16, 16, 16, 16);
    rows->setSpacing(14);

    rows->addWidget(new SectionLabel(QStringLiteral("Color")));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(1); // 24-point dots in 32-point cells: 9 points apart
    grid->setVerticalSpacing(1);
    const QList<QColor>& colors = AnnotatePalette::colors();
    // Six dots to a row: index 7 goes to row 1, column 1.
    for (int i = 0; i < colors.size(); ++i)
        grid->addWidget(makeDot(colors[i], palette_), i / 6, i % 6, Qt::AlignCenter);
    rows->addLayout(grid);

    const QList<QColor> recent = RecentColors::all(doc_.defaults());
    if (!recent.isEmpty()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(1);
        // Shows at most six; with four recent colours the loop stops at four. The explicit int in
        // std::min is needed because size() returns a wider type than the constant.
        for (int i = 0; i < std::min<int>(kRecentShown, recent.size()); ++i)
            row->addWidget(makeDot(recent[i], recent_));
        row->addStretch();
        rows->addLayout(row);
    }

    auto* pickRow = new QHBoxLayout;
    auto* pick = new SecondaryButtonStyle(QStringLiteral("Pick from Screen"), 28);
    pick->setIcon(Symbols::icon(QStringLiteral("eyedropper"), DS::Graphite::g100));
    pick->setObjectName(QStringLiteral("pickFromScreen"));
    connect(pick, &QAbstractButton::clicked, this, &AnnotateToolbarStylePopover::pickFromScreen);
    pickRow->addWidget(pick);
    pickRow->addStretch();
    auto* custom = new QPushButton(QStringLiteral("Custom"));
    custom->setObjectName(QStringLiteral("customColor"));
    custom->setFont(DS::systemFont(12, QFont::Medium));
    // The dialog's parent is the popover itself, not content_, so a rebuild while it is open does
    // not delete it; it frees itself on closing. open() returns at once, and the colour arrives
    // through colorSelected only if the user accepts.
    connect(custom, &QAbstractButton::clicked, this, [this] {
        auto* dialog = new QColorDialog(doc_.color(), window());
        dialog->setOption(QColorDialog::ShowAlphaChannel);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &QColorDialog::colorSelected, this,
                &AnnotateToolbarStylePopover::chooseCustomColor);
        dialog->open();
    });
    pickRow->addWidget(custom);
    rows->addLayout(pickRow);

    rows->addWidget(new SectionLabel(QStringLiteral("Stroke")));
    // The picker gets the document's width before it is connected, so the starting value is not
    // written back as a choice.
    stroke_ = new PillSegmented(kStrokePresets, doc_.lineWidth(), 28);
    connect(stroke_, &PillSegmented::selectionChanged, this,
            [this](const QVariant& v) { doc_.setLineWidth(v.toDouble()); });
    rows->addWidget(stroke_);

    // When the section is not called for, arrowSection_ stays null, and that null is what
    // showsArrowSection() reports. The text section below works the same way.
    if (showsArrowOptions(doc_)) {
        arrowSection_ = new QWidget;
        auto* column = new QVBoxLayout(arrowSection_);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(14);
        column->addWidget(new SectionLabel(QStringLiteral("Arrow")));
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        for (ArrowStyle style : ArrowStyles::allCases()) {
            // Whether a button looks chosen is settled here, from the document's arrow style at
            // the time of the rebuild.
            auto* button = new ToolButton(ArrowStyles::symbol(style), ArrowStyles::title(style),
                                          doc_.arrowStyle() == style, false, 40);
            connect(button, &QAbstractButton::clicked, this, [this, style] {
                doc_.setArrowStyle(style);
                rebuild();
            });
            row->addWidget(button);
        }
        row->addStretch();
        column->addLayout(row);
        rows->addWidget(arrowSection_);
    }

    if (showsTextOptions(doc_)) {
        textSection_ = new QWidget;
        auto* column = new QVBoxLayout(textSection_);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(14);
        column->addWidget(new SectionLabel(QStringLiteral("Text")));
        textStyle_ = new QComboBox;
        textStyle_->setAccessibleName(QStringLiteral("Style"));
        for (TextStyle style : TextStyles::allCases()) {
            // The enumerator travels as item data, so the handler below reads the style from the
            // item and does not depend on the order of the list.
            textStyle_->addItem(TextStyles::title(style), int(style));
            // The item just added is the last one, hence count() - 1.
            if (style == doc_.textStyle())
                textStyle_->setCurrentIndex(textStyle_->count() - 1);
        }
        // activated fires for a user's choice only, unlike currentIndexChanged, so selecting the
        // starting item in code does not write to the document.
        connect(textStyle_, &QComboBox::activated, this, [this](int index) {
            doc_.setTextStyle(TextStyle(textStyle_->itemData(index).toInt()));
        });
        fontSize_ = new QComboBox;
        fontSize_->setAccessibleName(QStringLiteral("Size"));
        for (int size : kFontSizes) {
            fontSize_->addItem(QStringLiteral("%1 pt").arg(size), size);
            if (size == doc_.fontSize())
                fontSize_->setCurrentIndex(fontSize_->count() - 1);
        }
        connect(fontSize_, &QComboBox::activated, this,
                [this](int index) { doc_.setFontSize(fontSize_->itemData(index).toInt()); });
        auto* form = new QGridLayout;
        form->addWidget(new QLabel(QStringLiteral("Style")), 0, 0);
        form->addWidget(textStyle_, 0, 1);
        form->addWidget(new QLabel(QStringLiteral("Size")), 1, 0);
        form->addWidget(fontSize_, 1, 1);
        column->addLayout(form);
        rows->addWidget(textSection_);
    }
    // The width is fixed, so only the height follows the sections that were added or dropped.
    adjustSize();
}

// Covers both lists because one colour can stand in the palette and among the recent colours, and
// both dots must then agree.
void AnnotateToolbarStylePopover::updateRings() {
    for (auto* dot : palette_ + recent_)
        dot->setCurrent(doc_.color());
}

void AnnotateToolbarStylePopover::pickFromScreen() {
    // The popover leaves the screen first, so that it does not cover what the user wants to
    // sample.
    hide();
    // Guarded pointers turn null when their objects are deleted. The callback captures these and
    // not `this`, so it can test what still exists when the answer comes.
    QPointer<AnnotateDocument> doc(&doc_);
    // The sampler's views hold the focus while it runs; when they go, the window system hands
    // it to whatever lies under the pointer. The editor takes it back, so that the tool keys
    // typed next reach it, after a pick as after a cancel.
    QPointer<QWidget> editor = parentWidget() ? parentWidget()->window() : nullptr;
    ScreenColorSampler::pick(
        this,
        [doc, editor](const ScreenColorSampler::Outcome& outcome) {
            if (editor) {
                editor->raise();
                editor->activateWindow();
            }
            // A cancelled or failed sampler changes nothing.
            if (!outcome.color || !doc)
                return;
            doc->setColor(*outcome.color);
            // Unlike a click on a dot, a sampled colour joins the recent ones. Its dot appears
            // with the next rebuild.
            RecentColors::add(*outcome.color, doc->defaults());
            TestLog::record(QStringLiteral("annotate-color"), {{"color", doc->color().name()}});
        },
        actions_.colorSources);
}

// An invalid colour is dropped before it can reach the document or the recent colours. A valid one
// goes to both, as a sampled colour does.
void AnnotateToolbarStylePopover::chooseCustomColor(const QColor& color) {
    if (!color.isValid())
        return;
    doc_.setColor(color);
    RecentColors::add(color, doc_.defaults());
}
