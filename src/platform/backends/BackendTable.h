#pragma once

// The entry points of the back ends built on the large media and recognition libraries
// (FFmpeg, Tesseract, OpenCV, ZBar, libheif, libcanberra, libcurl, PocketSphinx, Qt
// Multimedia). They live in
// a module of their own, libvistrel-backends.so, so that starting the application maps about
// 90 shared libraries instead of about 270. The application reaches the module through this
// table only (BackendModule); the module fills it in (BackendEntry.cpp).

#include "platform/capture/CameraSession.h"
#include "platform/capture/DeviceProbe.h"
#include "platform/faces/FaceFinder.h"
#include "platform/heif/Heif.h"
#include "platform/imaging/ImageFilters.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/AudioOutput.h"
#include "platform/media/AudioSource.h"
#include "platform/media/AudioStream.h"
#include "platform/media/CompositionAudio.h"
#include "platform/media/GifWriter.h"
#include "platform/media/MediaReader.h"
#include "platform/media/MediaRemux.h"
#include "platform/media/MediaTracks.h"
#include "platform/media/MediaTranscoder.h"
#include "platform/media/MediaWriter.h"
#include "platform/media/SegmentWriter.h"
#include "platform/media/SoundFile.h"
#include "platform/media/VoiceFilter.h"
#include "platform/ocr/BarcodeReader.h"
#include "platform/ocr/TextEngine.h"
#include "platform/sound/SoundPlayer.h"
#include "platform/speech/SpeechEngine.h"
#include "platform/updates/FeedFetcher.h"

struct BackendTable {
    // The module and the application come from one build; a table of another layout is
    // refused rather than called.
    size_t size = sizeof(BackendTable);

    // Audio files and streams.
    decltype(&AudioDecoder::trackDurations) trackDurations;
    decltype(&AudioDecoder::probe) probeAudio;
    decltype(&AudioDecoder::decodeMixedFloat) decodeMixedFloat;
    decltype(&AudioDecoder::decodeTrackFloat) decodeTrackFloat;
    decltype(&AudioSource::create) createAudioSource;
    decltype(&AudioStream::open) openAudioStream;
    decltype(&AudioOutput::openDefault) openAudioOutput;
    decltype(&CompositionAudio::open) openCompositionAudio;
    decltype(&SoundFile::writeCaf) writeCaf;
    decltype(&VoiceFilter::render) renderVoiceFilter;

    // Video files.
    decltype(&MediaReader::open) openMediaReader;
    decltype(&MediaTracks::list) listTracks;
    decltype(&MediaWriter::create) createMediaWriter;
    decltype(&SegmentWriter::create) createSegmentWriter;
    decltype(&GifWriter::create) createGifWriter;
    decltype(&MediaRemux::concatenate) concatenate;
    decltype(&MediaRemux::cutVideo) cutVideo;
    decltype(&MediaRemux::toMP4) remuxToMP4;
    decltype(&MediaTranscoder::toMP4) transcodeToMP4;

    // Devices.
    decltype(&CameraSession::create) createCameraSession;
    decltype(&DeviceProbe::microphones) microphones;
    decltype(&DeviceProbe::cameras) cameras;
    decltype(&DeviceProbe::microphoneOpens) microphoneOpens;
    decltype(&DeviceProbe::cameraOpens) cameraOpens;
    decltype(&DeviceProbe::cameraAccess) cameraAccess;
    decltype(&DeviceProbe::soundSourceFor) soundSourceFor;
    decltype(&DeviceProbe::microphoneAvailable) microphoneAvailable;

    // Images.
    decltype(&Heif::encode) encodeHeif;
    decltype(&Heif::decode) decodeHeif;
    decltype(&Heif::looksLikeHeif) looksLikeHeif;
    decltype(&ImageFilters::gaussianBlur) gaussianBlur;
    decltype(&ImageFilters::cellMeans) cellMeans;
    decltype(&ImageFilters::enlargeCells) enlargeCells;
    QImage (*lineBlur)(const QImage&, double, double);
    void (*lineBlurInto)(const QImage&, double, double, QImage&);
    QImage (*zoomBlur)(const QImage&, QPointF, double);
    void (*zoomBlurInto)(const QImage&, QPointF, double, QImage&);
    decltype(&ImageFilters::quarterTurn) quarterTurn;

    // Recognition, sound and the update feed.
    decltype(&TextEngine::create) createTextEngine;
    decltype(&BarcodeReader::create) createBarcodeReader;
    decltype(&FaceFinder::create) createFaceFinder;
    decltype(&SpeechEngine::create) createSpeechEngine;
    decltype(&SoundPlayer::create) createSoundPlayer;
    decltype(&FeedFetcher::fetch) fetchFeed;
};

// The module's one exported entry point.
extern "C" const BackendTable* vistrelBackendTable();
