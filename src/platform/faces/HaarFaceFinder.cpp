/*
 * Turns a picture into a grey, size-limited, contrast-equalised copy, runs a Haar cascade over it
 * and maps the boxes back to pixels of the original. Preparing the copy uses locals only, so
 * callers do that part in parallel; loading the cascade and running it share one mutex.
 */
#include "platform/faces/HaarFaceFinder.h"

#include "core/UserError.h"

#include <QFile>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Larger pictures are searched on a reduced copy: faces worth hiding are not tiny, and the
// cascade's cost grows with the pixel count.
constexpr int kMaxSearchSide = 1600;
// Also the smallest box searched for, measured on the reduced copy: in a picture 3200 pixels wide
// (shrink 0.5) that is 48 original pixels.
constexpr int kMinFacePixels = 24;

} // namespace

std::unique_ptr<FaceFinder> FaceFinder::create() {
    return std::make_unique<HaarFaceFinder>();
}

HaarFaceFinder::HaarFaceFinder(QString cascadePath)
    : cascadePath_(std::move(cascadePath)) {}

// Defined here because deleting cascade_ needs the complete cv::CascadeClassifier, which the
// header only forward-declares.
HaarFaceFinder::~HaarFaceFinder() = default;

QString HaarFaceFinder::defaultCascadePath() {
    for (const char* folder :
         {"/usr/share/opencv4/haarcascades", "/usr/share/opencv/haarcascades"}) {
        const QString path = QString::fromLatin1(folder) + "/haarcascade_frontalface_default.xml";
        if (QFile::exists(path))
            return path;
    }
    // With neither file present a path is still returned; the load in findFaces then fails and
    // reports it.
    return QStringLiteral("/usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml");
}

QList<QRect> HaarFaceFinder::findFaces(const QImage& image) {
    if (image.isNull() || image.width() < kMinFacePixels || image.height() < kMinFacePixels)
        return {};
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // Wraps the pixels of grey without copying, so grey must outlive view. The stride is passed
    // because QImage pads its rows.
    const cv::Mat view(grey.height(), grey.width(), CV_8UC1, const_cast<uchar*>(grey.constBits()),
                       size_t(grey.bytesPerLine()));
    const double shrink =
        std::min(1.0, double(kMaxSearchSide) / std::max(grey.width(), grey.height()));
    cv::Mat searched;
    if (shrink < 1)
        cv::resize(view, searched, cv::Size(), shrink, shrink, cv::INTER_AREA);
    else
        searched = view.clone();
    cv::equalizeHist(searched, searched);

    std::vector<cv::Rect> found;
    {
        std::lock_guard lock(mutex_);
        // cascade_ is set only after a successful load, so after a failure the next call tries
        // again.
        if (!cascade_) {
            auto cascade = std::make_unique<cv::CascadeClassifier>();
            if (!cascade->load(cascadePath_.toStdString()))
                throw UserError(QStringLiteral(
                    "Face detection needs the OpenCV face data (package opencv-data)."));
            cascade_ = std::move(cascade);
        }
        cascade_->detectMultiScale(searched, found, 1.1, 5, 0,
                                   cv::Size(kMinFacePixels, kMinFacePixels));
    }

    const QRect bounds = image.rect();
    QList<QRect> faces;
    for (const cv::Rect& r : found) {
        // With shrink 0.4 (longest side 4000), x 101 becomes 252 and width 31 becomes 78. Rounding
        // may push a box past the edge, hence the intersection.
        const QRect face(int(std::floor(r.x / shrink)), int(std::floor(r.y / shrink)),
                         int(std::ceil(r.width / shrink)), int(std::ceil(r.height / shrink)));
        const QRect inside = face.intersected(bounds);
        if (!inside.isEmpty())
            faces << inside;
    }
    return faces;
}
