/*
 * The constructor turns a flatbuffer file into plain tensors and operators in one pass. Flat and
 * its Table follow the file's offsets; the constructor then reads the operator codes, the buffers
 * and the graph first, because tensors name buffers by index and operators name codes and tensors
 * by index. Values are copied out, so the file's bytes are needed only while the constructor runs.
 * Whatever does not fit throws Unreadable, so a caller gets either a whole model or none.
 */
#include "platform/segmentation/TfliteModel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

using Unreadable = TfliteModel::Unreadable;

// Bounds-checked reading of flatbuffer tables: every offset is checked against the file.
class Flat {
public:
    // Keeps a view, not a copy: the bytes must outlive this object, and this object must outlive
    // its tables, which point back to it.
    explicit Flat(std::span<const uint8_t> data)
        : data_(data) {}

    template <typename T> T scalar(size_t at) const {
        // Comparing by subtraction cannot wrap for a huge `at`, as `at + sizeof(T)` could; the
        // first test keeps the subtraction itself from going below zero. In a 10-byte file, a
        // 4-byte read at 8 leaves 2 bytes and throws.
        if (at > data_.size() || data_.size() - at < sizeof(T))
            throw Unreadable("The model file is cut short.");
        T value;
        // Copied rather than cast, since a spoiled offset may not be aligned for T.
        std::memcpy(&value, data_.data() + at, sizeof(T));
        return value;
    }

    // A table's position and that of its vtable, the list of 16-bit offsets saying where each
    // field lies.
    struct Table {
        const Flat* flat = nullptr;
        size_t at = 0;
        size_t vtable = 0;
        uint16_t vtableSize = 0;

        // Where field `index` is stored, or nothing when it is absent.
        std::optional<size_t> field(int index) const {
            // Two 16-bit sizes open the vtable, so field 0 has its entry at byte 4 and field 3 at
            // byte 10. A vtable of 10 bytes ends after field 2, and field 3 then counts as absent:
            // older files simply have shorter vtables.
            const size_t entry = 4 + 2 * size_t(index);
            if (entry + 2 > vtableSize)
                return std::nullopt;
            const uint16_t offset = flat->scalar<uint16_t>(vtable + entry);
            if (offset == 0)
                return std::nullopt;
            return at + offset;
        }
        template <typename T> T get(int index, T fallback) const {
            const auto f = field(index);
            return f ? flat->scalar<T>(*f) : fallback;
        }
        std::optional<Table> table(int index) const {
            const auto f = field(index);
            if (!f)
                return std::nullopt;
            // Offsets to tables and vectors count from the place where they are stored: a field at
            // 100 holding 24 leads to 124.
            return flat->table(*f + flat->scalar<uint32_t>(*f));
        }
        // The start and length of a vector field; length 0 when absent.
        std::pair<size_t, size_t> vector(int index) const {
            const auto f = field(index);
            if (!f)
                return {0, 0};
            // A vector is its 32-bit element count followed by the elements, hence the 4 bytes
            // skipped in the result. The length is not checked here; the readers below do that as
            // they touch the elements.
            const size_t start = *f + flat->scalar<uint32_t>(*f);
            const size_t length = flat->scalar<uint32_t>(start);
            return {start + 4, length};
        }
        std::vector<Table> tables(int index) const {
            const auto [start, length] = vector(index);
            std::vector<Table> out;
            // A length larger than the file can hold ends in a throw at the first slot past the
            // end. No space is reserved from it beforehand, so a false length cannot ask for a
            // huge allocation.
            for (size_t i = 0; i < length; ++i) {
                const size_t slot = start + 4 * i;
                out.push_back(flat->table(slot + flat->scalar<uint32_t>(slot)));
            }
            return out;
        }
        std::vector<int> ints(int index) const {
            const auto [start, length] = vector(index);
            std::vector<int> out;
            for (size_t i = 0; i < length; ++i)
                out.push_back(flat->scalar<int32_t>(start + 4 * i));
            return out;
        }
        std::span<const uint8_t> bytes(int index) const {
            const auto [start, length] = vector(index);
            if (length == 0)
                return {};
            // Read only for its bounds check: when the last byte is inside the file, so is the
            // whole range. subspan() makes no such check itself.
            flat->scalar<uint8_t>(start + length - 1);
            return flat->data_.subspan(start, length);
        }
    };

    Table table(size_t at) const {
        Table t{this, at, 0, 0};
        // The vtable's distance is signed and subtracted, so it may lie on either side: a table at
        // 200 holding 40 has it at 160, holding -40 at 240. A result below zero becomes a huge
        // size_t, which scalar() refuses on the next line.
        t.vtable = size_t(int64_t(at) - scalar<int32_t>(at));
        t.vtableSize = scalar<uint16_t>(t.vtable);
        return t;
    }
    // The file's first four bytes hold the position of the root table.
    Table root() const { return table(scalar<uint32_t>(0)); }

private:
    std::span<const uint8_t> data_;
};

// The file's numbers for the built-in operators and tensor types used here.
enum Builtin {
    kAdd = 0,
    kAveragePool = 1,
    kConv = 3,
    kDepthwiseConv = 4,
    kDequantize = 6,
    kLogistic = 14,
    kMul = 18,
    kRelu = 19,
    kResizeBilinear = 23,
    kCustom = 32,
    kMean = 40,
    kHardSwish = 117,
};
enum TensorType { kFloat32 = 0, kFloat16 = 1, kInt32 = 2 };

// Converts a half-precision number (1 sign bit, 5 exponent bits, 10 mantissa bits) to a float,
// without loss.
float widened(uint16_t h) {
    const uint32_t sign = uint32_t(h & 0x8000) << 16;
    const int exponent = (h >> 10) & 0x1f;
    const uint32_t mantissa = h & 0x3ff;
    // Zero and the subnormal numbers have no implied leading 1: their value is mantissa × 2^-24.
    // The sign is applied afterwards, so that negative zero stays negative.
    if (exponent == 0) {
        const float tiny = std::ldexp(float(mantissa), -24);
        return sign ? -tiny : tiny;
    }
    // Infinity and NaN keep an exponent of all ones; the mantissa is carried over so that a NaN
    // does not turn into infinity.
    if (exponent == 31)
        return std::bit_cast<float>(sign | 0x7f800000u | (mantissa << 13));
    // The exponent's bias moves from 15 to 127 and the mantissa from 10 to 23 bits. For 0xC100 the
    // exponent is 16 and the mantissa 256, so the result is -(1 + 256/1024) × 2 = -2.5.
    return std::bit_cast<float>(sign | uint32_t(exponent - 15 + 127) << 23 | mantissa << 13);
}

} // namespace

TfliteModel::TfliteModel(std::span<const uint8_t> file) {
    const Flat flat(file);
    const Flat::Table model = flat.root();
    // Operator codes: the built-in number (the newer field, else the older byte) or a name.
    std::vector<int> codes;
    for (const Flat::Table& code : model.tables(1)) {
        // An absent field reads as 0, so the larger of the two is the one that was filled in.
        const int builtin = std::max<int>(code.get<int8_t>(0, 0), code.get<int32_t>(3, 0));
        const auto name = code.bytes(1);
        const std::string_view custom(reinterpret_cast<const char*>(name.data()), name.size());
        // -1 matches no case of the switch below, so an unknown custom operator refuses the model
        // only if the graph uses it.
        codes.push_back(builtin == kCustom && custom != "Convolution2DTransposeBias" ? -1
                                                                                     : builtin);
    }
    const std::vector<Flat::Table> buffers = model.tables(4);
    const std::vector<Flat::Table> graphs = model.tables(2);
    if (graphs.size() != 1)
        throw Unreadable("The model has no single graph.");
    const Flat::Table& graph = graphs.front();

    for (const Flat::Table& t : graph.tables(0)) {
        Tensor tensor;
        tensor.shape = t.ints(0);
        if (tensor.shape.empty() || tensor.shape.size() > 4)
            throw Unreadable("A tensor of the model has an unsupported shape.");
        // With at most four sides of at most 4096, the product is at most 2^48 and cannot overflow
        // a 64-bit size_t before the limit below is tested.
        for (int d : tensor.shape)
            if (d <= 0 || d > 4096)
                throw Unreadable("A tensor of the model has an unsupported shape.");
        // Far more than a small network holds: a larger tensor is a spoiled file.
        if (tensor.size() > (size_t(1) << 24))
            throw Unreadable("A tensor of the model is too large.");
        const uint32_t buffer = t.get<uint32_t>(2, 0);
        // With no buffer or an empty one the tensor keeps no values, which marks it as computed by
        // the network.
        const auto bytes =
            buffer < buffers.size() ? buffers[buffer].bytes(0) : std::span<const uint8_t>{};
        if (!bytes.empty()) {
            const int type = t.get<int8_t>(1, kFloat32);
            const size_t n = tensor.size();
            const size_t width = type == kFloat16 ? 2 : 4;
            // This exact match keeps the indexing below in range: a [2, 3] tensor of half floats
            // needs 12 bytes. Unsupported types are measured as 4 bytes wide and refused in the
            // loop, which runs at least once because no side is 0.
            if (bytes.size() != n * width)
                throw Unreadable("A constant tensor of the model has the wrong size.");
            tensor.values.resize(n);
            for (size_t i = 0; i < n; ++i) {
                // Integers become floats as well; the axis list of a mean is compared in that form
                // further down.
                if (type == kFloat16)
                    tensor.values[i] = widened(uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8));
                else if (type == kFloat32)
                    std::memcpy(&tensor.values[i], bytes.data() + 4 * i, 4);
                else if (type == kInt32)
                    tensor.values[i] =
                        float(int32_t(bytes[4 * i] | bytes[4 * i + 1] << 8 |
                                      bytes[4 * i + 2] << 16 | uint32_t(bytes[4 * i + 3]) << 24));
                else
                    throw Unreadable("A constant tensor of the model has an unsupported type.");
            }
        }
        tensors.push_back(std::move(tensor));
    }
    // Passes an index through once it is known to name a tensor, so `tensors` can be indexed with
    // it unchecked afterwards. The -1 that stands for an omitted optional input is refused too.
    const auto valid = [&](int index) {
        if (index < 0 || size_t(index) >= tensors.size())
            throw Unreadable("An operator of the model names no tensor.");
        return index;
    };
    const std::vector<int> inputs = graph.ints(1), outputs = graph.ints(2);
    if (inputs.size() != 1 || outputs.size() != 1)
        throw Unreadable("The model has not one input and one output.");
    input = valid(inputs[0]);
    output = valid(outputs[0]);

    for (const Flat::Table& o : graph.tables(3)) {
        const uint32_t code = o.get<uint32_t>(0, 0);
        if (code >= codes.size())
            throw Unreadable("An operator of the model has no code.");
        Operator op;
        for (int i : o.ints(1))
            op.inputs.push_back(valid(i));
        for (int i : o.ints(2))
            op.outputs.push_back(valid(i));
        if (op.inputs.empty() || op.outputs.size() != 1)
            throw Unreadable("An operator of the model has no input or not one output.");
        const auto options = o.table(4);
        // The fallback's type decides how many bytes are read, so it must match the field:
        // int8_t(0) for enums and flags, int32_t(1) for sizes. Without an options table each
        // option takes its fallback.
        const auto option = [&](int index, auto fallback) {
            return options ? options->get<decltype(fallback)>(index, fallback) : fallback;
        };
        // A fused activation other than none would need a step this reader does not take.
        const auto noActivation = [&](int index) {
            if (option(index, int8_t(0)) != 0)
                throw Unreadable("An operator of the model has an unsupported activation.");
        };
        switch (codes[code]) {
        case kDequantize:
            // Constant half-precision weights are widened once, here.
            if (tensors[op.inputs[0]].values.empty() ||
                tensors[op.inputs[0]].size() != tensors[op.outputs[0]].size())
                throw Unreadable("The model dequantizes a computed tensor.");
            // The output becomes a constant tensor itself and no operator is recorded, so later
            // operators find their weights ready.
            tensors[op.outputs[0]].values = tensors[op.inputs[0]].values;
            continue;
        case kAdd:
            op.kind = Kind::Add;
            noActivation(0);
            break;
        case kMul:
            op.kind = Kind::Mul;
            noActivation(0);
            break;
        case kConv:
        case kDepthwiseConv: {
            const bool depthwise = codes[code] == kDepthwiseConv;
            op.kind = depthwise ? Kind::DepthwiseConv : Kind::Conv;
            op.samePadding = option(0, int8_t(0)) == 0;
            op.strideX = option(1, int32_t(1));
            op.strideY = option(2, int32_t(1));
            if (depthwise && option(3, int32_t(1)) != 1)
                throw Unreadable("A depthwise convolution of the model has a multiplier.");
            // Depthwise options have the multiplier at index 3, which moves the activation and
            // both dilation factors up by one.
            noActivation(depthwise ? 4 : 3);
            if (option(depthwise ? 5 : 4, int32_t(1)) != 1 ||
                option(depthwise ? 6 : 5, int32_t(1)) != 1)
                throw Unreadable("A convolution of the model is dilated.");
            if (op.inputs.size() != 3)
                throw Unreadable("A convolution of the model has no bias.");
            break;
        }
        case kAveragePool:
            op.kind = Kind::AveragePool;
            op.samePadding = option(0, int8_t(0)) == 0;
            op.strideX = option(1, int32_t(1));
            op.strideY = option(2, int32_t(1));
            op.filterWidth = option(3, int32_t(1));
            op.filterHeight = option(4, int32_t(1));
            noActivation(5);
            break;
        case kMean: {
            // Only the mean over a picture's height and width, kept as a 1 × 1 picture.
            op.kind = Kind::Mean;
            if (op.inputs.size() != 2 || tensors[op.inputs[1]].values != std::vector<float>{1, 2} ||
                option(0, int8_t(0)) == 0)
                throw Unreadable("A mean of the model runs over other axes.");
            // The axes are now checked, so only the picture remains as an input.
            op.inputs.resize(1);
            break;
        }
        case kHardSwish:
        case kLogistic:
        case kRelu:
            op.kind = codes[code] == kHardSwish  ? Kind::HardSwish
                      : codes[code] == kLogistic ? Kind::Logistic
                                                 : Kind::Relu;
            break;
        case kResizeBilinear:
            op.kind = Kind::ResizeBilinear;
            // Pixel centres at half-pixel positions, corners not aligned, as the networks use.
            if (option(2, int8_t(0)) != 0 || option(3, int8_t(0)) != 1)
                throw Unreadable("A resize of the model uses other pixel centres.");
            break;
        case kCustom: {
            // Its options are three 32-bit numbers: padding (1 same, 2 valid), stride x, y.
            op.kind = Kind::TransposeConvBias;
            // Custom options are a vector of raw bytes in a field of their own, not the table that
            // `option` reads.
            const auto raw = o.bytes(5);
            if (raw.size() < 12 || op.inputs.size() != 3)
                throw Unreadable("A transposed convolution of the model has no options.");
            int32_t values[3];
            std::memcpy(values, raw.data(), sizeof values);
            op.samePadding = values[0] == 1;
            op.strideX = values[1];
            op.strideY = values[2];
            break;
        }
        default:
            throw Unreadable("The model uses an operator this reader does not run.");
        }
        // Checked once for all kinds; those without strides still have the default of 1 and pass.
        if (op.strideX < 1 || op.strideY < 1 || op.strideX > 4096 || op.strideY > 4096)
            throw Unreadable("An operator of the model has an unsupported stride.");
        operators.push_back(std::move(op));
    }
}
