/*
 * Turns a picture into a grey person mask by running it through one of two networks, picked by
 * aspect ratio and built when first needed. mask() scales the picture to the network's input,
 * hands it over as floats from 0 to 1, and turns the resulting probabilities into bytes, counting
 * likely person pixels on the way. One mutex covers all of this, because the networks and their
 * buffers are reused between calls.
 */
#include "platform/segmentation/NetworkPersonMaskFinder.h"

#include "platform/segmentation/SegmentationNetwork.h"

#include <QFile>
#include <QtDebug>
#include <algorithm>
#include <cmath>
#include <vector>

// Q_INIT_RESOURCE declares a function, so it has to be expanded outside any namespace; hence this
// stands apart from the helpers below.
static void initModelResources() {
    Q_INIT_RESOURCE(SegmentationModels);
}

namespace {

// Pictures at least this much wider than high go to the wide network (a 16:9 camera picture
// is 1.78; a 4:3 one, 1.33, is nearer the square).
constexpr double kWideAspect = 1.55;

std::shared_ptr<const TfliteModel> readModel(const QString& name) {
    initModelResources();
    QFile file(QStringLiteral(":/models/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw TfliteModel::Unreadable("The model is missing from the application.");
    const QByteArray bytes = file.readAll();
    return std::make_shared<const TfliteModel>(std::span<const uint8_t>(
        reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
}

} // namespace

NetworkPersonMaskFinder::NetworkPersonMaskFinder() = default;
// Defined here, where SegmentationNetwork is complete, as the unique_ptr members need.
NetworkPersonMaskFinder::~NetworkPersonMaskFinder() = default;

SegmentationNetwork* NetworkPersonMaskFinder::network(bool wide) {
    std::unique_ptr<SegmentationNetwork>& network = wide ? wide_ : square_;
    // After a failure this finder builds no further network, though one already built stays in
    // use. A static whose initialiser threw stays uninitialised, so another finder tries the
    // reading again.
    if (!network && !failed_) {
        try {
            // The models are read once for the process and shared by every finder.
            static const std::shared_ptr<const TfliteModel> squareModel =
                readModel(QStringLiteral("person-square.tflite"));
            static const std::shared_ptr<const TfliteModel> wideModel =
                readModel(QStringLiteral("person-wide.tflite"));
            network = std::make_unique<SegmentationNetwork>(wide ? wideModel : squareModel);
        } catch (const TfliteModel::Unreadable& e) {
            qWarning("The person cut-out is unavailable: %s", e.what());
            failed_ = true;
        }
    }
    return network.get();
}

QImage NetworkPersonMaskFinder::mask(const QImage& picture) {
    if (picture.isNull() || picture.width() < 8 || picture.height() < 8)
        return {};
    std::lock_guard lock(mutex_);
    // 1280 × 720 goes to the wide network (1280 ≥ 1116), 640 × 480 to the square one (640 < 744).
    SegmentationNetwork* net = network(picture.width() >= kWideAspect * picture.height());
    if (!net)
        return {};
    const int w = net->inputWidth(), h = net->inputHeight();
    const QImage small = picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGB888);
    std::vector<float> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        // QImage may pad its rows, so each is fetched by itself; the float rows are packed.
        const uchar* line = small.constScanLine(y);
        float* row = rgb.data() + size_t(y) * w * 3;
        for (int i = 0; i < w * 3; ++i)
            row[i] = line[i] / 255.0f;
    }
    const std::span<const float> probability = net->run(rgb);
    const int ow = net->outputWidth(), oh = net->outputHeight();
    // Also catches the empty span that run() gives for input of the wrong size.
    if (probability.size() != size_t(ow) * oh)
        return {};
    QImage mask(ow, oh, QImage::Format_Grayscale8);
    size_t person = 0;
    for (int y = 0; y < oh; ++y) {
        uchar* line = mask.scanLine(y);
        for (int x = 0; x < ow; ++x) {
            const float p = std::clamp(probability[size_t(y) * ow + x], 0.0f, 1.0f);
            line[x] = uchar(std::lround(p * 255.0f));
            person += p > 0.5f;
        }
    }
    // For a 256 × 144 output the limit is 368.64, so 369 pixels above one half are needed.
    if (double(person) < kLeastPersonShare * ow * oh)
        return {};
    return mask;
}

std::unique_ptr<PersonMaskFinder> PersonMaskFinder::create() {
    return std::make_unique<NetworkPersonMaskFinder>();
}
