// The person cut-out's network on a real photograph with a hand-marked outline: the photo as
// it is and its person pasted over other backgrounds, pictures without anyone, a still person
// under camera noise, and model files that are cut short or spoiled.
#include "platform/segmentation/NetworkPersonMaskFinder.h"
#include "platform/segmentation/SegmentationNetwork.h"
#include "platform/segmentation/TfliteModel.h"
#include "support/PortraitFixture.h"
#include "support/TestPaths.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QLineEdit>
#include <QPainter>
#include <QRandomGenerator>
#include <QWidget>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Intersection over union of the mask (stretched to the marked outline) and the outline,
// each taken as person where it is at least half white.
double overlap(const QImage& mask, const QImage& outline) {
    const QImage m = mask.scaled(outline.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_Grayscale8);
    qint64 both = 0, either = 0;
    for (int y = 0; y < outline.height(); ++y)
        for (int x = 0; x < outline.width(); ++x) {
            const bool a = m.constScanLine(y)[x] >= 128, b = outline.constScanLine(y)[x] >= 128;
            both += a && b;
            either += a || b;
        }
    return either ? double(both) / double(either) : 0.0;
}

// The share of pixels on which two masks of one size disagree about the person.
double disagreement(const QImage& a, const QImage& b) {
    qint64 differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differ += (a.constScanLine(y)[x] >= 128) != (b.constScanLine(y)[x] >= 128);
    return double(differ) / (a.width() * a.height());
}

struct Framing {
    const char* name;
    QRect crop; // of the 256 × 172 photo
};

// A wide camera picture (16:9, the wide network) and a square one (the square network).
const Framing kFramings[] = {{"wide", QRect(0, 0, 256, 144)}, {"square", QRect(0, 0, 172, 172)}};

TEST(PersonMaskFinderTest, FindsTheMarkedPersonOverAnyBackground) {
    const struct {
        const char* name;
        QImage picture;
    } backgrounds[] = {
        {"as photographed", PortraitFixture::photo()},
        {"plain wall", PortraitFixture::pasted(QColor(196, 204, 188))},
        {"busy picture", PortraitFixture::pasted(QImage(PortraitFixture::path("coffee.png")))},
    };
    NetworkPersonMaskFinder finder;
    for (const Framing& f : kFramings)
        for (const auto& b : backgrounds) {
            SCOPED_TRACE(std::string(f.name) + ", " + b.name);
            const QImage mask = finder.mask(b.picture.copy(f.crop));
            ASSERT_FALSE(mask.isNull());
            EXPECT_EQ(mask.format(), QImage::Format_Grayscale8);
            // The mask is the network's size, smaller than a camera picture.
            EXPECT_LE(mask.width(), 256);
            EXPECT_GE(overlap(mask, PortraitFixture::person().copy(f.crop)), 0.85);
        }
}

// A screen with a dialog and a flat picture: no person, so no mask. (A close-up of a single
// object in the middle, such as a cup, is taken for a person: the network knows only camera
// pictures of people.)
TEST(PersonMaskFinderTest, GivesNoMaskWithoutAPerson) {
    QWidget dialog;
    auto* form = new QFormLayout(&dialog);
    form->addRow("Name:", new QLineEdit("Quarterly report"));
    form->addRow("Folder:", new QLineEdit("/home/user/Documents"));
    form->addRow(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
    dialog.resize(640, 360);
    const QImage screenshot = dialog.grab().toImage();
    QImage grey(640, 360, QImage::Format_RGB32);
    grey.fill(QColor(128, 128, 128));

    NetworkPersonMaskFinder finder;
    const struct {
        const char* name;
        QImage picture;
    } cases[] = {{"dialog", screenshot}, {"grey", grey}, {"tiny", grey.copy(0, 0, 4, 4)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.picture.isNull());
        EXPECT_TRUE(finder.mask(c.picture).isNull());
    }
    EXPECT_TRUE(finder.mask(QImage()).isNull());
}

// A still person seen through a noisy camera: the edge of the mask stays put.
TEST(PersonMaskFinderTest, StillPersonKeepsItsEdgeUnderCameraNoise) {
    const QImage still = PortraitFixture::photo().copy(kFramings[0].crop);
    QRandomGenerator random(77);
    const auto noisy = [&] {
        QImage frame = still.copy();
        for (int y = 0; y < frame.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(frame.scanLine(y));
            for (int x = 0; x < frame.width(); ++x) {
                const auto jitter = [&](int v) {
                    return std::clamp(v + int(random.bounded(13)) - 6, 0, 255);
                };
                line[x] =
                    qRgb(jitter(qRed(line[x])), jitter(qGreen(line[x])), jitter(qBlue(line[x])));
            }
        }
        return frame;
    };
    NetworkPersonMaskFinder finder;
    const QImage first = finder.mask(noisy());
    ASSERT_FALSE(first.isNull());
    for (int frame = 0; frame < 4; ++frame) {
        const QImage next = finder.mask(noisy());
        ASSERT_EQ(next.size(), first.size());
        EXPECT_LT(disagreement(first, next), 0.005);
    }
    // The same picture gives the same mask.
    EXPECT_EQ(finder.mask(still), finder.mask(still));
}

QByteArray modelFile() {
    QFile file(TestPaths::sourceDir() + "/../data/models/person-square.tflite");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::span<const uint8_t> bytesOf(const QByteArray& data) {
    return {reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size())};
}

// A model file cut short or with its offsets spoiled is refused with Unreadable, never read
// outside its bytes.
TEST(PersonMaskFinderTest, RefusesModelFilesCutShortOrSpoiled) {
    const QByteArray model = modelFile();
    ASSERT_GT(model.size(), 100000);
    const auto load = [](const QByteArray& bytes) {
        SegmentationNetwork(std::make_shared<const TfliteModel>(bytesOf(bytes)));
    };
    EXPECT_NO_THROW(load(model));

    QByteArray farRoot = model;
    farRoot[3] = char(0x7f); // the root table past the end
    QByteArray farVtable = model;
    uint32_t root = 0;
    std::memcpy(&root, model.constData(), 4);
    farVtable[root + 3] = char(0x40); // the root's vtable a gigabyte away
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"empty", {}},
                 {"header only", model.left(8)},
                 {"cut at a tenth", model.left(model.size() / 10)},
                 {"cut at half", model.left(model.size() / 2)},
                 {"cut before the end", model.left(model.size() - 4096)},
                 {"root past the end", farRoot},
                 {"vtable past the end", farVtable}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(load(c.bytes), TfliteModel::Unreadable);
    }
}

} // namespace
