#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

// A small image network read from a TensorFlow Lite model file (a flatbuffer): its tensors,
// with the constant ones widened to 32-bit floats, and its operators in running order. Only
// the operator kinds of the person-segmentation networks are understood; a file with any other
// kind or offsets outside the file is refused.
class TfliteModel {
public:
    struct Unreadable : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    enum class Kind {
        Add,
        AveragePool,
        Conv,
        DepthwiseConv,
        HardSwish,
        Logistic,
        Mean,
        Mul,
        Relu,
        ResizeBilinear,
        TransposeConvBias,
    };

    struct Tensor {
        // As in the file: [batch, height, width, channels] for pictures, [out, height, width,
        // in] for convolution weights, [n] for biases.
        std::vector<int> shape;
        // The values of a constant tensor (weights, biases), in the file's order; empty for
        // the tensors the network computes.
        std::vector<float> values;

        // A picture's height, width and channels; a shorter shape is a 1 × 1 picture.
        int height() const { return shape.size() == 4 ? shape[1] : 1; }
        int width() const { return shape.size() == 4 ? shape[2] : 1; }
        int channels() const { return shape.size() == 4 ? shape[3] : int(size()); }
        size_t size() const {
            size_t n = 1;
            for (int d : shape)
                n *= size_t(d);
            return n;
        }
    };

    struct Operator {
        Kind kind = Kind::Add;
        std::vector<int> inputs, outputs;
        bool samePadding = true;
        int strideX = 1, strideY = 1;
        int filterWidth = 0, filterHeight = 0;
    };

    // Throws Unreadable.
    explicit TfliteModel(std::span<const uint8_t> file);

    std::vector<Tensor> tensors;
    std::vector<Operator> operators;
    int input = -1, output = -1;
};
