/*
 * Checks saving and loading of annotation projects from both sides: documents built in memory are
 * written, read back and compared, and JSON assembled by hand is fed to the reader to see what it
 * accepts. For the second kind, record() yields one valid mark with at most one substitution,
 * project() wraps marks and a base image into a document, and open() stores the bytes in a
 * temporary file, reads it and turns a thrown error into a number. Two further tests compare the
 * written text itself and provoke errors while encoding or writing.
 */
#include "annotate/document/ProjectFile.h"
#include "annotate/document/AnnotateError.h"
#include "util/ColorHelpers.h"
#include "util/DecodingError.h"
#include "util/SystemColors.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Colour depends on position, so a shifted, flipped or cropped copy compares unequal. Channels
// wrap at 256: pixel (300, 10) gets red 44, green 10 and blue 54. qRgb gives full alpha, so the
// premultiplied format loses no precision.
QImage pattern(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    return image;
}

QByteArray pngBase64(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes.toBase64();
}

// One mark of every tool, with the fields each tool uses and a few unusual values.
QList<Annotation> everyTool() {
    QList<Annotation> marks;
    double n = 0;
    // n makes the marks differ from one another: the first runs from (10, 20.25) to (-5.5, 400),
    // the second from (11, 20.25) to (-5.5, 401). Marks read back in the wrong order therefore
    // compare unequal. Negative and fractional coordinates are covered as well.
    for (AnnotationTool tool : AnnotationTools::allCases()) {
        Annotation a;
        a.tool = tool;
        a.start = {10 + n, 20.25};
        a.end = {-5.5, 400 + n};
        a.color = QColor::fromRgbF(0.25f, 0.5f, 1.0f, n == 0 ? 1.0f : 0.5f);
        a.lineWidth = 4;
        n += 1;
        marks.append(a);
    }
    // Indexing by the enum value relies on allCases() listing the tools in declaration order,
    // counted from zero. A reordered list would put the special values below on the wrong marks.
    auto at = [&](AnnotationTool tool) -> Annotation& { return marks[int(tool)]; };
    at(AnnotationTool::arrow).arrowStyle = ArrowStyle::curved;
    // The other marks leave the control point unset, so the round trip covers both its presence
    // and its absence.
    at(AnnotationTool::arrow).control = QPointF(3, -4);
    at(AnnotationTool::line).arrowStyle = ArrowStyle::double_;
    at(AnnotationTool::pencil).points = {{1, 1}, {2.5, 3}, {4, 9}};
    at(AnnotationTool::highlighter).points = {{0, 0}, {100, 0}};
    at(AnnotationTool::highlighter).exactWidth = true;
    // Umlauts, quotes, a line break and a slash exercise UTF-8 and JSON escaping.
    at(AnnotationTool::text).text = QString::fromUtf8("Grüße \"quoted\"\n/ line");
    at(AnnotationTool::text).textStyle = TextStyle::labelOutline;
    at(AnnotationTool::text).fontSize = 44;
    at(AnnotationTool::counter).number = 12;
    at(AnnotationTool::pixelate).color = QColor(Qt::transparent);
    at(AnnotationTool::pixelate).lineWidth = 0;
    at(AnnotationTool::image).image = pattern(30, 20);
    return marks;
}

// Result of one read: contents is filled when the read returns, otherwise code and message
// describe the error.
struct Outcome {
    std::optional<ProjectFile::Contents> contents;
    int code = 0; // AnnotateError code, -1 for a decoding error, -2 for any other error
    QString message;
};

Outcome open(const QByteArray& json) {
    // The directory is shared by every call and lasts until the program ends. Each call truncates
    // and rewrites the same file, so an Outcome must not depend on the file still holding its
    // JSON.
    static QTemporaryDir dir;
    const QString path = dir.filePath("fixture.vistrelx");
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(json);
    // Closing flushes the buffered bytes; the reader opens the path separately and could otherwise
    // see a shorter file.
    file.close();
    Outcome out;
    try {
        out.contents = ProjectFile::read(path);
    } catch (const AnnotateError& e) {
        out.code = e.code();
        out.message = e.message();
    } catch (const DecodingError& e) {
        out.code = -1;
        out.message = e.message();
    } catch (const UserError& e) {
        // Handlers are tried from the top, so an error type derived from UserError must be listed
        // before this one to keep its own code. Exceptions of unrelated types leave open() and
        // fail the calling test.
        out.code = -2;
        out.message = e.message();
    }
    return out;
}

const QByteArray onePixel = pngBase64(pattern(1, 1));

// Returns a valid rectangle mark, with each occurrence of one fragment exchanged. An empty second
// argument deletes the fragment, which is how a case drops a field; the fragment must then include
// its comma.
QByteArray record(const QByteArray& replace = {}, const QByteArray& with = {}) {
    QByteArray r = R"({"arrowStyle":"tapered","end":[3,4],"exactWidth":false,"fontSize":24,)"
                   R"("lineWidth":4,"number":0,"points":[],"rgba":[1,0,0,1],"start":[1,2],)"
                   R"("text":"","textStyle":"plain","tool":"rectangle"})";
    if (!replace.isEmpty()) {
        // A fragment that no longer occurs would leave the record valid, and a case could then
        // pass or fail for the wrong reason.
        EXPECT_TRUE(r.contains(replace)) << replace.data();
        r.replace(replace, with);
    }
    return r;
}

// The tail holds the members after basePNG, without a leading comma or closing brace. Passing just
// "version":1 there gives a document without a scale. Several records are joined by the caller
// with commas.
QByteArray project(const QByteArray& records, const QByteArray& tail = R"("scale":2,"version":1)",
                   const QByteArray& base = onePixel) {
    return "{\"annotations\":[" + records + "],\"basePNG\":\"" + base + "\"," + tail + "}";
}

} // namespace

TEST(ProjectFile, EveryToolBackgroundAndImageLayerRoundTrip) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Capture.vistrelx");
    const QImage base = pattern(2000, 1000);
    const QList<Annotation> marks = everyTool();
    BackgroundStyle background;
    // Fill, aspect and alignment all differ from the default background written out in the key
    // order test, so a field lost on the way shows up as a difference.
    background.fill = BackgroundStyle::Fill::image(QString::fromUtf8("/tmp/Strand Ω.png"));
    background.aspect = BackgroundStyle::Aspect::sixteenNine;
    background.alignment = {0, 2};

    ProjectFile::make({base, 2}, marks, background).write(path);
    const auto read = ProjectFile::read(path);

    EXPECT_EQ(read.image.image, base);
    EXPECT_EQ(read.image.scale, 2);
    EXPECT_EQ(read.image.pointSize(), QSizeF(1000, 500));
    EXPECT_EQ(read.background, background);
    // The loop below indexes the read marks by the original count, so a mismatch has to stop the
    // test here.
    ASSERT_EQ(read.annotations.size(), marks.size());
    for (qsizetype i = 0; i < marks.size(); ++i) {
        Annotation back = read.annotations[i];
        EXPECT_NE(back.id, marks[i].id); // ids are never stored
        back.id = marks[i].id;
        EXPECT_EQ(back, marks[i]) << toString(marks[i].tool).toStdString();
    }

    // Written again, the file is the same bytes; a second write replaces the first.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray first = file.readAll();
    file.close();
    // Built from what was read rather than from the original values, so a conversion that drifts
    // with each save would change the bytes.
    ProjectFile::make(read.image, read.annotations, read.background).write(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), first);
}

TEST(ProjectFile, WrittenFormAndKeyOrder) {
    Annotation arrow;
    arrow.tool = AnnotationTool::arrow;
    arrow.start = {10, 20.5};
    arrow.end = {110, 20};
    arrow.color = QColor::fromRgbF(1, 0, 0);
    arrow.lineWidth = 4;
    const QByteArray json = ProjectFile::make({pattern(4, 2), 1}, {arrow}, std::nullopt).toJson();

    // The image data depends on the PNG encoder, so just the text before and after it is compared.
    // Whole coordinates are written without a fraction (110), others keep it (20.5).
    EXPECT_TRUE(json.startsWith(
        R"({"annotations":[{"arrowStyle":"tapered","end":[110,20],"exactWidth":false,)"
        R"("fontSize":24,"lineWidth":4,"number":0,"points":[],"rgba":[1,0,0,1],)"
        R"("start":[10,20.5],"text":"","textStyle":"plain","tool":"arrow"}],"basePNG":")"))
        << json.left(400).data();
    EXPECT_TRUE(json.endsWith(R"(","scale":1,"version":1})")) << json.right(40).data();
    EXPECT_FALSE(json.contains('\n'));
    // Optional values that are unset leave out their key altogether instead of writing null.
    EXPECT_FALSE(json.contains("background"));
    EXPECT_FALSE(json.contains("control"));
    EXPECT_FALSE(json.contains("imageScale"));

    // An empty document; a background sits between the records and the image, keys sorted.
    const QByteArray empty = ProjectFile::make({pattern(1, 1), 1}, {}, BackgroundStyle()).toJson();
    EXPECT_TRUE(empty.startsWith(
        R"({"annotations":[],"background":{"alignment":{"column":1,"row":1},"aspect":"auto",)"
        R"("autoBalance":false,"clipContent":true,"cornerRadius":12,"fill":{"preset":{"_0":0}},)"
        R"("inset":0,"padding":64,"shadow":0.6},"basePNG":")"))
        << empty.left(300).data();
}

TEST(ProjectFile, FailureFixtures) {
    const QString damaged = "The project's image is damaged";
    // Valid base64 around bytes that are no PNG: the text decodes and the image step fails with
    // code 3, whereas "@@@" already fails as base64 with -1.
    const QByteArray notPNG = QByteArray("this is no image").toBase64();
    // Ends in a comma so that it can be put in front of the lineWidth key. The same 40000 pixel
    // wide image is refused as the base but tolerated as a layer.
    const QByteArray wideLayer = "\"imagePNG\":\"" + pngBase64(pattern(40000, 1)) + "\",";
    // Rows with code 0 mark the accepted side of a limit: scale 16 opens and 16.5 does not,
    // counter 2.0 opens and 2.5 does not, a null control opens and a null exactWidth does not.
    const struct {
        const char* name;
        QByteArray json;
        int code;        // 0: opens
        QString message; // checked when not empty
    } cases[] = {
        {"bad textStyle", project(record(R"("plain")", R"("Label")")), -1,
         "Cannot initialize TextStyle from invalid String value Label"},
        {"bad arrowStyle", project(record("tapered", "Tapered")), -1, {}},
        {"damaged basePNG", project(record(), R"("scale":2,"version":1)", notPNG), 3, damaged},
        {"basePNG not base64", project(record(), R"("scale":2,"version":1)", "@@@"), -1, {}},
        {"ambiguous fill",
         project(record(), R"("background":{"fill":{"wallpaper":{},"preset":{"_0":1}},)"
                           R"("padding":64,"inset":0,"cornerRadius":12,"shadow":0.6,)"
                           R"("aspect":"auto","alignment":{"column":1,"row":1},)"
                           R"("autoBalance":false,"clipContent":true},"scale":1,"version":1)"),
         -1, "Invalid number of keys found, expected one."},
        {"scale 0", project(record(), R"("scale":0,"version":1)"), 3, damaged},
        {"scale negative", project(record(), R"("scale":-2,"version":1)"), 3, damaged},
        {"scale too large", project(record(), R"("scale":16.5,"version":1)"), 3, damaged},
        {"scale 1e300", project(record(), R"("scale":1e300,"version":1)"), 3, damaged},
        {"scale 16", project(record(), R"("scale":16,"version":1)"), 0, {}},
        {"scale missing", project(record(), R"("version":1)"), -1, {}},
        {"version 7", project(record(), R"("scale":2,"version":7)"), 0, {}},
        {"version missing", project(record(), R"("scale":2)"), -1, {}},
        {"version 1e300", project(record(), R"("scale":2,"version":1e300)"), -1, {}},
        {"counter 1e300", project(record(R"("number":0)", R"("number":1e300)")), -1, {}},
        {"counter 2.5", project(record(R"("number":0)", R"("number":2.5)")), -1, {}},
        {"counter 2.0", project(record(R"("number":0)", R"("number":2.0)")), 0, {}},
        {"exactWidth missing", project(record(R"("exactWidth":false,)", "")), -1, {}},
        {"exactWidth null",
         project(record(R"("exactWidth":false)", R"("exactWidth":null)")),
         -1,
         {}},
        {"imageScale number",
         project(record("\"lineWidth\"", "\"imageScale\":2,\"lineWidth\"")),
         0,
         {}},
        {"imageScale string",
         project(record("\"lineWidth\"", "\"imageScale\":\"2\",\"lineWidth\"")),
         -1,
         {}},
        {"control null", project(record("\"lineWidth\"", "\"control\":null,\"lineWidth\"")), 0, {}},
        {"point of three numbers", project(record("[3,4]", "[3,4,5]")), -1, {}},
        {"layer too large", project(record("\"lineWidth\"", wideLayer + "\"lineWidth\"")), 0, {}},
        {"base too large",
         project(record(), R"("scale":1,"version":1)", pngBase64(pattern(40000, 1))), 3, damaged},
        {"not JSON", "{\"annotations\":[", -1, "The given data was not valid JSON."},
    };
    for (const auto& c : cases) {
        const Outcome out = open(c.json);
        EXPECT_EQ(out.code, c.code) << c.name << ": " << out.message.toStdString();
        if (!c.message.isEmpty())
            EXPECT_EQ(out.message, c.message) << c.name;
        EXPECT_EQ(out.contents.has_value(), c.code == 0) << c.name;
    }
}

TEST(ProjectFile, LenientRecordFields) {
    const QByteArray undecodableLayer = "\"imagePNG\":\"" + QByteArray("junk").toBase64() + "\",";
    // Four records in one document: a colour with three components, an unknown tool, a half
    // transparent red and a layer whose image is no PNG. None of them may make the whole read
    // fail.
    const Outcome out =
        open(project(record("[1,0,0,1]", "[1,0,0]") + "," + record("rectangle", "hexagon") + "," +
                     record("[1,0,0,1]", "[1,0,0,0.5]") + "," +
                     record("\"lineWidth\"", undecodableLayer + "\"lineWidth\"")));
    ASSERT_TRUE(out.contents) << out.message.toStdString();
    const auto& marks = out.contents->annotations;
    ASSERT_EQ(marks.size(), 3); // the unknown tool is dropped
    // Three components are not read as opaque red; the colour falls back to the system red. The
    // dropped record was second, so marks[1] is the half transparent one and marks[2] the layer.
    EXPECT_EQ(marks[0].color, SystemColors::color(SystemColor::red));
    EXPECT_EQ(ColorHelpers::hexString(marks[1].color), "#FF0000");
    // QColor keeps channels as 16-bit integers, so 0.5 comes back as 32768 / 65535, slightly above
    // one half.
    EXPECT_NEAR(marks[1].color.alphaF(), 0.5, 1e-4);
    EXPECT_FALSE(marks[2].hasImage());
    EXPECT_EQ(out.contents->image.image.size(), QSize(1, 1));
    EXPECT_EQ(out.contents->image.scale, 2);
}

TEST(ProjectFile, ImagesThatCannotBeEncodedFailTheSave) {
    // libpng refuses rows wider than a million pixels.
    Annotation layer;
    layer.tool = AnnotationTool::image;
    layer.image = QImage(1000001, 1, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it is filled to give the encoder defined input.
    layer.image.fill(Qt::white);
    // The record reports the failed encoding by an empty optional; make() is what turns it into an
    // error.
    EXPECT_FALSE(ProjectFile::AnnotationRecord(layer).imagePNG.has_value());
    // The first pair has a good base and a layer that cannot be encoded, the second a null base
    // and no marks. Both must end in the same error.
    for (const auto& [base, marks] : {std::pair{pattern(2, 2), QList<Annotation>{layer}},
                                      std::pair{QImage(), QList<Annotation>{}}}) {
        try {
            ProjectFile::make({base, 1}, marks, std::nullopt);
            ADD_FAILURE() << "saved";
        } catch (const AnnotateError& e) {
            EXPECT_EQ(e.code(), 2);
            EXPECT_EQ(e.message(), "Could not encode the image");
        }
    }
}

TEST(ProjectFile, WriteFailuresAndFileType) {
    QTemporaryDir dir;
    const ProjectFile file = ProjectFile::make({pattern(2, 2), 1}, {}, std::nullopt);
    EXPECT_THROW(file.write(dir.filePath("missing/folder/x.vistrelx")), UserError);
    EXPECT_THROW(ProjectFile::read(dir.filePath("absent.vistrelx")), UserError);
    // A failed write or read must leave nothing behind; the Hidden filter also catches temporary
    // files whose names start with a dot.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // The last suffix decides, in any letter case. A name that merely equals the suffix, or has it
    // before another one, is no project.
    const struct {
        const char* path;
        bool project;
    } types[] = {{"/a/b.vistrelx", true}, {"/a/B.VISTRELX", true}, {"/a/b.VistrelX", true},
                 {"/a/b.png", false},     {"/a/vistrelx", false},  {"/a/b.vistrelx.png", false}};
    for (const auto& t : types)
        EXPECT_EQ(ProjectFile::isProjectPath(t.path), t.project) << t.path;
}
