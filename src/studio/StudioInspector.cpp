/*
 * Builds the inspector column once, in its constructor: a scroll area that takes the spare height,
 * and a footer below it. addRow() puts each section into the scrolled content, and rows() and
 * section() later find them there by layout order and by object name. The background is painted
 * here, behind children that leave theirs unfilled.
 */
#include "studio/StudioInspector.h"

#include "design/DS.h"
#include "design/controls/ControlPainting.h"
#include "studio/InspectorRows.h"
#include "studio/StudioAudioSection.h"
#include "studio/StudioBackgroundSection.h"
#include "studio/StudioCameraSection.h"
#include "studio/StudioCaptionsSection.h"
#include "studio/StudioCursorSection.h"
#include "studio/StudioModel.h"
#include "studio/StudioRootView.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

StudioInspector::StudioInspector(StudioModel& model, const StudioActions& actions, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , actions_(actions) {
    setObjectName(QStringLiteral("inspector"));
    setFixedWidth(StudioRootView::kInspectorWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always there keeps the width of the rows the same whether or not the list
    // overflows.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(scroll_);
    content->setAutoFillBackground(false);
    list_ = new QVBoxLayout(content);
    list_->setContentsMargins(18, 18, 18, 18);
    list_->setSpacing(24);
    // The content needs its layout before this call, or the scroll area would not size it
    // properly.
    scroll_->setWidget(content);
    column->addWidget(scroll_, 1);

    using InspectorRows::section;
    // The using declaration above hides the member section() in this constructor, so these calls
    // make sections instead of looking them up.
    addRow(section(QStringLiteral("Background"), new StudioBackgroundSection(model_)));
    addRow(section(QStringLiteral("Cursor"), new StudioCursorSection(model_)));
    // Asked once, at construction; a camera that came later would not add the section.
    if (model_.hasCamera())
        addRow(section(QStringLiteral("Camera"), new StudioCameraSection(model_)));
    addRow(section(QStringLiteral("Captions"), new StudioCaptionsSection(model_)));
    addRow(section(QStringLiteral("Audio"), new StudioAudioSection(model_)));
    // Takes the spare height so that the sections stay at the top. A row added after this would
    // land below the gap.
    list_->addStretch(1);

    footer_ = buildFooter();
    column->addWidget(footer_);
}

void StudioInspector::addRow(QWidget* row) {
    row->setParent(scroll_->widget());
    list_->addWidget(row);
}

// The stretch has no widget and is skipped. isHidden() reads the row's own flag, so rows count
// even before the window is shown.
QList<QWidget*> StudioInspector::rows() const {
    QList<QWidget*> shown;
    for (int i = 0; i < list_->count(); ++i)
        if (QWidget* w = list_->itemAt(i)->widget(); w && !w->isHidden())
            shown.append(w);
    return shown;
}

// "Audio" looks for the object name "section:Audio". Only direct children are searched, so a
// control nested inside a section cannot match.
QWidget* StudioInspector::section(const QString& title) const {
    return scroll_->widget()->findChild<QWidget*>(QStringLiteral("section:") + title,
                                                  Qt::FindDirectChildrenOnly);
}

QWidget* StudioInspector::buildFooter() {
    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("footer"));
    auto* rows = new QVBoxLayout(footer);
    rows->setContentsMargins(16, 16, 16, 16);
    rows->setSpacing(10);
    return footer;
}

void StudioInspector::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), DS::Graphite::g800);
    // A hairline along the leading edge, and one over the footer.
    p.fillRect(QRect(0, 0, 1, height()), ControlPainting::white(0.06));
    // The footer is painted after this and over it, so the line shows only while the footer fills
    // no background.
    p.fillRect(QRect(0, footer_->y(), width(), 1), ControlPainting::white(0.06));
}
