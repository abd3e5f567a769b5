/*
 * Converts an annotated image to and from a JSON project file. Saving goes from make(), which
 * encodes the pictures as PNG, through toJson() to an atomic write. Loading parses the JSON into
 * the same plain records and then turns them into an image and marks in contents(), so the syntax
 * is checked first and the values afterwards. Damage to the base picture or the scale fails the
 * whole load, while a mark with an unknown tool is left out.
 */
#include "annotate/document/ProjectFile.h"

#include "annotate/document/AnnotateError.h"
#include "util/BoundedImage.h"
#include "util/DecodingError.h"
#include "util/FileUtil.h"
#include "util/JsonFields.h"
#include "util/SystemColors.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <charconv>
#include <cmath>

namespace J = JsonFields;

namespace {

// PNG bytes recording 72 × scale dots per inch; none when the encoder fails.
std::optional<QByteArray> encodePNG(const QImage& image, double scale) {
    if (image.isNull())
        return std::nullopt;
    QImage tagged = image;
    // A metre has 1 / 0.0254 inches, so scale 1 gives 2835 dots per metre and scale 2 gives 5669.
    // The rounding makes this tag inexact, and the project stores the scale separately.
    const int dotsPerMeter = qRound(72.0 * scale / 0.0254);
    tagged.setDotsPerMeterX(dotsPerMeter);
    tagged.setDotsPerMeterY(dotsPerMeter);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(tagged))
        return std::nullopt;
    return bytes;
}

// A colour component as the shortest decimal that reads back as the same float, so that
// files hold 0.5 and 0.2509804 rather than long double expansions.
double component(float value) {
    char text[32];
    // to_chars() writes no terminating zero, so the string below is built from the start and the
    // returned end. Neither direction depends on how the float would widen to a double.
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::strtod(std::string(text, end).c_str(), nullptr);
}

// Always returns four numbers, which is the count colorOf() accepts. An invalid colour is stored
// as opaque black.
QList<double> rgbaOf(const QColor& color) {
    if (!color.isValid())
        return {0, 0, 0, 1};
    // An extended colour is kept as it is, because its components may lie outside 0 to 1; other
    // colour models are converted to RGB first.
    const QColor rgb = color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
    float r, g, b, a;
    rgb.getRgbF(&r, &g, &b, &a);
    return {component(r), component(g), component(b), component(a)};
}

// Four numbers are taken as they stand (components beyond 0…1 stay extended sRGB; alpha
// has no such range and is clamped); any other count is system red.
QColor colorOf(const QList<double>& rgba) {
    if (rgba.size() != 4)
        return SystemColors::color(SystemColor::red);
    // QColor accepts red, green and blue outside 0 to 1 by switching to its extended form, but
    // treats an alpha out of range as an invalid colour, hence the clamp.
    return QColor::fromRgbF(float(rgba[0]), float(rgba[1]), float(rgba[2]),
                            std::clamp(float(rgba[3]), 0.0f, 1.0f));
}

QJsonArray pointsJson(const QList<QPointF>& points) {
    QJsonArray out;
    for (QPointF p : points)
        out.append(J::fromPoint(p));
    return out;
}

// Reads an enum from its stored name through the given parser. An unknown name throws and so ends
// the whole load, unlike an unknown tool, which costs one mark.
template <typename T>
T enumValue(const QJsonValue& value, const char* typeName,
            std::optional<T> (*fromString)(const QString&)) {
    const QString raw = J::string(value);
    const auto parsed = fromString(raw);
    if (!parsed)
        throw DecodingError(QStringLiteral("Cannot initialize %1 from invalid String value %2")
                                .arg(QLatin1String(typeName), raw));
    return *parsed;
}

} // namespace

// Copies a mark into storable form, with the tool as text and the colour as numbers. The
// constructor does not report a picture that fails to encode: imagePNG stays empty, and make()
// checks for that.
ProjectFile::AnnotationRecord::AnnotationRecord(const Annotation& a)
    : tool(toString(a.tool))
    , start(a.start)
    , end(a.end)
    , points(a.points)
    , rgba(rgbaOf(a.color))
    , lineWidth(a.lineWidth)
    , text(a.text)
    , fontSize(a.fontSize)
    , textStyle(a.textStyle)
    , number(a.number)
    , arrowStyle(a.arrowStyle)
    , control(a.control)
    , exactWidth(a.exactWidth) {
    // A layer's picture is tagged at scale 1, that is 72 dots per inch, whatever the scale of the
    // base.
    if (a.hasImage())
        imagePNG = encodePNG(a.image, 1);
}

QJsonObject ProjectFile::AnnotationRecord::toJson() const {
    QJsonObject o;
    o.insert("tool", tool);
    o.insert("start", J::fromPoint(start));
    o.insert("end", J::fromPoint(end));
    o.insert("points", pointsJson(points));
    QJsonArray color;
    for (double c : rgba)
        color.append(c);
    o.insert("rgba", color);
    o.insert("lineWidth", lineWidth);
    o.insert("text", text);
    o.insert("fontSize", fontSize);
    o.insert("textStyle", toString(textStyle));
    o.insert("number", number);
    o.insert("arrowStyle", toString(arrowStyle));
    // The control point, the picture and its scale are written just when present, and fromJson()
    // reads the three as optional. The other keys are always written because loading asks for them
    // as required.
    if (control)
        o.insert("control", J::fromPoint(*control));
    if (imagePNG)
        o.insert("imagePNG", QString::fromLatin1(imagePNG->toBase64()));
    if (imageScale)
        o.insert("imageScale", *imageScale);
    o.insert("exactWidth", exactWidth);
    return o;
}

ProjectFile::AnnotationRecord ProjectFile::AnnotationRecord::fromJson(const QJsonValue& value) {
    const QJsonObject o = J::object(value);
    AnnotationRecord r;
    // Kept as text and not checked here, so that a record with an unknown tool can still be parsed
    // and then dropped by toAnnotation().
    r.tool = J::string(J::required(o, "tool"));
    r.start = J::point(J::required(o, "start"));
    r.end = J::point(J::required(o, "end"));
    for (const QJsonValue& p : J::array(J::required(o, "points")))
        r.points.append(J::point(p));
    // The number of components is not checked at this point; colorOf() replaces a list of any
    // length but four with a fixed colour.
    for (const QJsonValue& c : J::array(J::required(o, "rgba")))
        r.rgba.append(J::number(c));
    r.lineWidth = J::number(J::required(o, "lineWidth"));
    r.text = J::string(J::required(o, "text"));
    r.fontSize = J::number(J::required(o, "fontSize"));
    r.textStyle = enumValue(J::required(o, "textStyle"), "TextStyle", &textStyleFromString);
    r.number = J::integer(J::required(o, "number"));
    r.arrowStyle = enumValue(J::required(o, "arrowStyle"), "ArrowStyle", &arrowStyleFromString);
    if (const auto c = J::optional(o, "control"))
        r.control = J::point(*c);
    if (const auto png = J::optional(o, "imagePNG"))
        r.imagePNG = J::base64(*png);
    if (const auto s = J::optional(o, "imageScale"))
        r.imageScale = J::number(*s);
    r.exactWidth = J::boolean(J::required(o, "exactWidth"));
    return r;
}

// Returns none when the tool's name is unknown, and contents() skips such a record. A picture that
// cannot be decoded does not drop the mark.
std::optional<Annotation> ProjectFile::AnnotationRecord::toAnnotation() const {
    const auto parsedTool = annotationToolFromString(tool);
    if (!parsedTool)
        return std::nullopt;
    Annotation a;
    a.tool = *parsedTool;
    a.start = start;
    a.end = end;
    a.points = points;
    a.color = colorOf(rgba);
    a.lineWidth = lineWidth;
    a.text = text;
    a.fontSize = fontSize;
    a.textStyle = textStyle;
    a.number = number;
    a.arrowStyle = arrowStyle;
    a.control = control;
    a.exactWidth = exactWidth;
    if (imagePNG)
        a.image = BoundedImage::decode(*imagePNG); // undecodable: no bitmap
    return a;
}

ProjectFile ProjectFile::make(const ScreenImage& base, const QList<Annotation>& annotations,
                              const std::optional<BackgroundStyle>& background) {
    ProjectFile file;
    // The base is encoded before any mark is looked at, so an empty or unencodable base fails at
    // once.
    const auto png = encodePNG(base.image, base.scale);
    if (!png)
        throw AnnotateError::projectImageNotEncodable();
    file.scale = base.scale;
    file.basePNG = *png;
    for (const Annotation& a : annotations) {
        AnnotationRecord record(a);
        // A mark that has a picture but no PNG means encoding failed. Throwing here stops a save
        // that would silently lose the picture.
        if (a.hasImage() && !record.imagePNG)
            throw AnnotateError::projectImageNotEncodable();
        file.annotations.append(std::move(record));
    }
    file.background = background;
    return file;
}

QByteArray ProjectFile::toJson() const {
    // QJsonObject keeps keys sorted, which is the order the file is written in.
    QJsonObject o;
    QJsonArray records;
    for (const AnnotationRecord& r : annotations)
        records.append(r.toJson());
    o.insert("annotations", records);
    // Left out when the document has no background, which fromJson() reads back as none.
    if (background)
        o.insert("background", background->toJsonObject());
    o.insert("basePNG", QString::fromLatin1(basePNG.toBase64()));
    o.insert("scale", scale);
    o.insert("version", version);
    // Compact output has no line breaks or indentation. Both kinds of PNG data are in it as
    // Base64, which takes four characters for three bytes.
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Builds the records without decoding a picture or judging the scale; contents() does both. The
// result can therefore be a well-formed project that still cannot be opened.
ProjectFile ProjectFile::fromJson(const QByteArray& bytes) {
    const QJsonObject o = J::parseObject(bytes);
    ProjectFile file;
    for (const QJsonValue& r : J::array(J::required(o, "annotations")))
        file.annotations.append(AnnotationRecord::fromJson(r));
    if (const auto b = J::optional(o, "background"))
        file.background = BackgroundStyle::fromJson(*b);
    file.basePNG = J::base64(J::required(o, "basePNG"));
    file.scale = J::number(J::required(o, "scale"));
    file.version = J::integer(J::required(o, "version"));
    return file;
}

// The whole JSON is built in memory before the file is touched, and a failed write surfaces as an
// exception with the message from the file layer.
void ProjectFile::write(const QString& path) const {
    QString error;
    if (!FileUtil::writeAtomically(path, toJson(), &error))
        throw UserError(error);
}

ProjectFile::Contents ProjectFile::read(const QString& path) {
    // Opened without blocking and only as a regular file: a FIFO or device must not hang the
    // worker.
    const auto bytes = BoundedImage::readRegularFile(path);
    // Covers a missing file, one that is not regular and one over the size limit with the same
    // message, which names the file without its folder.
    if (!bytes)
        throw UserError(QStringLiteral("The file \"%1\" couldn't be opened: it is no readable "
                                       "file of at most %2 MB")
                            .arg(QFileInfo(path).fileName())
                            .arg(BoundedImage::maxFileBytes / (1024 * 1024)));
    return fromJson(*bytes).contents();
}

// Checks the scale, then the base picture, then the marks, so damage to either of the first two
// throws before a mark is converted. The scale test is written as a negated range because
// comparisons with NaN are false: NaN is refused along with zero, negatives and values above the
// maximum.
ProjectFile::Contents ProjectFile::contents() const {
    // The scale divides the pixel size into points; refuse one that cannot.
    if (!(scale > 0 && scale <= maxScale))
        throw AnnotateError::projectImageDamaged();
    Contents out;
    // The scale comes from the project's own field, not from the density recorded in the PNG.
    out.image.image = BoundedImage::decode(basePNG);
    if (out.image.isNull())
        throw AnnotateError::projectImageDamaged();
    out.image.scale = scale;
    // Marks keep their stored order, and dropping one does not renumber the others.
    for (const AnnotationRecord& r : annotations)
        if (auto a = r.toAnnotation())
            out.annotations.append(std::move(*a));
    out.background = background;
    return out;
}

// Looks at the name alone, not at the file's content. The suffix is what follows the last dot, and
// it is lowercased, so capitals in a file name do not matter.
bool ProjectFile::isProjectPath(const QString& path) {
    return QFileInfo(path).suffix().toLower() == QLatin1String(fileExtension);
}
