#pragma once

// Decodes audio streams of an input into an FFmpeg filter graph and hands on what comes out
// of it. Only src/platform/media includes this header.

#include "platform/media/FFmpegSupport.h"
#include "platform/media/StopCheck.h"

extern "C" {
#include <libavfilter/avfilter.h>
}

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace FFmpeg {

class AudioGraph {
public:
    // `streams` are stream indices of `input`, each an audio stream. The graph description
    // reads them as [in0], [in1], … in that order and writes one output [out]. Each input's
    // frames carry their time on the file's clock (0 = the file's start), in the stream's
    // time base. Throws MediaError.
    AudioGraph(AVFormatContext* input, const std::vector<int>& streams,
               const std::string& description);
    ~AudioGraph();
    AudioGraph(const AudioGraph&) = delete;
    AudioGraph& operator=(const AudioGraph&) = delete;

    // Output frames then hold exactly `samples` samples (the last one may hold fewer).
    void setFrameSize(int samples);

    // Reads the whole input, decoding the chosen streams, and hands every output frame to
    // `onFrame` (which must not keep it). Other streams are skipped. Broken packets are
    // skipped; a stream with packets of which none decodes, or a read error before the end
    // of the file, throws MediaError. Returns false when `stop` asked to stop, true once the
    // whole input went through the graph.
    bool run(const std::function<void(const AVFrame*)>& onFrame, const StopCheck& stop);

private:
    struct Input;
    void feed(Input& in, AVFrame* frame);
    void drain(const std::function<void(const AVFrame*)>& onFrame);

    AVFormatContext* input_;
    int64_t origin_ = 0;
    std::vector<std::unique_ptr<Input>> inputs_;
    AVFilterGraph* graph_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    FramePtr out_;
};

// Parses `description` into `graph`, its open inputs [name] fed by the given buffer sources
// and its one output [out] going into a new audio buffer sink, which it returns; then
// configures the graph. Throws MediaError "<what>: …".
AVFilterContext*
connectAudioGraph(AVFilterGraph* graph, const std::string& description,
                  const std::vector<std::pair<std::string, AVFilterContext*>>& sources,
                  const char* what);

// A number for a filter description: C locale, enough digits.
std::string number(double value);

} // namespace FFmpeg
