#include "studio/render/StudioMovieWriter.h"

#include "export/RecorderError.h"
#include "platform/media/CompositionAudio.h"
#include "platform/media/MediaWriter.h"
#include "studio/render/PersonSegmenter.h"
#include "studio/render/StudioFrameSource.h"
#include "studio/render/StudioRenderer.h"

#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Sample frames asked of the mix at a time.
constexpr int kAudioChunk = 4096;

// The frames drawn but not yet encoded, how far the encoder has got, and the first failure
// of the decoding or a render thread.
struct Rendered {
    std::mutex mutex;
    std::condition_variable ready; // a frame was drawn, or something failed
    std::condition_variable room;  // the encoder took a frame, or the export ends
    std::map<int64_t, QImage> frames;
    // Pictures the encoder is done with, drawn over by the next frames: the same few blocks
    // of memory go round instead of fresh ones for every frame.
    std::vector<QImage> spare;
    int64_t encoding = 0; // the frame the encoder waits for
    std::exception_ptr error;
    bool abandoned = false;

    void fail(std::exception_ptr failure) {
        {
            const std::lock_guard lock(mutex);
            if (!error)
                error = std::move(failure);
        }
        ready.notify_all();
        room.notify_all();
    }
};

// Ends the decoding thread and the render threads on every way out of write(): nothing more
// starts, and the ones running finish before the shared state goes away.
struct PipelineGuard {
    QThreadPool& pool;
    Rendered& rendered;
    std::thread& decoding;
    ~PipelineGuard() {
        {
            const std::lock_guard lock(rendered.mutex);
            rendered.abandoned = true;
        }
        rendered.room.notify_all();
        if (decoding.joinable())
            decoding.join();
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

    // Three stages run side by side, several frames apart: a thread of its own decodes the
    // composition's pictures in output order (a decoder reads forward best), the pool draws
    // them (the costly part), and this thread converts and encodes them in order.
    std::unique_ptr<StudioFrameSource> source = plan_.makeSource();
    QThreadPool pool;
    const int threads =
        encoding_.renderThreads > 0 ? encoding_.renderThreads : QThread::idealThreadCount();
    pool.setMaxThreadCount(std::max(1, threads));
    // Frames decoded or drawn ahead of the encoder: enough to keep every thread busy, few
    // enough that the canvases held stay small.
    const int64_t ahead = int64_t(pool.maxThreadCount()) * 2 + 2;
    Rendered rendered;
    std::thread decoding;
    PipelineGuard guard{pool, rendered, decoding};
    const auto renderer = plan_.renderer;
    const auto segmenter = plan_.segmenter;
    const QImage::Format drawnFormat = renderer->background().format();

    const auto draw = [&rendered, renderer, segmenter](int64_t number,
                                                       StudioFrameSource::SourceFrames frames) {
        QImage canvas;
        {
            const std::lock_guard lock(rendered.mutex);
            if (rendered.abandoned || rendered.error)
                return;
            if (!rendered.spare.empty()) {
                canvas = std::move(rendered.spare.back());
                rendered.spare.pop_back();
            }
        }
        try {
            QImage mask;
            if (segmenter && !frames.camera.isNull())
                mask = segmenter->mask(frames.camera);
            QImage frame = renderer->render(frames.screen, frames.camera, mask, frames.sourceTime,
                                            std::move(canvas));
            // Frames are opaque: their premultiplied pixels are the plain ones, so the encoder
            // takes them without a copy.
            if (frame.format() == QImage::Format_ARGB32_Premultiplied)
                frame.reinterpretAsFormat(QImage::Format_RGB32);
            frame = padded(frame);
            {
                const std::lock_guard lock(rendered.mutex);
                rendered.frames.emplace(number, std::move(frame));
            }
            rendered.ready.notify_all();
        } catch (...) {
            rendered.fail(std::current_exception());
        }
    };
    decoding = std::thread([&, draw] {
        try {
            for (int64_t number = 0; number < count; ++number) {
                {
                    std::unique_lock lock(rendered.mutex);
                    rendered.room.wait(lock, [&] {
                        return rendered.abandoned || rendered.error ||
                               number - rendered.encoding < ahead;
                    });
                    if (rendered.abandoned || rendered.error)
                        return;
                }
                StudioFrameSource::SourceFrames frames =
                    source->sourceFrames(plan_.frameSeconds(number));
                pool.start([draw, number, frames = std::move(frames)]() mutable {
                    draw(number, std::move(frames));
                });
            }
        } catch (...) {
            rendered.fail(std::current_exception());
        }
    });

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

    for (int64_t index = 0; index < count; ++index) {
        if (stopRequested(stop))
            return false;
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
            rendered.encoding = index + 1;
        }
        rendered.room.notify_all();
        if (stopRequested(stop))
            return false;
        writer->appendVideo(frame, index);
        writeAudioUntil(index + 1);
        // Back to the format the renderer draws in, so that it takes the picture.
        if (frame.format() != drawnFormat)
            frame.reinterpretAsFormat(drawnFormat);
        const std::lock_guard lock(rendered.mutex);
        if (rendered.spare.size() < size_t(ahead))
            rendered.spare.push_back(std::move(frame));
    }
    writeAudioUntil(count);
    writer->finish();
    return true;
}
