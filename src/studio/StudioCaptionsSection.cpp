/*
 * Gives the section a single column with no outer margins and 10 pixels between its rows.
 */
#include "studio/StudioCaptionsSection.h"

#include "studio/InspectorRows.h"
#include "studio/StudioModel.h"

#include <QVBoxLayout>

StudioCaptionsSection::StudioCaptionsSection(StudioModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
}
