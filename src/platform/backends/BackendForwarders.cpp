// The application's side of the back ends: each entry point calls into the module through its
// table, which loads the module the first time (BackendModule).
#include "platform/backends/BackendModule.h"
#include "platform/backends/BackendTable.h"

namespace {
// Each function below is one call through this reference, so whichever runs first waits for the
// module to load, and a failed load ends the process there. Results and exceptions pass through
// unchanged. Calls through function pointers take no default arguments, so every argument must be
// passed on explicitly.
const BackendTable& backends() {
    return BackendModule::table();
}
} // namespace

namespace AudioDecoder {
std::vector<double> trackDurations(const QString& path) {
    return backends().trackDurations(path);
}
// The table's names differ from the functions' where a bare one would be unclear: this is
// `probeAudio`, since the table is one flat list.
FileInfo probe(const QString& path) {
    return backends().probeAudio(path);
}
// This entry and decodeTrackFloat have the same type, so the compiler can't catch a mix-up: a rate
// of 48000 would be passed as a track number.
bool decodeMixedFloat(const QString& path, int sampleRate, const FloatSink& sink,
                      const StopCheck& stop) {
    return backends().decodeMixedFloat(path, sampleRate, sink, stop);
}
bool decodeTrackFloat(const QString& path, int track, const FloatSink& sink,
                      const StopCheck& stop) {
    return backends().decodeTrackFloat(path, track, sink, stop);
}
} // namespace AudioDecoder

// A static member, so the table holds it as a plain function pointer. The object returned may run
// code inside the module, which stays loaded until the process ends.
std::unique_ptr<AudioSource> AudioSource::create(AudioSourceKind kind,
                                                 const std::optional<QString>& device) {
    return backends().createAudioSource(kind, device);
}

std::unique_ptr<AudioStream> AudioStream::open(const QString& path, int sampleRate, int channels) {
    return backends().openAudioStream(path, sampleRate, channels);
}

// Three ints in a row: their order must match the table entry, as a swap would still compile.
std::unique_ptr<AudioOutput> AudioOutput::openDefault(int sampleRate, int channels,
                                                      int bufferBytes) {
    return backends().openAudioOutput(sampleRate, channels, bufferBytes);
}

// `mix` is handed on as it is, null included.
std::unique_ptr<CompositionAudio> CompositionAudio::open(const Composition& composition,
                                                         const CompositionAudioMix* mix,
                                                         int64_t duration, double from) {
    return backends().openCompositionAudio(composition, mix, duration, from);
}

// Here `channels` comes before `sampleRate`, the reverse of AudioOutput::openDefault; both are
// ints, so only care keeps them in order.
void SoundFile::writeCaf(const QString& path, const float* samples, size_t frames, int channels,
                         int sampleRate) {
    backends().writeCaf(path, samples, frames, channels, sampleRate);
}

// `settings` and `stop` are passed by reference and not copied here, so they must stay alive until
// the call returns.
bool VoiceFilter::render(const QString& source, int track, const Settings& settings,
                         const QString& destination, const StopCheck& stop) {
    return backends().renderVoiceFilter(source, track, settings, destination, stop);
}

std::unique_ptr<MediaReader> MediaReader::open(const QString& path) {
    return backends().openMediaReader(path);
}

std::vector<MediaTracks::Track> MediaTracks::list(const QString& path) {
    return backends().listTracks(path);
}

std::unique_ptr<MediaWriter> MediaWriter::create(const QString& path,
                                                 const MediaWriterSettings& settings) {
    return backends().createMediaWriter(path, settings);
}

std::unique_ptr<SegmentWriter> SegmentWriter::create(const QString& path,
                                                     const SegmentWriterSettings& settings) {
    return backends().createSegmentWriter(path, settings);
}

std::unique_ptr<GifWriter> GifWriter::create(QSize size) {
    return backends().createGifWriter(size);
}

// Goes to `remuxToMP4`; the function of the same name in MediaTranscoder has an entry of its own,
// `transcodeToMP4`. Both paths are QStrings, input first.
bool MediaRemux::toMP4(const QString& input, const QString& output) {
    return backends().remuxToMP4(input, output);
}

std::vector<double> MediaRemux::concatenate(const QStringList& inputs, const QString& output) {
    return backends().concatenate(inputs, output);
}

// The pieces are passed on in the caller's order, with no sorting or checking here.
bool MediaRemux::cutVideo(const QString& input, const std::vector<Piece>& pieces,
                          const QString& output) {
    return backends().cutVideo(input, pieces, output);
}

// Returns nothing, so a failure could reach the caller only as an exception, which this call lets
// through.
void MediaTranscoder::toMP4(const QString& source, const QString& destination,
                            const TranscodeOptions& options,
                            const std::function<void(double)>& progress) {
    backends().transcodeToMP4(source, destination, options, progress);
}

std::unique_ptr<CameraSession> CameraSession::create() {
    return backends().createCameraSession();
}

namespace DeviceProbe {
// Has the same type as the entry for cameras, so a crossed pair would compile and list the wrong
// devices.
QList<MediaDeviceInfo> microphones() {
    return backends().microphones();
}
QList<MediaDeviceInfo> cameras() {
    return backends().cameras();
}
// This, cameraOpens and microphoneAvailable share one type, so each must be matched to its entry
// by name.
bool microphoneOpens() {
    return backends().microphoneOpens();
}
bool cameraOpens() {
    return backends().cameraOpens();
}
CameraAccess cameraAccess() {
    return backends().cameraAccess();
}
// An empty optional from the module reaches the caller as it is.
std::optional<QString> soundSourceFor(const QString& videoID) {
    return backends().soundSourceFor(videoID);
}
bool microphoneAvailable() {
    return backends().microphoneAvailable();
}
} // namespace DeviceProbe

namespace Heif {
// `quality` comes before `dpi`; both are doubles, so a swap would go unnoticed by the compiler.
std::optional<QByteArray> encode(const QImage& image, double quality, double dpi) {
    return backends().encodeHeif(image, quality, dpi);
}
std::optional<Decoded> decode(const QByteArray& bytes, int maxSide, qint64 maxPixels) {
    return backends().decodeHeif(bytes, maxSide, maxPixels);
}
// Even this test of a few bytes goes through the table, so it loads the whole module if nothing
// has yet.
bool looksLikeHeif(const QByteArray& head) {
    return backends().looksLikeHeif(head);
}
} // namespace Heif

namespace ImageFilters {
QImage gaussianBlur(const QImage& image, double sigma, Edges edges) {
    return backends().gaussianBlur(image, sigma, edges);
}
QImage cellMeans(const QImage& image, int cell, QPoint anchor) {
    return backends().cellMeans(image, cell, anchor);
}
QImage enlargeCells(const QImage& cells, int cell, QPoint anchor, QSize size) {
    return backends().enlargeCells(cells, cell, anchor, size);
}
// lineBlur and zoomBlur are overloaded, so `decltype(&...)` can't name them and the table spells
// out their pointer types. A changed signature must be changed there by hand.
QImage lineBlur(const QImage& image, double radius, double angle) {
    return backends().lineBlur(image, radius, angle);
}
// The overload that writes to the caller's image has its own entry, since a table member can't be
// overloaded.
void lineBlur(const QImage& image, double radius, double angle, QImage& into) {
    backends().lineBlurInto(image, radius, angle, into);
}
QImage zoomBlur(const QImage& image, QPointF center, double amount) {
    return backends().zoomBlur(image, center, amount);
}
// `into` is passed by reference, so what the module writes lands in the caller's image.
void zoomBlur(const QImage& image, QPointF center, double amount, QImage& into) {
    backends().zoomBlurInto(image, center, amount, into);
}
QImage quarterTurn(const QImage& image, bool clockwise) {
    return backends().quarterTurn(image, clockwise);
}
} // namespace ImageFilters

std::unique_ptr<TextEngine> TextEngine::create() {
    return backends().createTextEngine();
}

std::unique_ptr<BarcodeReader> BarcodeReader::create() {
    return backends().createBarcodeReader();
}

std::unique_ptr<FaceFinder> FaceFinder::create() {
    return backends().createFaceFinder();
}

std::unique_ptr<SpeechEngine> SpeechEngine::create() {
    return backends().createSpeechEngine();
}

std::unique_ptr<SoundPlayer> SoundPlayer::create() {
    return backends().createSoundPlayer();
}

// The result comes back by value, so the caller owns it.
FeedFetcher::Result FeedFetcher::fetch(const QString& url, const Options& options) {
    return backends().fetchFeed(url, options);
}
