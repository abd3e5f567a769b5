#include "platform/media/PulseAudioSource.h"

#include "core/UserError.h"
#include "platform/clock/HostClock.h"
#include "platform/media/FFmpegSupport.h"

#include <cmath>
#include <cstring>
#include <deque>

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavutil/time.h>
}

namespace {
constexpr int sampleRate = 48000;
// Packets of 10 ms: the latency of a buffer stays small, and the host time of each one is
// close to when its sound was played.
constexpr int packetMilliseconds = 10;
// When samples were lost (the server overran while this thread was starved), the sample
// count falls behind the clock: every buffer then arrives late after its last sample. Seen
// for this long, by more than this, the count moves forward.
constexpr double lossWindow = 0.5;
constexpr double lossLimit = 0.03;

int interruptWhenStopping(void* opaque) {
    return static_cast<std::atomic<bool>*>(opaque)->load() ? 1 : 0;
}
} // namespace

std::unique_ptr<AudioSource> AudioSource::create(AudioSourceKind kind,
                                                 const std::optional<QString>& device) {
    if (kind == AudioSourceKind::system)
        return std::make_unique<PulseAudioSource>(QStringLiteral("@DEFAULT_MONITOR@"), 2);
    const QString name =
        device && !device->isEmpty() ? *device : QStringLiteral("@DEFAULT_SOURCE@");
    return std::make_unique<PulseAudioSource>(name, 1);
}

PulseAudioSource::PulseAudioSource(QString device, int channels)
    : device_(std::move(device))
    , channels_(channels) {}

PulseAudioSource::~PulseAudioSource() {
    stop();
}

void PulseAudioSource::start(BufferHandler onBuffer, FailureHandler onFailure) {
    if (thread_.joinable() || input_)
        return;
    FFmpeg::quietLogging();
    avdevice_register_all();
    const AVInputFormat* pulse = av_find_input_format("pulse");
    if (!pulse)
        throw UserError(QStringLiteral("Sound can't be recorded: PulseAudio input is missing."));
    AVDictionary* options = nullptr;
    const int bytesPerPacket = sampleRate * channels_ * 2 * packetMilliseconds / 1000;
    av_dict_set_int(&options, "sample_rate", sampleRate, 0);
    av_dict_set_int(&options, "channels", channels_, 0);
    av_dict_set_int(&options, "frame_size", bytesPerPacket, 0);
    av_dict_set_int(&options, "fragment_size", bytesPerPacket, 0);
    av_dict_set(&options, "name", "Vistrel", 0);
    av_dict_set(&options, "stream_name", channels_ == 2 ? "System audio" : "Microphone", 0);
    stopping_ = false;
    AVFormatContext* input = avformat_alloc_context();
    input->interrupt_callback = {interruptWhenStopping, &stopping_};
    const QByteArray device = device_.toUtf8();
    const int opened = avformat_open_input(&input, device.constData(), pulse, &options);
    av_dict_free(&options);
    if (opened < 0)
        throw UserError(QStringLiteral("Couldn't record from the sound source “%1”: %2")
                            .arg(device_, FFmpeg::errorText(opened)));
    if (input->nb_streams < 1) {
        avformat_close_input(&input);
        throw UserError(QStringLiteral("Couldn't record from the sound source “%1”.").arg(device_));
    }
    codec_ = input->streams[0]->codecpar->codec_id;
    input_ = input;
    onBuffer_ = std::move(onBuffer);
    onFailure_ = std::move(onFailure);
    thread_ = std::thread([this] { run(); });
}

void PulseAudioSource::stop() {
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
    if (input_)
        avformat_close_input(&input_);
}

bool PulseAudioSource::toFloat(const uint8_t* data, int bytes, std::vector<float>& out) const {
    switch (codec_) {
    case AV_CODEC_ID_PCM_S16LE: {
        out.resize(size_t(bytes / 2));
        for (size_t i = 0; i < out.size(); ++i) {
            int16_t v;
            std::memcpy(&v, data + i * 2, 2);
            out[i] = float(v) / 32768.0f;
        }
        return true;
    }
    case AV_CODEC_ID_PCM_F32LE:
        out.resize(size_t(bytes / 4));
        std::memcpy(out.data(), data, out.size() * 4);
        return true;
    default:
        return false;
    }
}

void PulseAudioSource::run() {
    FFmpeg::PacketPtr packet = FFmpeg::makePacket();
    std::vector<float> samples;
    double anchor = 0; // host time of sample 0
    int64_t delivered = -1;
    std::optional<double> baseline;               // the first buffer's slack (see below)
    std::deque<std::pair<double, double>> slacks; // arrival, slack over the last two seconds
    double windowStart = 0;
    while (!stopping_) {
        const int read = av_read_frame(input_, packet.get());
        if (stopping_)
            break;
        if (read == AVERROR(EAGAIN))
            continue;
        if (read < 0) {
            if (onFailure_)
                onFailure_(QStringLiteral("The sound source “%1” stopped: %2")
                               .arg(device_, FFmpeg::errorText(read)));
            return;
        }
        const double arrival = HostClock::now();
        // libavdevice's stamp: the wall-clock time of the packet's first sample, from the
        // server's reported latency. Only its age at arrival is used.
        const double age =
            packet->pts != AV_NOPTS_VALUE ? double(av_gettime() - packet->pts) * 1e-6 : 0.0;
        const double stamped = arrival - std::clamp(age, 0.0, 1.0);
        const bool usable = toFloat(packet->data, packet->size, samples);
        av_packet_unref(packet.get());
        if (!usable) {
            if (onFailure_)
                onFailure_(QStringLiteral("The sound source “%1” sends samples in a format "
                                          "that can't be recorded.")
                               .arg(device_));
            return;
        }
        const int frames = int(samples.size()) / channels_;
        if (frames <= 0)
            continue;
        if (delivered < 0) {
            anchor = stamped;
            delivered = 0;
        }
        // How long after its last sample this buffer arrived by the sample count. It cannot be
        // negative, and it comes back near zero after every stall of this thread unless
        // samples were lost (the server overran) or the first stamp was off: the least of
        // the last half second above the limit moves the count forward by that much.
        const double slack = arrival - (anchor + double(delivered + frames) / sampleRate);
        if (slack < 0) {
            anchor += slack;
            slacks.clear();
        } else {
            slacks.emplace_back(arrival, slack);
            while (!slacks.empty() && slacks.front().first < arrival - lossWindow)
                slacks.pop_front();
            double least = slack;
            for (const auto& entry : slacks)
                least = std::min(least, entry.second);
            if (arrival - windowStart >= lossWindow && least > lossLimit) {
                anchor += least;
                slacks.clear();
            }
        }
        if (slacks.empty())
            windowStart = arrival;
        const double hostTime = anchor + double(delivered) / sampleRate;
        delivered += frames;
        onBuffer_(AudioSamples{samples.data(), frames, channels_, sampleRate}, hostTime);
    }
}
