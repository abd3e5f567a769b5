#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

// A fast PNG writer for screenshots. Rows are filtered with "Up" (cheap, and strong on
// screen content), then cut into horizontal strips that are deflated at zlib's fastest level
// in parallel; the strips are flushed to byte boundaries and joined into one zlib stream, so
// the file is one ordinary PNG that every reader takes.
//
// The file carries what Qt's own PNG writer would: 8-bit RGB, or RGBA when the image's
// format has alpha (premultiplied pixels are unpremultiplied), the resolution as a pHYs
// chunk, and the image's colour space as an iCCP chunk. Safe on
// any thread; the caller's thread takes a strip itself, so calling from a pool thread never
// waits on a busy pool alone.
namespace PngEncoder {

// Whether encode() takes this image: a non-null 8-bit RGB or RGBA format and no text
// entries. Other images keep Qt's writer, which knows their bit depths and text chunks.
bool supports(const QImage& image);

// The PNG bytes of the image at the given resolution (no pHYs chunk when either is not
// positive). The resolution is passed, not set on the image, because setting it would copy
// every pixel. None when the image is not supported or compression fails.
std::optional<QByteArray> encode(const QImage& image, int dotsPerMeterX, int dotsPerMeterY);

} // namespace PngEncoder
