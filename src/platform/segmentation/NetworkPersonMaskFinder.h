#pragma once

#include "platform/segmentation/PersonMaskFinder.h"

#include <QString>
#include <mutex>
#include <optional>

class SegmentationNetwork;

// PersonMaskFinder over two small segmentation networks compiled into the application
// (data/models): one for square pictures (256 × 256) and one for wide ones (256 × 144), chosen
// by the picture's shape. The picture is stretched to the network's input; the mask is the
// network's person probability. A model that cannot be read gives no masks and is reported
// once in the log.
class NetworkPersonMaskFinder final : public PersonMaskFinder {
public:
    NetworkPersonMaskFinder();
    ~NetworkPersonMaskFinder() override;

    QImage mask(const QImage& picture) override;

    // The share of the picture that must be person for a mask to be given.
    static constexpr double kLeastPersonShare = 0.01;

private:
    SegmentationNetwork* network(bool wide);

    std::mutex mutex_;
    std::unique_ptr<SegmentationNetwork> square_, wide_;
    bool failed_ = false;
};
