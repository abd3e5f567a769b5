/*
 * Runs a small convolutional network from a TfliteModel on the processor, one picture at a time.
 * The constructor checks that the operators fit together in their given order, rearranges
 * convolution weights for the multiplying loops, and assigns the computed tensors to a few shared
 * buffers. run() then copies the picture into the input's buffer and carries out the steps in that
 * order, relying on those checks without repeating them. Buffers and scratch space belong to the
 * object, so two runs must not overlap, and a result lasts only until the next run.
 */
#include "platform/segmentation/SegmentationNetwork.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

using Kind = TfliteModel::Kind;
using Tensor = TfliteModel::Tensor;
using Unreadable = TfliteModel::Unreadable;

namespace {

// The hot loops are built twice, for processors with AVX2 and FMA and for any x86-64; the
// loader picks one at start.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VECTOR_CLONES __attribute__((target_clones("arch=haswell", "default")))
#define WITH_AVX2 1
#else
#define VECTOR_CLONES
#define WITH_AVX2 0
#endif

// A view that owns nothing. Channels are interleaved: channel k of pixel (y, x) is at (y × width +
// x) × channels + k.
struct Picture {
    const float* data;
    int height, width, channels;
};

struct Output {
    float* data;
    int height, width, channels;
};

// out[p][k] = bias[k] + sum over j of in[p][j] × weights[j][k], for `pixels` rows of `depth`
// values in and `width` values out, from row `p` on: the portable form.
void multiplyRows(const float* in, size_t p, size_t pixels, int depth, const float* weights,
                  const float* bias, int width, float* out) {
    for (; p < pixels; ++p) {
        float* o = out + p * width;
        std::copy_n(bias, width, o);
        const float* w = weights;
        // Going through the weights one input value at a time keeps the inner loop on consecutive
        // memory, for both weights and outputs.
        for (int j = 0; j < depth; ++j, w += width) {
            const float v = in[p * depth + j];
            for (int k = 0; k < width; ++k)
                o[k] += v * w[k];
        }
    }
}

#if WITH_AVX2
// The same with AVX2 and FMA, four rows and eight outputs at a time, so that the sums stay in
// registers and each weight read serves four rows. Gives the row it stopped at.
__attribute__((target("avx2,fma"))) size_t multiplyAvx2(const float* in, size_t pixels, int depth,
                                                        const float* weights, const float* bias,
                                                        int width, float* out) {
    // Outputs are handled in whole groups of eight. For a width such as 12, returning 0 leaves all
    // the rows to multiplyRows().
    if (width % 8 != 0)
        return 0;
    size_t p = 0;
    // With 10 rows this handles 0 to 7 and returns 8; multiplyRows() then does rows 8 and 9.
    for (; p + 4 <= pixels; p += 4) {
        const float* i0 = in + p * depth;
        const float* i1 = i0 + depth;
        const float* i2 = i1 + depth;
        const float* i3 = i2 + depth;
        float* o = out + p * width;
        for (int b = 0; b < width; b += 8) {
            // The four sums belong to four rows but the same eight outputs, so they start from the
            // same biases.
            __m256 s0 = _mm256_loadu_ps(bias + b), s1 = s0, s2 = s0, s3 = s0;
            // Column block b of the weights: adding `width` moves to the same eight outputs of the
            // next input value.
            const float* w = weights + b;
            for (int j = 0; j < depth; ++j, w += width) {
                const __m256 wv = _mm256_loadu_ps(w);
                s0 = _mm256_fmadd_ps(_mm256_broadcast_ss(i0 + j), wv, s0);
                s1 = _mm256_fmadd_ps(_mm256_broadcast_ss(i1 + j), wv, s1);
                s2 = _mm256_fmadd_ps(_mm256_broadcast_ss(i2 + j), wv, s2);
                s3 = _mm256_fmadd_ps(_mm256_broadcast_ss(i3 + j), wv, s3);
            }
            _mm256_storeu_ps(o + b, s0);
            _mm256_storeu_ps(o + width + b, s1);
            _mm256_storeu_ps(o + 2 * width + b, s2);
            _mm256_storeu_ps(o + 3 * width + b, s3);
        }
    }
    return p;
}
#endif

// `out` must not overlap `in`, since rows are written while later input is still to be read. The
// buffer plan in the constructor ensures this for the steps.
void multiply(const float* in, size_t pixels, int depth, const float* weights, const float* bias,
              int width, float* out) {
    size_t p = 0;
#if WITH_AVX2
    // multiplyAvx2() is compiled for these instructions whatever the rest of the build targets, so
    // it may run only after this check, which is made once per process.
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    if (avx2)
        p = multiplyAvx2(in, pixels, depth, weights, bias, width, out);
#endif
    multiplyRows(in, p, pixels, depth, weights, bias, width, out);
}

// The windows of a convolution laid out one per output pixel, [ky][kx][in] each, with 0 for
// pixels outside the picture: a convolution is then one multiply().
void gatherWindows(Picture in, int outHeight, int outWidth, int kernelW, int kernelH, int strideX,
                   int strideY, int padX, int padY, float* windows) {
    // `windows` is filled strictly in order and needs outHeight × outWidth × kernelH × kernelW ×
    // channels floats, the size the constructor gives the scratch space.
    const int ci = in.channels;
    for (int oy = 0; oy < outHeight; ++oy)
        for (int ox = 0; ox < outWidth; ++ox)
            for (int ky = 0; ky < kernelH; ++ky) {
                // With stride 2, a kernel of 3 and no padding in front, output row 127 reads input
                // rows 254 to 256; in a picture 256 high the last of them is filled with zeros.
                const int iy = oy * strideY + ky - padY;
                for (int kx = 0; kx < kernelW; ++kx, windows += ci) {
                    const int ix = ox * strideX + kx - padX;
                    if (iy < 0 || iy >= in.height || ix < 0 || ix >= in.width)
                        std::fill(windows, windows + ci, 0.0f);
                    else
                        std::copy_n(in.data + (size_t(iy) * in.width + ix) * ci, ci, windows);
                }
            }
}

// A convolution of every channel by itself, weights [ky][kx][channel].
VECTOR_CLONES void convolveDepthwise(Picture in, Output out, const float* weights,
                                     const float* bias, int kernelW, int kernelH, int strideX,
                                     int strideY, int padX, int padY) {
    const int c = in.channels;
    for (int oy = 0; oy < out.height; ++oy)
        for (int ox = 0; ox < out.width; ++ox) {
            float* o = out.data + (size_t(oy) * out.width + ox) * c;
            std::memcpy(o, bias, sizeof(float) * c);
            for (int ky = 0; ky < kernelH; ++ky) {
                const int iy = oy * strideY + ky - padY;
                // Skipping a row or column outside the picture amounts to reading zeros there.
                if (iy < 0 || iy >= in.height)
                    continue;
                for (int kx = 0; kx < kernelW; ++kx) {
                    const int ix = ox * strideX + kx - padX;
                    if (ix < 0 || ix >= in.width)
                        continue;
                    const float* i = in.data + (size_t(iy) * in.width + ix) * c;
                    const float* w = weights + size_t(ky * kernelW + kx) * c;
                    for (int k = 0; k < c; ++k)
                        o[k] += i[k] * w[k];
                }
            }
        }
}

// Each input pixel spreads over a kernel-sized patch of the output: `spread` holds, for each
// input pixel, its [ky][kx][out] contributions (from multiply() with weights [in][ky][kx][out]).
void scatterTransposed(const float* spread, int inHeight, int inWidth, Output out,
                       const float* bias, int kernelW, int kernelH, int strideX, int strideY,
                       int padX, int padY) {
    const int co = out.channels;
    // Patches of neighbouring pixels overlap when the kernel is larger than the stride, so the
    // output is set to the bias once and all contributions are added to it.
    for (size_t p = 0; p < size_t(out.height) * out.width; ++p)
        std::copy_n(bias, co, out.data + p * co);
    for (int iy = 0; iy < inHeight; ++iy)
        for (int ix = 0; ix < inWidth; ++ix)
            for (int ky = 0; ky < kernelH; ++ky) {
                const int oy = iy * strideY + ky - padY;
                // `spread` advances in the loop header, so that contributions falling outside the
                // output are stepped over too and the next ones stay aligned.
                for (int kx = 0; kx < kernelW; ++kx, spread += co) {
                    const int ox = ix * strideX + kx - padX;
                    if (oy < 0 || oy >= out.height || ox < 0 || ox >= out.width)
                        continue;
                    float* o = out.data + (size_t(oy) * out.width + ox) * co;
                    for (int k = 0; k < co; ++k)
                        o[k] += spread[k];
                }
            }
}

// The mean of each window over the pixels inside the picture.
void averagePool(Picture in, Output out, int filterW, int filterH, int strideX, int strideY,
                 int padX, int padY) {
    const int c = in.channels;
    std::vector<double> sum(size_t(c), 0.0);
    for (int oy = 0; oy < out.height; ++oy)
        for (int ox = 0; ox < out.width; ++ox) {
            std::fill(sum.begin(), sum.end(), 0.0);
            // The window is clipped to the picture and the divisor below counts only what is left:
            // a 3 × 3 window with padding 1 has 4 pixels at a corner, not 9.
            const int y0 = std::max(0, oy * strideY - padY);
            const int y1 = std::min(in.height, oy * strideY - padY + filterH);
            const int x0 = std::max(0, ox * strideX - padX);
            const int x1 = std::min(in.width, ox * strideX - padX + filterW);
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const float* i = in.data + (size_t(y) * in.width + x) * c;
                    for (int k = 0; k < c; ++k)
                        sum[k] += i[k];
                }
            // At least 1, so that a window with no pixel inside gives 0 instead of dividing by
            // zero.
            const double n = std::max(1, (y1 - y0) * (x1 - x0));
            float* o = out.data + (size_t(oy) * out.width + ox) * c;
            for (int k = 0; k < c; ++k)
                o[k] = float(sum[k] / n);
        }
}

// Bilinear resizing with pixel centres at half-pixel positions, edges clamped.
void resizeBilinear(Picture in, Output out) {
    const int c = in.channels;
    const float sy = float(in.height) / out.height, sx = float(in.width) / out.width;
    for (int oy = 0; oy < out.height; ++oy) {
        // Going from 4 rows to 8, output row 1 lies at 1.5 × 0.5 − 0.5 = 0.25, between rows 0 and
        // 1. Row 0 would lie at −0.25 and is held at 0.
        const float fy = std::max(0.0f, (oy + 0.5f) * sy - 0.5f);
        // At the far edge both rows become the last one, so the weight no longer matters: in the
        // same example output row 7 lies at 3.25 and gives row 3 unchanged.
        const int y0 = std::min(int(fy), in.height - 1), y1 = std::min(y0 + 1, in.height - 1);
        const float wy = fy - y0;
        for (int ox = 0; ox < out.width; ++ox) {
            const float fx = std::max(0.0f, (ox + 0.5f) * sx - 0.5f);
            const int x0 = std::min(int(fx), in.width - 1), x1 = std::min(x0 + 1, in.width - 1);
            const float wx = fx - x0;
            const float* a = in.data + (size_t(y0) * in.width + x0) * c;
            const float* b = in.data + (size_t(y0) * in.width + x1) * c;
            const float* d = in.data + (size_t(y1) * in.width + x0) * c;
            const float* e = in.data + (size_t(y1) * in.width + x1) * c;
            float* o = out.data + (size_t(oy) * out.width + ox) * c;
            for (int k = 0; k < c; ++k) {
                const float top = a[k] + (b[k] - a[k]) * wx;
                const float bottom = d[k] + (e[k] - d[k]) * wx;
                o[k] = top + (bottom - top) * wy;
            }
        }
    }
}

// The padding before the first pixel for "same" padding: the total spread evenly, the odd
// pixel after.
int padding(bool same, int in, int out, int stride, int kernel) {
    // Input 256, output 128, stride 2 and kernel 3 need 127 × 2 + 3 − 256 = 1 pixel, which halves
    // to 0 in front. The total can be negative when the kernel is smaller than the stride; it then
    // counts as 0.
    return same ? std::max(0, (out - 1) * stride + kernel - in) / 2 : 0;
}

// "Same" padding rounds in / stride up; otherwise only windows wholly inside count. For 144 with
// stride 2 and kernel 3 that is 72 against 71.
int outputSize(bool same, int in, int stride, int kernel) {
    return same ? (in + stride - 1) / stride : (in - kernel) / stride + 1;
}

void require(bool condition) {
    if (!condition)
        throw Unreadable("The layers of the model do not fit together.");
}

} // namespace

SegmentationNetwork::SegmentationNetwork(std::shared_ptr<const TfliteModel> model)
    : model_(std::move(model)) {
    const auto& tensors = model_->tensors;
    const Tensor& input = tensors[model_->input];
    require(input.shape.size() == 4 && input.shape[0] == 1 && input.channels() == 3 &&
            input.values.empty());
    // A tensor without stored values is one that a step, or the caller, fills in; those with
    // values are constants of the model.
    const auto computed = [&](int t) { return tensors[t].values.empty(); };
    // A computed picture is a batch of one.
    const auto picture = [&](int t) {
        return tensors[t].shape.size() == 4 && tensors[t].shape[0] == 1;
    };
    // Which tensors hold values when each step runs: the input, then each step's output.
    std::vector<bool> ready(tensors.size(), false);
    ready[model_->input] = true;
    for (const TfliteModel::Operator& op : model_->operators) {
        Step step;
        // Points into the model, which model_ keeps alive as long as the steps.
        step.op = &op;
        const int o = op.outputs[0];
        // An output may be written only once and never be the network's input. Each tensor thus
        // has one stretch of use, which the buffer plan below depends on.
        require(computed(o) && picture(o) && !ready[o]);
        require(computed(op.inputs[0]) && ready[op.inputs[0]]);
        const Tensor& in = tensors[op.inputs[0]];
        const Tensor& out = tensors[o];
        switch (op.kind) {
        case Kind::Conv:
        case Kind::DepthwiseConv:
        case Kind::TransposeConvBias: {
            const Tensor& w = tensors[op.inputs[1]];
            const Tensor& b = tensors[op.inputs[2]];
            require(!computed(op.inputs[1]) && !computed(op.inputs[2]) && w.shape.size() == 4);
            const int kh = w.shape[1], kw = w.shape[2];
            const bool depthwise = op.kind == Kind::DepthwiseConv;
            // Depthwise weights are [1][ky][kx][channel], the others [out][ky][kx][in]. A
            // depthwise step must have as many outputs as inputs, one filter per channel.
            const int co = depthwise ? w.shape[3] : w.shape[0];
            require(out.channels() == co && int(b.size()) == co);
            require(depthwise ? w.shape[0] == 1 && in.channels() == co
                              : w.shape[3] == in.channels());
            if (op.kind == Kind::TransposeConvBias) {
                require(out.height() == in.height() * op.strideY &&
                        out.width() == in.width() * op.strideX);
                // Input and output change places here: the padding is that of the ordinary
                // convolution that would lead from this step's output back to its input.
                // scatterTransposed() subtracts it, which crops the patches at the edges.
                step.padY = padding(op.samePadding, out.height(), in.height(), op.strideY, kh);
                step.padX = padding(op.samePadding, out.width(), in.width(), op.strideX, kw);
            } else {
                require(out.height() == outputSize(op.samePadding, in.height(), op.strideY, kh));
                require(out.width() == outputSize(op.samePadding, in.width(), op.strideX, kw));
                step.padY = padding(op.samePadding, in.height(), out.height(), op.strideY, kh);
                step.padX = padding(op.samePadding, in.width(), out.width(), op.strideX, kw);
            }
            const int ci = in.channels();
            const auto from = [&](int k, int y, int x, int c) {
                return w.values[((size_t(k) * kh + y) * kw + x) * ci + c];
            };
            if (depthwise) {
                // Already in the [ky][kx][channel] order that convolveDepthwise() reads.
                step.weights = w.values;
            } else if (op.kind == Kind::Conv) {
                // [out][ky][kx][in] to [ky][kx][in][out]; windows are gathered unless the
                // kernel is one pixel that steps by one.
                step.weights.resize(w.size());
                // multiply() wants all outputs of one input value side by side. In a 1 × 1 kernel
                // with 2 inputs and 3 outputs, the weight from input 1 to output 0 moves from
                // index 1 to index 3.
                for (int k = 0; k < co; ++k)
                    for (int y = 0; y < kh; ++y)
                        for (int x = 0; x < kw; ++x)
                            for (int c = 0; c < ci; ++c)
                                step.weights[((size_t(y) * kw + x) * ci + c) * co + k] =
                                    from(k, y, x, c);
                step.bias = b.values;
                // Whether scratch is empty also tells run() which path to take, so it must stay
                // empty for a one-pixel kernel with stride 1.
                if (kh * kw * op.strideX * op.strideY != 1)
                    step.scratch.resize(out.size() / co * kh * kw * ci);
            } else {
                // [out][ky][kx][in] to [in][ky][kx][out]; the bias is added when spreading.
                step.weights.resize(w.size());
                for (int k = 0; k < co; ++k)
                    for (int y = 0; y < kh; ++y)
                        for (int x = 0; x < kw; ++x)
                            for (int c = 0; c < ci; ++c)
                                step.weights[((size_t(c) * kh + y) * kw + x) * co + k] =
                                    from(k, y, x, c);
                // multiply() always adds a bias, one for each of the kh × kw × co values of a
                // patch. Zeros are given because the real bias, added there, would count several
                // times where patches overlap.
                step.bias.assign(size_t(kh) * kw * co, 0.0f);
                step.scratch.resize(in.size() / ci * kh * kw * co);
            }
            break;
        }
        case Kind::AveragePool:
            require(out.channels() == in.channels() && op.filterWidth > 0 && op.filterHeight > 0);
            require(out.height() ==
                    outputSize(op.samePadding, in.height(), op.strideY, op.filterHeight));
            require(out.width() ==
                    outputSize(op.samePadding, in.width(), op.strideX, op.filterWidth));
            step.padY =
                padding(op.samePadding, in.height(), out.height(), op.strideY, op.filterHeight);
            step.padX =
                padding(op.samePadding, in.width(), out.width(), op.strideX, op.filterWidth);
            break;
        case Kind::Add:
        case Kind::Mul: {
            // The same shape, or a second operand of one value per channel.
            require(op.inputs.size() == 2 && computed(op.inputs[1]) && ready[op.inputs[1]]);
            const Tensor& other = tensors[op.inputs[1]];
            require(out.shape == in.shape);
            // Only the second operand may be the small one: run() walks the first at the output's
            // full size.
            require(other.shape == in.shape || (other.height() == 1 && other.width() == 1 &&
                                                other.channels() == in.channels()));
            break;
        }
        case Kind::Mean:
            // Only the mean over the whole picture is supported, giving one value per channel.
            require(out.channels() == in.channels() && out.height() == 1 && out.width() == 1);
            break;
        case Kind::ResizeBilinear:
            require(out.channels() == in.channels());
            break;
        case Kind::HardSwish:
        case Kind::Logistic:
        case Kind::Relu:
            require(out.shape == in.shape);
            break;
        }
        // Set after the input checks, so a step can read only what earlier steps or the caller
        // produced.
        ready[o] = true;
        steps_.push_back(std::move(step));
    }
    // A single channel, so the result is one value per pixel.
    require(ready[model_->output] && picture(model_->output) &&
            tensors[model_->output].channels() == 1);

    // Buffers: a step's output takes a free buffer (growing it when needed); the buffers of
    // its inputs are freed once no later step reads them.
    std::vector<size_t> lastUse(tensors.size(), 0);
    // Later steps overwrite earlier entries, which leaves the last reader. Constants get an entry
    // too, but it has no effect as they have no buffer.
    for (size_t s = 0; s < steps_.size(); ++s)
        for (int i : steps_[s].op->inputs)
            lastUse[i] = s;
    // No step has this index, so the result's buffer is never given to another tensor.
    lastUse[model_->output] = steps_.size();
    slotOf_.assign(tensors.size(), -1);
    std::vector<size_t> sizes;
    std::vector<int> free;
    const auto take = [&](int t) {
        int slot;
        if (free.empty()) {
            slot = int(sizes.size());
            sizes.push_back(0);
        } else {
            slot = free.back();
            free.pop_back();
        }
        // A reused buffer grows to its largest tenant, so it may be longer than the tensor in it.
        sizes[slot] = std::max(sizes[slot], tensors[t].size());
        slotOf_[t] = slot;
    };
    take(model_->input);
    for (size_t s = 0; s < steps_.size(); ++s) {
        // The output takes its buffer before the inputs give theirs back, so a step never writes
        // over what it is reading. In a plain chain A, B, C, D this alternates between two
        // buffers: A and C share one, B and D the other.
        take(steps_[s].op->outputs[0]);
        // A step may name the same tensor twice, as in x + x. Without the search its buffer would
        // be listed as free twice and handed to two tensors in use at the same time.
        for (int i : steps_[s].op->inputs)
            if (slotOf_[i] >= 0 && lastUse[i] == s &&
                std::find(free.begin(), free.end(), slotOf_[i]) == free.end())
                free.push_back(slotOf_[i]);
    }
    // Allocated only now that the final sizes are known; run() does not resize them.
    for (size_t size : sizes)
        slots_.emplace_back(size);
}

int SegmentationNetwork::inputWidth() const {
    return model_->tensors[model_->input].width();
}

int SegmentationNetwork::inputHeight() const {
    return model_->tensors[model_->input].height();
}

int SegmentationNetwork::outputWidth() const {
    return model_->tensors[model_->output].width();
}

int SegmentationNetwork::outputHeight() const {
    return model_->tensors[model_->output].height();
}

// Only for the input and the steps' outputs. Constants have slot −1 and are read from the tensor's
// own values.
float* SegmentationNetwork::data(int tensor) {
    return slots_[slotOf_[tensor]].data();
}

std::span<const float> SegmentationNetwork::run(std::span<const float> rgb) {
    const auto& tensors = model_->tensors;
    const Tensor& input = tensors[model_->input];
    // Expects packed rows of three values per pixel; any other count gives an empty span and runs
    // nothing.
    if (rgb.size() != input.size())
        return {};
    std::copy(rgb.begin(), rgb.end(), data(model_->input));
    const auto pictureOf = [&](int t) {
        const Tensor& x = tensors[t];
        return Picture{data(t), x.height(), x.width(), x.channels()};
    };
    for (Step& step : steps_) {
        const TfliteModel::Operator& op = *step.op;
        const Picture in = pictureOf(op.inputs[0]);
        const int o = op.outputs[0];
        const Tensor& ot = tensors[o];
        const Output out{data(o), ot.height(), ot.width(), ot.channels()};
        // Counted from the tensor, since its shared buffer may be longer.
        const size_t n = ot.size();
        switch (op.kind) {
        case Kind::Conv:
        case Kind::DepthwiseConv:
        case Kind::TransposeConvBias: {
            const Tensor& w = tensors[op.inputs[1]];
            const int kh = w.shape[1], kw = w.shape[2];
            const float* bias = tensors[op.inputs[2]].values.data();
            const size_t pixels = size_t(out.height) * out.width;
            if (op.kind == Kind::DepthwiseConv) {
                convolveDepthwise(in, out, step.weights.data(), bias, kw, kh, op.strideX,
                                  op.strideY, step.padX, step.padY);
            } else if (op.kind == Kind::TransposeConvBias) {
                // Each input pixel is one row here and its whole output patch, kh × kw × channels
                // values, is the row's result.
                multiply(in.data, size_t(in.height) * in.width, in.channels, step.weights.data(),
                         step.bias.data(), kh * kw * out.channels, step.scratch.data());
                scatterTransposed(step.scratch.data(), in.height, in.width, out, bias, kw, kh,
                                  op.strideX, op.strideY, step.padX, step.padY);
            } else if (step.scratch.empty()) {
                // With a one-pixel kernel and stride 1 the input pixels already are the windows,
                // so nothing needs gathering.
                multiply(in.data, pixels, in.channels, step.weights.data(), bias, out.channels,
                         out.data);
            } else {
                gatherWindows(in, out.height, out.width, kw, kh, op.strideX, op.strideY, step.padX,
                              step.padY, step.scratch.data());
                // A window counts as one row of kh × kw × channels inputs, in the same
                // [ky][kx][in] order as the rearranged weights.
                multiply(step.scratch.data(), pixels, kh * kw * in.channels, step.weights.data(),
                         bias, out.channels, out.data);
            }
            break;
        }
        case Kind::AveragePool:
            averagePool(in, out, op.filterWidth, op.filterHeight, op.strideX, op.strideY, step.padX,
                        step.padY);
            break;
        case Kind::Mean:
            // The window is the whole picture and there is one output pixel, so the strides have
            // no effect.
            averagePool(in, out, in.width, in.height, 1, 1, 0, 0);
            break;
        case Kind::Add:
        case Kind::Mul: {
            const Picture other = pictureOf(op.inputs[1]);
            // The constructor allowed just two shapes, so a differing size means one value per
            // channel. The same values are then used for every pixel, by leaving the offset at 0.
            const bool perChannel = size_t(other.height) * other.width * other.channels != n;
            const size_t c = size_t(in.channels);
            const bool add = op.kind == Kind::Add;
            for (size_t p = 0; p < n; p += c) {
                const float* b = other.data + (perChannel ? 0 : p);
                const float* a = in.data + p;
                float* o = out.data + p;
                if (add)
                    for (size_t k = 0; k < c; ++k)
                        o[k] = a[k] + b[k];
                else
                    for (size_t k = 0; k < c; ++k)
                        o[k] = a[k] * b[k];
            }
            break;
        }
        case Kind::HardSwish:
            for (size_t i = 0; i < n; ++i) {
                const float x = in.data[i];
                // Zero up to −3 and x itself from 3 on, with a smooth bend between: 1 gives 1 × 4
                // / 6, about 0.67.
                out.data[i] = x * std::clamp(x + 3.0f, 0.0f, 6.0f) / 6.0f;
            }
            break;
        case Kind::Logistic:
            for (size_t i = 0; i < n; ++i)
                out.data[i] = 1.0f / (1.0f + std::exp(-in.data[i]));
            break;
        case Kind::Relu:
            for (size_t i = 0; i < n; ++i)
                out.data[i] = std::max(0.0f, in.data[i]);
            break;
        case Kind::ResizeBilinear:
            resizeBilinear(in, out);
            break;
        }
    }
    // Refers to the network's own buffer, which the next run() overwrites; a caller that needs the
    // values longer must copy them.
    return {data(model_->output), tensors[model_->output].size()};
}
