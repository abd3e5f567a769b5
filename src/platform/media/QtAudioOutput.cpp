// AudioOutput on Qt Multimedia's audio sink (PulseAudio or ALSA underneath).
#include "platform/media/AudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

namespace {

// Plays by pull: openDefault() returns null or an output set up for the default device, which
// stays silent until start() gives its sink a source to read from.
class QtAudioOutput final : public AudioOutput {
public:
    QtAudioOutput(const QAudioDevice& device, const QAudioFormat& format, int bufferBytes)
        : sink_(device, format) {
        // Set before start(), since a running sink ignores a new size.
        sink_.setBufferSize(bufferBytes);
    }

    bool start(QIODevice* source) override {
        sink_.start(source);
        // This start() overload returns nothing, so a failed opening shows only in the sink's
        // error state.
        return sink_.error() == QAudio::NoError;
    }
    void stop() override { sink_.stop(); }
    qint64 playedMicroseconds() const override { return sink_.processedUSecs(); }

private:
    QAudioSink sink_;
};

} // namespace

std::unique_ptr<AudioOutput> AudioOutput::openDefault(int sampleRate, int channels,
                                                      int bufferBytes) {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return nullptr;
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(channels);
    // The source must supply 16-bit samples: stereo at 48000 Hz takes 192000 bytes a second, so
    // 19200 buffer bytes hold 100 ms.
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return nullptr;
    return std::make_unique<QtAudioOutput>(device, format, bufferBytes);
}
