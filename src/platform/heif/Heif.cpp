/*
 * Converts between QImage and HEIC bytes by copying rows to and from libheif's interleaved RGB or
 * RGBA plane. encode fills an image, compresses it into a context, attaches the resolution and
 * writes the context to a byte array. decode goes the other way: signature, container, primary
 * image handle, size limits, pixels, and last the resolution. The libheif objects are held by the
 * unique_ptr types below, so each early return releases what was obtained so far.
 */
#include "platform/heif/Heif.h"

#include "platform/heif/ExifResolution.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace Heif {

namespace {

struct ContextDeleter {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleDeleter {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageDeleter {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct EncoderDeleter {
    void operator()(heif_encoder* e) const { heif_encoder_release(e); }
};
using Context = std::unique_ptr<heif_context, ContextDeleter>;
using Handle = std::unique_ptr<heif_image_handle, HandleDeleter>;
using Image = std::unique_ptr<heif_image, ImageDeleter>;
using Encoder = std::unique_ptr<heif_encoder, EncoderDeleter>;

// The write callback of heif_context_write; userdata is the QByteArray given there. It appends, so
// output arriving in several pieces is joined in order.
heif_error writeToArray(heif_context*, const void* data, size_t size, void* userdata) {
    static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), qsizetype(size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// The Exif payload of a handle begins with a 4-byte offset to the TIFF header.
std::optional<double> dpiOf(heif_image_handle* handle) {
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) < 1)
        return std::nullopt;
    const size_t size = heif_image_handle_get_metadata_size(handle, id);
    // 12 bytes are the 4-byte offset plus the 8-byte TIFF header. The 1 MiB ceiling keeps a
    // damaged size from causing a huge allocation.
    if (size < 12 || size > (1u << 20))
        return std::nullopt;
    QByteArray block(qsizetype(size), Qt::Uninitialized);
    if (heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok)
        return std::nullopt;
    // Searches the first 64 bytes for the TIFF signature instead of following the offset, so a
    // block is found with or without an "Exif\0\0" prefix: at 4 without it, at 10 with it. The
    // signatures contain a zero byte, hence the explicit length 4.
    for (qsizetype at = 0; at + 4 <= std::min<qsizetype>(block.size(), 64); ++at) {
        const QByteArray head = block.mid(at, 4);
        if (head == QByteArray("MM\0*", 4) || head == QByteArray("II*\0", 4))
            return ExifResolution::read(block.mid(at));
    }
    return std::nullopt;
}

} // namespace

bool canEncode() {
    return heif_have_encoder_for_format(heif_compression_HEVC);
}

std::optional<QByteArray> encode(const QImage& source, double quality, double dpi) {
    if (source.isNull() || !canEncode())
        return std::nullopt;
    // The QImage format, the libheif chroma and the bytes per pixel all follow from this flag and
    // must agree, or the row copy would shift the pixels.
    const bool alpha = source.hasAlphaChannel();
    const QImage rgb =
        source.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (rgb.isNull()) // out of memory while converting
        return std::nullopt;
    heif_image* raw = nullptr;
    if (heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &raw)
            .code != heif_error_Ok)
        return std::nullopt;
    Image image(raw);
    if (heif_image_add_plane(raw, heif_channel_interleaved, rgb.width(), rgb.height(), 8).code !=
        heif_error_Ok)
        return std::nullopt;
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(raw, heif_channel_interleaved, &stride);
    // Rows are copied one by one because the two sides pad differently: 101 RGB pixels are 303
    // bytes, which QImage stores in 304, while libheif reports its own stride.
    const size_t rowBytes = size_t(rgb.width()) * (alpha ? 4 : 3);
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(plane + size_t(y) * size_t(stride), rgb.constScanLine(y), rowBytes);

    Context ctx(heif_context_alloc());
    heif_encoder* rawEncoder = nullptr;
    if (heif_context_get_encoder_for_format(ctx.get(), heif_compression_HEVC, &rawEncoder).code !=
        heif_error_Ok)
        return std::nullopt;
    Encoder encoder(rawEncoder);
    // libheif counts quality from 0 to 100, so 0.85 becomes 85; values outside 0 to 1 are clamped
    // first.
    heif_encoder_set_lossy_quality(rawEncoder,
                                   int(std::lround(std::clamp(quality, 0.0, 1.0) * 100)));
    // x265's default preset takes seconds per screen; "fast" keeps the size within a few
    // percent at a fraction of the time.
    heif_encoder_set_parameter_string(rawEncoder, "preset", "fast");
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_encode_image(ctx.get(), raw, rawEncoder, nullptr, &rawHandle).code !=
        heif_error_Ok)
        return std::nullopt;
    Handle handle(rawHandle);
    // Metadata is attached to the encoded image's handle, so this has to come after the encoding
    // and before the context is written.
    const QByteArray exif = ExifResolution::make(dpi);
    heif_context_add_exif_metadata(ctx.get(), rawHandle, exif.constData(), int(exif.size()));

    QByteArray out;
    // Version 1 of the writer structure has just the write callback; &out reaches it as userdata.
    heif_writer writer{1, writeToArray};
    if (heif_context_write(ctx.get(), &writer, &out).code != heif_error_Ok || out.isEmpty())
        return std::nullopt;
    return out;
}

// An ISO media file has its box type in bytes 4 to 7 and the major brand in 8 to 11, hence the
// minimum of 12. libheif then judges the brand; its "unsupported" and "maybe" answers also count
// as HEIF here, and decode finds out the rest.
bool looksLikeHeif(const QByteArray& head) {
    if (head.size() < 12 || head.mid(4, 4) != "ftyp")
        return false;
    return heif_check_filetype(reinterpret_cast<const uint8_t*>(head.constData()),
                               int(head.size())) != heif_filetype_no;
}

std::optional<Decoded> decode(const QByteArray& bytes, int maxSide, qint64 maxPixels) {
    if (!looksLikeHeif(bytes.left(64)))
        return std::nullopt;
    Context ctx(heif_context_alloc());
    // Set before the data is read, so that libheif already applies the limit while parsing.
    heif_context_set_maximum_image_size_limit(ctx.get(), maxSide);
    // The context keeps pointing into bytes instead of copying them, so bytes must stay unchanged
    // for as long as ctx lives.
    if (heif_context_read_from_memory_without_copy(ctx.get(), bytes.constData(),
                                                   size_t(bytes.size()), nullptr)
            .code != heif_error_Ok)
        return std::nullopt;
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(ctx.get(), &rawHandle).code != heif_error_Ok)
        return std::nullopt;
    Handle handle(rawHandle);
    const int w = heif_image_handle_get_width(rawHandle);
    const int h = heif_image_handle_get_height(rawHandle);
    // The product is taken in 64 bits: 60000 by 60000 is 3.6 billion, more than an int holds.
    if (w <= 0 || h <= 0 || w > maxSide || h > maxSide || qint64(w) * h > maxPixels)
        return std::nullopt;
    const bool alpha = heif_image_handle_has_alpha_channel(rawHandle);
    heif_image* raw = nullptr;
    if (heif_decode_image(rawHandle, &raw, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                          nullptr)
            .code != heif_error_Ok)
        return std::nullopt;
    Image image(raw);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(raw, heif_channel_interleaved, &stride);
    const int pw = heif_image_get_width(raw, heif_channel_interleaved);
    const int ph = heif_image_get_height(raw, heif_channel_interleaved);
    // The copy below trusts w and h for both buffers; a plane smaller than the handle announced
    // would be read past its end.
    if (!plane || pw != w || ph != h)
        return std::nullopt;
    QImage out(w, h, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (out.isNull())
        return std::nullopt;
    const size_t rowBytes = size_t(w) * (alpha ? 4 : 3);
    for (int y = 0; y < h; ++y)
        std::memcpy(out.scanLine(y), plane + size_t(y) * size_t(stride), rowBytes);
    // The copy needed formats with libheif's byte order; callers get 32-bit pixels, premultiplied
    // when there is alpha.
    QImage converted = alpha ? out.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                             : out.convertToFormat(QImage::Format_RGB32);
    if (converted.isNull()) // out of memory while converting
        return std::nullopt;
    return Decoded{std::move(converted), dpiOf(rawHandle)};
}

} // namespace Heif
