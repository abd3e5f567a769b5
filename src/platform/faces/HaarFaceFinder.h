#pragma once

#include "platform/faces/FaceFinder.h"

#include <QString>
#include <memory>
#include <mutex>

namespace cv {
class CascadeClassifier;
}

// FaceFinder over OpenCV's frontal-face Haar cascade (package opencv-data). The cascade is
// loaded on first use and shared; detections are serialised, because one classifier is not
// safe to run from two threads at once.
class HaarFaceFinder final : public FaceFinder {
public:
    explicit HaarFaceFinder(QString cascadePath = defaultCascadePath());
    ~HaarFaceFinder() override;

    QList<QRect> findFaces(const QImage& image) override;

    static QString defaultCascadePath();

private:
    const QString cascadePath_;
    std::mutex mutex_;
    std::unique_ptr<cv::CascadeClassifier> cascade_;
};
