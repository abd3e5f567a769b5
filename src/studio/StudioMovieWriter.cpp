#include "studio/StudioMovieWriter.h"

#include "export/RecorderError.h"
#include "platform/media/CompositionAudio.h"
#include "platform/media/MediaWriter.h"
#include "studio/PersonSegmenter.h"
#include "studio/StudioFrameSource.h"
#include "studio/StudioRenderer.h"

#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>

namespace {

// Sample frames asked of the mix at a time.
constexpr int kAudioChunk = 4096;

// The frames drawn but not yet encoded, and the first failure of a render thread.
struct Rendered {
    std::mutex mutex;
    std::condition_variable ready;
    std::map<int64_t, QImage> frames;
    std::exception_ptr error;
    bool abandoned = false;
};

// Ends the render threads on every way out of write(): nothing more starts, and the ones
// running finish before the shared state goes away.
struct PoolGuard {
    QThreadPool& pool;
    Rendered& rendered;
    ~PoolGuard() {
        {
            const std::lock_guard lock(rendered.mutex);
            rendered.abandoned = true;
        }
        pool.clear();
        pool.waitForDone();
    }
};

} // namespace

StudioMovieWriter::StudioMovieWriter(StudioFramePlan plan, Encoding encoding)
    : plan_(std::move(plan))
    , encoding_(std::move(encoding)) {}

QSize StudioMovieWriter::encodedSize(QSize canvas) {
    return QSize(canvas.width() + (canvas.width() & 1), canvas.height() + (canvas.height() & 1));
}

QImage StudioMovieWriter::padded(const QImage& frame) {
    const QSize size = encodedSize(frame.size());
    if (size == frame.size() || frame.isNull())
        return frame;
    const QImage source = frame.format() == QImage::Format_RGB32 ||
                                  frame.format() == QImage::Format_ARGB32 ||
                                  frame.format() == QImage::Format_ARGB32_Premultiplied
                              ? frame
                              : frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(size, source.format());
    const int w = source.width(), h = source.height();
    for (int y = 0; y < size.height(); ++y) {
        const auto* from =
            reinterpret_cast<const uint32_t*>(source.constScanLine(std::min(y, h - 1)));
        auto* to = reinterpret_cast<uint32_t*>(out.scanLine(y));
        std::memcpy(to, from, size_t(w) * 4);
        if (size.width() > w)
            to[w] = from[w - 1];
    }
    return out;
}

bool StudioMovieWriter::write(const QString& to, const StopCheck& stop) const {
    const int64_t count = plan_.frameCount();
    if (count <= 0)
        throw RecorderError::unsupported(QStringLiteral("Nothing left to export"));
    const StudioComposer::Result& composition = *plan_.composition;

    MediaWriterSettings settings;
    settings.videoSize = encodedSize(plan_.canvas);
    settings.fps = plan_.fps;
    settings.hevc = encoding_.hevc;
    settings.crf = encoding_.crf;
    settings.preset = encoding_.preset;
    std::unique_ptr<CompositionAudio> audio;
    if (composition.audioMix) {
        settings.sampleRate = CompositionAudio::kSampleRate;
        settings.channels = CompositionAudio::kChannels;
        audio = CompositionAudio::open(composition.composition, &*composition.audioMix,
                                       composition.duration);
    }
    auto writer = MediaWriter::create(to, settings);

    // One thread decodes the composition's pictures in output order (a decoder reads
    // forward best); the pool draws them, which is the costly part.
    std::unique_ptr<StudioFrameSource> source = plan_.makeSource();
    QThreadPool pool;
    const int threads =
        encoding_.renderThreads > 0 ? encoding_.renderThreads : QThread::idealThreadCount();
    pool.setMaxThreadCount(std::max(1, threads));
    // Frames drawn ahead of the encoder: enough to keep every thread busy, few enough that
    // the canvases held stay small.
    const int64_t ahead = int64_t(pool.maxThreadCount()) * 2 + 2;
    Rendered rendered;
    PoolGuard guard{pool, rendered};
    const auto renderer = plan_.renderer;
    const auto segmenter = plan_.segmenter;

    // Every audio packet follows the video: the sound up to the end of frame `index`.
    const int64_t totalSamples =
        std::llround(double(count) * CompositionAudio::kSampleRate / plan_.fps);
    int64_t samplesWritten = 0;
    std::vector<float> samples;
    const auto writeAudioUntil = [&](int64_t frameEnd) {
        if (!audio)
            return;
        const int64_t target =
            std::min(totalSamples, frameEnd * CompositionAudio::kSampleRate / plan_.fps);
        while (samplesWritten < target) {
            const int want = int(std::min<int64_t>(kAudioChunk, target - samplesWritten));
            samples.clear();
            int got = audio->read(samples, want);
            if (got <= 0) {
                // The mix ended early: silence keeps the sound as long as the picture.
                got = want;
                samples.assign(size_t(want) * CompositionAudio::kChannels, 0.0f);
            }
            writer->appendAudio(samples.data(), got);
            samplesWritten += got;
        }
    };

    int64_t submitted = 0;
    for (int64_t index = 0; index < count; ++index) {
        while (submitted < count && submitted - index < ahead) {
            if (stopRequested(stop))
                return false;
            StudioFrameSource::SourceFrames frames =
                source->sourceFrames(plan_.frameSeconds(submitted));
            const int64_t number = submitted++;
            pool.start([&rendered, renderer, segmenter, number, frames = std::move(frames)] {
                {
                    const std::lock_guard lock(rendered.mutex);
                    if (rendered.abandoned || rendered.error)
                        return;
                }
                try {
                    QImage mask;
                    if (segmenter && !frames.camera.isNull())
                        mask = segmenter->mask(frames.camera);
                    QImage frame =
                        renderer->render(frames.screen, frames.camera, mask, frames.sourceTime);
                    // Frames are opaque: their premultiplied pixels are the plain ones, so
                    // the encoder takes them without a copy.
                    if (frame.format() == QImage::Format_ARGB32_Premultiplied)
                        frame.reinterpretAsFormat(QImage::Format_RGB32);
                    frame = padded(frame);
                    const std::lock_guard lock(rendered.mutex);
                    rendered.frames.emplace(number, std::move(frame));
                } catch (...) {
                    const std::lock_guard lock(rendered.mutex);
                    if (!rendered.error)
                        rendered.error = std::current_exception();
                }
                rendered.ready.notify_all();
            });
        }
        QImage frame;
        {
            std::unique_lock lock(rendered.mutex);
            rendered.ready.wait(lock,
                                [&] { return rendered.error || rendered.frames.count(index) > 0; });
            if (rendered.error)
                std::rethrow_exception(rendered.error);
            auto it = rendered.frames.find(index);
            frame = std::move(it->second);
            rendered.frames.erase(it);
        }
        if (stopRequested(stop))
            return false;
        writer->appendVideo(frame, index);
        writeAudioUntil(index + 1);
    }
    writeAudioUntil(count);
    writer->finish();
    return true;
}
