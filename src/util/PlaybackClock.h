#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class AudioStream;
class QThread;
class AudioOutputWorker;

// The sound of a player and the clock its pictures follow. With a sound file and an output
// device, the sound is played (decoded and written on a thread of its own) and the samples
// the device has played give the time, so picture and sound stay together; without either,
// a monotonic clock runs instead. Used on the GUI thread.
class PlaybackClock : public QObject {
    Q_OBJECT
public:
    // The sample rate and channel count a sound source gives the output.
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;
    // Opens the sound, on the audio thread; throws when there is none to play.
    using SoundOpener = std::function<std::unique_ptr<AudioStream>()>;

    // `audioPath` empty: a silent clock.
    explicit PlaybackClock(const QString& audioPath = {}, QObject* parent = nullptr);
    // The sound `open` gives (kSampleRate, kChannels); an empty opener makes a silent clock.
    explicit PlaybackClock(SoundOpener open, QObject* parent = nullptr);
    ~PlaybackClock() override;

    void play();
    void pause();
    // Moves to `seconds`; playing goes on from there.
    void seek(double seconds);
    void setMuted(bool muted);

    bool isPlaying() const { return playing_; }
    // Seconds from the start of the media.
    double position() const;
    // True while sound goes to an output device and drives the clock.
    bool drivenBySound() const;

private:
    void startSound();

    bool playing_ = false;
    double base_ = 0;    // position at the last play, pause or seek
    int generation_ = 0; // counts plays and seeks, so a stale sound time is never used
    QElapsedTimer monotonic_;
    QThread* thread_ = nullptr;
    AudioOutputWorker* worker_ = nullptr; // lives on thread_
};
