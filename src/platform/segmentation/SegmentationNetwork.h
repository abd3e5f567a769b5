#pragma once

#include "platform/segmentation/TfliteModel.h"

#include <memory>
#include <span>
#include <vector>

// Runs a person-segmentation network (TfliteModel) on one picture at a time, on the calling
// thread, with loops the compiler vectorises. The layer sizes are checked against each other
// once, when the network is made, so that a run cannot read or write outside its buffers.
// Not safe to run from two threads at once: the working memory belongs to the network.
class SegmentationNetwork {
public:
    // Throws TfliteModel::Unreadable when the layers do not fit together.
    explicit SegmentationNetwork(std::shared_ptr<const TfliteModel> model);

    int inputWidth() const;
    int inputHeight() const;
    int outputWidth() const;
    int outputHeight() const;

    // The network's one-channel output, outputHeight() rows of outputWidth(), for `rgb`:
    // inputHeight() rows of inputWidth() pixels of three floats. Valid until the next run.
    std::span<const float> run(std::span<const float> rgb);

private:
    struct Step {
        const TfliteModel::Operator* op = nullptr;
        // Convolution weights rearranged so that the convolution is one multiply: [ky][kx][in]
        // by [out] for a convolution, [in] by [ky][kx][out] for a transposed one.
        std::vector<float> weights;
        std::vector<float> bias;
        // The gathered windows of a convolution, or the spread of a transposed one.
        std::vector<float> scratch;
        int padX = 0, padY = 0;
    };

    float* data(int tensor);

    std::shared_ptr<const TfliteModel> model_;
    std::vector<Step> steps_;
    // Computed tensors share buffers once their last reader has run.
    std::vector<int> slotOf_;
    std::vector<std::vector<float>> slots_;
};
