#pragma once

#include "core/Prefs.h"
#include "core/ScreenImage.h"
#include "core/UserError.h"
#include "util/EncodedPng.h"

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QImage>
#include <QString>
#include <optional>

class QWidget;

// Where a captured or edited image becomes bytes, a file, a clipboard entry or a drag file,
// and where an image file becomes a ScreenImage again. Every saved screenshot gets the same
// encoders, resolution (72 dpi per unit of scale), default name and collision numbering.
//
// The synchronous functions encode or decode and may take long: call them on a worker
// thread. GUI code uses the *Async forms, the save panel and the clipboard copy, which keep
// the codec off the GUI thread.
namespace ImageExport {

// Thrown when an image cannot be encoded.
class EncodeError : public UserError {
public:
    EncodeError()
        : UserError(QStringLiteral("Could not encode image")) {}
};

// The quality every caller passes for lossy formats.
inline constexpr double kQuality = 0.9;

// "png", "jpg", "heic".
QString fileExtension(ImageFormat format);
// The format an extension names, in any letter case: png; jpg, jpeg or jpe; heic or heif.
std::optional<ImageFormat> formatForExtension(const QString& extension);

// Encoded bytes at 72 × scale dpi; `quality` (0…1) applies to JPEG and HEIC only. None when
// the encoder fails.
std::optional<QByteArray> data(const ScreenImage& image, ImageFormat format, double quality);
// The PNG bytes data() gives, encoded on a worker: start it once and hand it to every
// destination of the same image.
EncodedPng pngAsync(const ScreenImage& image);

// "<prefix> yyyy-MM-dd at HH.mm.ss", plus "@<n>x" when "retinaSuffix" is on and the scale is
// above 1 (n = the scale without its fraction).
QString defaultBaseName(const ScreenImage& image, const QString& prefix, const QDateTime& when,
                        const Defaults& defaults);

// Writes the image into the save folder of `defaults` under a new default name in their
// preferred format (" (2)", " (3)"… when taken, the name created exclusively). Returns the
// path; throws UserError when the folder cannot be made or the file written, EncodeError
// when encoding fails.
QString saveToDefaultLocation(const ScreenImage& image, const QString& prefix,
                              const Defaults& defaults,
                              const QDateTime& when = QDateTime::currentDateTime());
QFuture<QString> saveToDefaultLocationAsync(const ScreenImage& image, const QString& prefix,
                                            const Defaults& defaults);
// The same, writing the bytes of `png` when the preferred format is PNG (other formats are
// encoded from the image). Fails with EncodeError when `png` gives none.
QFuture<QString> saveToDefaultLocationAsync(const ScreenImage& image, const QString& prefix,
                                            const EncodedPng& png, const Defaults& defaults);

// The file a chosen path leads to: a known extension picks its format; any other extension
// (or none) keeps `preferred` and gets that format's extension appended.
struct Target {
    QString path;
    ImageFormat format;
    bool extensionAppended = false;
};
Target targetFor(const QString& path, ImageFormat preferred);

// Writes the image to `path` in the format its extension names (see targetFor). A name the
// user chose is replaced atomically; where an extension had to be appended the name is new
// and created exclusively. Returns the path written; throws like saveToDefaultLocation.
QString writeTo(const ScreenImage& image, const QString& path, ImageFormat preferred);

// Asks for a destination with a save dialog (in the save folder of `defaults`, in their
// preferred format, with a free default name or `suggestedName`), then writes there off the
// GUI thread. Gives the path, or none when the user cancels or the write fails.
QFuture<std::optional<QString>> saveWithPanel(const ScreenImage& image, const Defaults& defaults,
                                              const QString& suggestedName = {},
                                              QWidget* parent = nullptr);

// The private folder of drag files ($XDG_RUNTIME_DIR/Vistrel/VistrelDrag, 0700).
QString dragFolder();
// A new PNG drag file named from `name` (with the name options of `defaults`), created
// exclusively (0600). None on failure.
std::optional<QString> temporaryFile(const ScreenImage& image, const QString& name,
                                     const Defaults& defaults,
                                     const QDateTime& when = QDateTime::currentDateTime());
QFuture<std::optional<QString>> temporaryFileAsync(const ScreenImage& image, const QString& name,
                                                   const Defaults& defaults);
// The same, as a copy of the PNG file `png` (a library item's) of an image of `scale`: the
// picture is neither decoded nor encoded again.
QFuture<std::optional<QString>> temporaryFileAsync(const QString& png, double scale,
                                                   const QString& name, const Defaults& defaults);
// Removes drag files older than a day (called at launch).
void removeStaleDragFiles(const QDateTime& now = QDateTime::currentDateTime());

// Puts the image on the clipboard as an image and as image/png data carrying its
// resolution; the PNG is encoded on a worker first.
QFuture<void> copyToPasteboard(const ScreenImage& image);
// The same with PNG bytes already on their way; without bytes the clipboard holds the image
// alone.
QFuture<void> copyToPasteboard(const ScreenImage& image, const EncodedPng& png);

// Decoding limits for every image read from a file, the clipboard or a drop.
inline constexpr int kMaxSide = 32767;
inline constexpr qint64 kMaxPixels = 150'000'000;

// The scale a resolution stands for: dpi ÷ 72 rounded, when the dpi is finite and above 72
// and the result above 1; clamped to at most 4. Otherwise 1.
double scaleForDpi(double dpi);
// Reads the first image of a file (PNG, JPEG, HEIC, …) with the scale its resolution gives.
// None when unreadable or beyond the decoding limits. Only a regular file is read (opened
// without blocking); a drawing (SVG) is rasterised at no more than 4096 pixels a side.
std::optional<ScreenImage> load(const QString& path);
// The same, decoding into the memory of `spare` when it has the picture's size and pixel
// format and nothing else shares it: a reader of many frames of one size hands back the
// pictures it is done with instead of taking (and faulting in) fresh memory for each.
std::optional<ScreenImage> load(const QString& path, QImage spare);
// load() on a worker; at most two such loads run at once, the rest queue. Every image that
// comes from outside (a URL, an opened file, an import) is read through this.
QFuture<std::optional<ScreenImage>> loadAsync(const QString& path);
// The same for image bytes (clipboard contents, dropped data).
std::optional<ScreenImage> load(const QByteArray& bytes);
// A thumbnail whose longer side is at most `maxPixel`, oriented as the file says. Null when
// the file cannot be read.
QImage thumbnail(const QString& path, int maxPixel);

} // namespace ImageExport
