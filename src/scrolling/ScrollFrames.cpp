/*
 * Wraps a ScrollStitcher behind the ScrollFrames interface, passing calls straight through and
 * adding up its row counts.
 */
#include "scrolling/ScrollFrames.h"

namespace {
class StitcherFrames final : public ScrollFrames {
public:
    explicit StitcherFrames(std::unique_ptr<ScrollStitcher> stitcher)
        : stitcher_(std::move(stitcher)) {}
    ScrollStitcher::AddResult add(const QImage& frame) override { return stitcher_->add(frame); }
    QImage makeImage() const override { return stitcher_->makeImage(); }
    QImage makePreview(int maxSide) const override { return stitcher_->makePreview(maxSide); }
    qint64 rows() const override {
        // The footer is optional and counts as 0 rows while the stitcher reports none.
        return stitcher_->bodyRows() + stitcher_->footerRows().value_or(0);
    }

private:
    std::unique_ptr<ScrollStitcher> stitcher_;
};
} // namespace

std::unique_ptr<ScrollFrames> ScrollFrames::stitcher(const QImage& first, bool horizontal) {
    auto stitcher = ScrollStitcher::create(first, horizontal, 40, 40000);
    // Handing the failure on as null keeps StitcherFrames simple: its methods use stitcher_
    // unchecked.
    if (!stitcher)
        return nullptr;
    return std::make_unique<StitcherFrames>(std::move(stitcher));
}
