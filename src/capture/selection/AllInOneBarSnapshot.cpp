/*
 * Builds a capture bar without an overlay; the model is filled first because the view copies its
 * texts when constructed.
 */
#include "capture/selection/AllInOneBarSnapshot.h"

#include "capture/selection/AllInOneBarView.h"
#include "capture/selection/AllInOneModel.h"

namespace AllInOneBarSnapshot {

std::unique_ptr<QWidget> view() {
    auto* model = new AllInOneModel;
    model->setWidthText(QStringLiteral("1280"));
    model->setHeightText(QStringLiteral("720"));
    // Empty actions: the bar calls none of them.
    auto bar = std::make_unique<AllInOneBarView>(model, AllInOneBarView::Actions{},
                                                 AllInOneBarView::standardAspects());
    // Adopted only now, since the view needs the model before it exists itself.
    model->setParent(bar.get());
    return bar;
}

} // namespace AllInOneBarSnapshot
