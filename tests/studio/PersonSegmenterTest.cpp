// The Studio's person segmenter over a scripted finder: the last mask held through a few
// pictures without a person, then none; requests served one at a time.
#include "studio/render/PersonSegmenter.h"
#include "platform/segmentation/PersonMaskFinder.h"

#include <QThreadPool>
#include <QtConcurrent>
#include <atomic>
#include <deque>
#include <gtest/gtest.h>

namespace {

QImage maskOf(int level) {
    QImage mask(16, 9, QImage::Format_Grayscale8);
    mask.fill(level);
    return mask;
}

// Gives the scripted masks in turn (a null image: no person), and counts the calls that
// overlap.
class ScriptedFinder : public PersonMaskFinder {
public:
    explicit ScriptedFinder(std::deque<QImage> script)
        : script_(std::move(script)) {}
    QImage mask(const QImage&) override {
        if (inside_.fetch_add(1) != 0)
            overlapped_ = true;
        QThread::usleep(200);
        QImage next;
        if (!script_.empty()) {
            next = script_.front();
            script_.pop_front();
        }
        inside_.fetch_sub(1);
        return next;
    }
    std::atomic<bool> overlapped_{false};

private:
    std::deque<QImage> script_;
    std::atomic<int> inside_{0};
};

TEST(PersonSegmenter, HoldsTheLastMaskThroughAFewMissesThenGivesNone) {
    const QImage a = maskOf(200), b = maskOf(90), none;
    std::deque<QImage> script{none, a};
    std::vector<QImage> expected{none, a};
    for (int i = 0; i < PersonSegmenter::kHeldFrames; ++i) {
        script.push_back(none);
        expected.push_back(a);
    }
    // One miss too many: no mask, and none held after it.
    script.insert(script.end(), {none, none, b, none});
    expected.insert(expected.end(), {none, none, b, b});

    const PersonSegmenter segmenter(std::make_shared<ScriptedFinder>(script));
    const QImage camera = maskOf(128).convertToFormat(QImage::Format_RGB32);
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(segmenter.mask(camera), expected[i]);
    }
}

TEST(PersonSegmenter, ServesRequestsOneAtATime) {
    auto finder = std::make_shared<ScriptedFinder>(std::deque<QImage>(64, maskOf(255)));
    const PersonSegmenter segmenter(finder);
    const QImage camera = maskOf(128).convertToFormat(QImage::Format_RGB32);
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    QList<QFuture<QImage>> masks;
    for (int i = 0; i < 64; ++i)
        masks.append(QtConcurrent::run(&pool, [&] { return segmenter.mask(camera); }));
    for (auto& m : masks)
        EXPECT_EQ(m.result(), maskOf(255));
    EXPECT_FALSE(finder->overlapped_);
}

TEST(PersonSegmenter, WithoutAFinderGivesNoMask) {
    const PersonSegmenter segmenter(nullptr);
    EXPECT_TRUE(segmenter.mask(maskOf(128)).isNull());
}

} // namespace
