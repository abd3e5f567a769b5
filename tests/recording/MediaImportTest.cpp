/*
 * Imports real files through MediaImport by both of its roads and checks what ends up in the
 * library folder, the history store, the on-screen messages and the cards. importForStudio()
 * returns the path of the copy and shows messages but no card; importMedia() returns a failure or
 * nothing, and on success delivers a card. Source files are written by fixtures or by the ffmpeg
 * command line into a folder apart from the library, so every extra file in the library is an
 * import's doing. Messages are read from a log that keeps growing, so tests note its length before
 * an import and look only at what follows.
 */
#include "recording/core/MediaImport.h"

#include "SegmentFixtures.h"
#include "history/HistoryFixture.h"
#include "media/MediaFixtures.h"
#include "platform/media/GifWriter.h"
#include "platform/media/MediaReader.h"
#include "support/TestLogLines.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs before the first test, so that messages are logged from the start.
const bool logOn = TestLogLines::enable();

class MediaImportTest : public HistoryFixture {
protected:
    // The importer refers to the store, so open() has to precede it. Its callback collects the
    // cards that importMedia() would have shown.
    void SetUp() override {
        HistoryFixture::SetUp();
        open();
        importer = std::make_unique<MediaImport>(
            *store, [this](const ImportedMedia& media) { cards.append(media); });
        sources = tmp.path() + "/sources";
        QDir().mkpath(sources);
    }

    // With the default spec the tests expect a clip of 64 × 36 pixels lasting 1 s.
    QString clip(const QString& name, ClipSpec spec = {}) const {
        const QString path = sources + "/" + name;
        writeClip(path, spec);
        return path;
    }

    // A clip remuxed by the ffmpeg command line into the container its name says.
    QString container(const QString& name) const {
        // The prefix keeps ffmpeg's input apart from its output even if the wanted name ends in
        // .mp4: container("clip.avi") writes plain-clip.mp4 and remuxes that. The streams are
        // copied, so only the container differs.
        const QString mp4 = clip("plain-" + QFileInfo(name).completeBaseName() + ".mp4");
        const QString path = sources + "/" + name;
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-i", mp4, "-c", "copy", path});
        ffmpeg.waitForFinished(60000);
        EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
        return path;
    }

    template <typename T> static T wait(QFuture<T> future) {
        // Runs the event loop while waiting. Calling result() straight away would block this
        // thread, and with it any step of the import that is delivered here.
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 60000));
        return future.result();
    }

    // The files of the library folder other than its index, once the index writer is idle
    // (its own temporary file exists only while it writes): copies and any temporary file an
    // import left.
    QStringList copies() const {
        store->waitForIndexWrites();
        // Hidden files are listed too, so a leftover temporary file with a leading dot is noticed.
        QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        names.removeAll("index.json");
        return names;
    }

    static QByteArray hash(const QString& path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }

    // "isom" for an MPEG-4 file, "qt" for a QuickTime movie.
    static QString brandOf(const QString& path) {
        // A brand is four characters padded with spaces, hence the trimming. If the probe gives no
        // lines, value(0) yields an empty string and the comparison fails without a crash.
        return SegmentFixtures::probe(path, "format_tags=major_brand").value(0).trimmed();
    }

    std::unique_ptr<MediaImport> importer;
    QList<ImportedMedia> cards;
    QString sources;
};

TEST_F(MediaImportTest, StudioCopiesKeepTheirKindAndOthersBecomeRealMP4) {
    struct Case {
        QString source;
        QString extension;
        bool sameBytes; // copied unchanged rather than remuxed
    };
    // The upper-case suffixes check that the kind is recognised regardless of case and that the
    // copy's suffix is in lower case. AVI and Matroska are not kept and have to be rewritten.
    const QList<Case> cases = {
        {clip("Clip.MOV"), "mov", true},       {clip("clip.M4V"), "m4v", true},
        {clip("clip.mp4"), "mp4", true},       {container("clip.avi"), "mp4", false},
        {container("clip.mkv"), "mp4", false},
    };
    for (const Case& c : cases) {
        // The log holds earlier rounds as well; this mark limits the later check to the messages
        // of this import.
        const qsizetype log = TestLogLines::read().size();
        const auto copy = wait(importer->importForStudio(c.source));
        ASSERT_TRUE(copy.has_value()) << c.source.toStdString();
        EXPECT_EQ(QFileInfo(*copy).suffix(), c.extension);
        EXPECT_EQ(QFileInfo(*copy).dir(), QDir(folder));
        // Works in both directions: a kept kind must be byte for byte the same, and a remuxed one
        // must differ.
        EXPECT_EQ(hash(*copy) == hash(c.source), c.sameBytes) << c.source.toStdString();
        if (!c.sameBytes)
            EXPECT_EQ(brandOf(*copy), "isom");
        // The newest item comes first, so this is the one just imported.
        const HistoryItem& item = store->items().first();
        EXPECT_EQ(item.fileName, QFileInfo(*copy).fileName());
        EXPECT_EQ(item.kind, CaptureKind::recording);
        EXPECT_EQ(QSize(int(item.pixelWidth), int(item.pixelHeight)), QSize(64, 36));
        EXPECT_NEAR(item.duration.value_or(0), 1.0, 0.1);
        EXPECT_EQ(item.sourceFileName, std::nullopt);
        EXPECT_EQ(TestLogLines::hudTitles(log), (QStringList{"Importing…", "Imported"}));
    }
    EXPECT_TRUE(cards.isEmpty()) << "the Studio opens instead of a card";
    // One file per case also shows that equal base names do not overwrite each other.
    EXPECT_EQ(copies().size(), cases.size()) << "no temporary file is left";
}

TEST_F(MediaImportTest, UnplayableOrMissingSourcesLeaveNoCopyAndNoItem) {
    // A valid container without a picture track, unlike the text file below, which is no media at
    // all. Both must give the same message.
    const QString audio = sources + "/talk.mp4";
    writeAudioOnly(audio);
    const QString text = sources + "/notes.mov";
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a movie");
    }
    struct Case {
        QString source;
        QString title;
    };
    const QList<Case> cases = {
        {audio, "Not a playable video"},
        {text, "Not a playable video"},
        {sources + "/gone.mp4", "Could not import"},
    };
    for (const Case& c : cases) {
        qsizetype log = TestLogLines::read().size();
        EXPECT_EQ(wait(importer->importForStudio(c.source)), std::nullopt);
        EXPECT_EQ(TestLogLines::hudTitles(log), (QStringList{"Importing…", c.title}));
        // A new mark, since the same source is imported again by the other road. That road shows
        // no "Importing…" first, only the failure.
        log = TestLogLines::read().size();
        const auto failure = wait(importer->importMedia(c.source));
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message, c.title);
        EXPECT_EQ(TestLogLines::hudTitles(log), QStringList{c.title});
    }
    EXPECT_TRUE(store->items().isEmpty());
    EXPECT_TRUE(cards.isEmpty());
    EXPECT_EQ(copies(), QStringList());
}

// A FIFO under a video's name (as when a file is swapped for one after a route checked it)
// and a 2 GB sparse file are refused at once and nothing is copied; a movie whose header
// claims 0xFFFFFFFE ticks is stored with the length of its media.
TEST_F(MediaImportTest, FifosAndEmptyGiantsAreRefusedAtOnceAndLyingDurationsAreNotBelieved) {
    {
        QFile sparse(sources + "/giant.mp4");
        // Extending the file writes no data, so its 2 GiB take next to no disk space on file
        // systems with sparse files.
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        ASSERT_TRUE(sparse.resize(2LL * 1024 * 1024 * 1024));
    }
    for (const char* name : {"fifo.mp4", "fifo.mov", "fifo.gif", "giant.mp4"}) {
        const QString fifo = sources + "/" + name;
        // giant.mp4 exists already and is left alone; only the other three names become FIFOs.
        if (!QFile::exists(fifo))
            ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // Both imports are started before waiting, because opening a FIFO for reading blocks until
        // a writer comes, and a single 5 s limit then covers either of them hanging.
        const QFuture<std::optional<ImportFailure>> imported = importer->importMedia(fifo);
        const QFuture<std::optional<QString>> forStudio = importer->importForStudio(fifo);
        const bool answered =
            QTest::qWaitFor([&] { return imported.isFinished() && forStudio.isFinished(); }, 5000);
        // Opening for reading and writing does not block on Linux. It releases a stuck reader, and
        // closing again gives that reader an end of file, so the test can fail instead of hanging.
        if (!answered) // a writer end lets a blocked reader go
            ::close(::open(QFile::encodeName(fifo).constData(), O_RDWR));
        ASSERT_TRUE(answered) << name;
        EXPECT_TRUE(imported.result()) << name;
        EXPECT_EQ(forStudio.result(), std::nullopt) << name;
    }
    EXPECT_TRUE(store->items().isEmpty());
    EXPECT_EQ(copies(), QStringList());

    // 30 frames are expected to last 3.0 s, which is the length the import has to report in place
    // of the header's claim.
    const QString lie = clip("lie.mp4", {.frames = 30});
    claimMovieDuration(lie, 0xFFFFFFFE);
    ASSERT_EQ(wait(importer->importMedia(lie)), std::nullopt);
    ASSERT_EQ(cards.size(), 1);
    EXPECT_NEAR(cards.first().duration, 3.0, 0.2);
    ASSERT_EQ(store->items().size(), 1);
    EXPECT_NEAR(store->items().first().duration.value_or(0), 3.0, 0.2);
}

TEST_F(MediaImportTest, VideosBecomeMP4ItemsWithACardAndNoMessage) {
    const QString mov = container("clip.mov");
    const qsizetype log = TestLogLines::read().size();
    ASSERT_EQ(wait(importer->importMedia(mov)), std::nullopt);
    // Success is silent on this road, because the card already tells the user.
    EXPECT_EQ(TestLogLines::hudTitles(log), QStringList());
    const HistoryItem item = store->items().first();
    EXPECT_EQ(item.kind, CaptureKind::recording);
    EXPECT_TRUE(item.fileName.endsWith(".mp4"));
    const QString copy = folder + "/" + item.fileName;
    // Confirms that the source really is a QuickTime movie; otherwise the next check would not
    // prove a conversion.
    EXPECT_EQ(brandOf(mov).left(2), "qt");
    EXPECT_EQ(brandOf(copy), "isom");
    ASSERT_EQ(cards.size(), 1);
    const ImportedMedia& card = cards.first();
    EXPECT_EQ(card.historyID, item.id);
    EXPECT_EQ(card.file, copy);
    EXPECT_FALSE(card.isGIF);
    EXPECT_NEAR(card.duration, 1.0, 0.05);
    EXPECT_EQ(card.image.image.size(), QSize(64, 36));
    EXPECT_EQ(card.image.scale, 1.0);
}

TEST_F(MediaImportTest, CameraAndEditorFilesKeepTheirPicturesAndSound) {
    // Files as cameras, phones and editors write them, made by the ffmpeg command line from
    // a 2 s test pattern (320 × 240) with a tone.
    const auto make = [&](const QString& name, const QStringList& middle) {
        // Input 0 is the picture and input 1 the tone. The case's own arguments stand between
        // these and the output path, so an "-i" among them adds input 2, and "-map 2:d" can refer
        // to it.
        const QString path = sources + "/" + name;
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", QStringList{"-v", "error", "-y", "-f", "lavfi", "-i",
                                           "testsrc=size=320x240:rate=30:d=2", "-f", "lavfi", "-i",
                                           "sine=frequency=440:sample_rate=48000:d=2"} +
                                   middle + QStringList{path});
        ffmpeg.waitForFinished(60000);
        EXPECT_EQ(ffmpeg.exitCode(), 0)
            << name.toStdString() << ffmpeg.readAllStandardError().toStdString();
        return path;
    };
    const QStringList h264{"-c:v", "libx264", "-pix_fmt", "yuv420p"};
    const QString subtitles = sources + "/words.srt";
    {
        QFile f(subtitles);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1\n00:00:00,000 --> 00:00:01,000\nHello\n");
    }
    // The timecode becomes a data track of its own in the movie, and the sound is uncompressed
    // PCM. The file is a case in itself and also supplies the data track for data.mov.
    const QString timecode =
        make("camera.mov", h264 + QStringList{"-c:a", "pcm_s16le", "-timecode", "01:00:00:00"});
    struct Case {
        QString source;
        QString streams; // of the library's copy, as ffprobe names them
    };
    // The copy should always hold one H.264 and one AAC stream: timecode, data and subtitle tracks
    // are dropped, while PCM, Opus and VP8 are converted.
    const QList<Case> cases = {
        {timecode, "h264,aac"},
        {make("data.mov", QStringList{"-i", timecode, "-map", "0:v", "-map", "1:a", "-map", "2:d",
                                      "-c:a", "aac"} +
                              h264),
         "h264,aac"},
        {make("subtitled.mkv", QStringList{"-i", subtitles, "-map", "0", "-map", "1", "-map", "2",
                                           "-c:a", "aac", "-c:s", "srt"} +
                                   h264),
         "h264,aac"},
        {make("clip.webm", {"-c:v", "libvpx", "-b:v", "300k", "-c:a", "libopus"}), "h264,aac"},
        {make("phone.MOV", h264 + QStringList{"-c:a", "aac", "-timecode", "00:00:10:00"}),
         "h264,aac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        const qsizetype log = TestLogLines::read().size();
        ASSERT_EQ(wait(importer->importMedia(c.source)), std::nullopt)
            << TestLogLines::hudTitles(log).join(" | ").toStdString();
        const HistoryItem item = store->items().first();
        const QString copy = folder + "/" + item.fileName;
        // Joined in stream order, so an extra track or a swapped order fails as well as a wrong
        // codec.
        EXPECT_EQ(SegmentFixtures::probe(copy, "stream=codec_name").join(','), c.streams);
        EXPECT_EQ(QSize(int(item.pixelWidth), int(item.pixelHeight)), QSize(320, 240));
        EXPECT_NEAR(item.duration.value_or(0), 2.0, 0.15);
        // The video plays: a picture from its middle decodes.
        const auto picture = MediaReader::open(copy)->frameAt(1.0, {});
        EXPECT_TRUE(picture && !picture->isNull());
        // The Studio's road takes the same file.
        const auto studioCopy = wait(importer->importForStudio(c.source));
        // Asserted before use, because opening an absent path below would end the whole test
        // program, not just this case.
        ASSERT_TRUE(studioCopy.has_value());
        const auto studioPicture = MediaReader::open(*studioCopy)->frameAt(1.0, {});
        EXPECT_TRUE(studioPicture && !studioPicture->isNull());
    }
    // One card per case although each file was imported twice: the Studio's road adds none.
    EXPECT_EQ(cards.size(), cases.size());

    // Sound alone, in a container that could hold video: still no video to play.
    const QString sound = make("voice.mkv", {"-map", "1", "-c:a", "aac"});
    const qsizetype log = TestLogLines::read().size();
    // The failure carries the title and the bare file name, without its folder.
    EXPECT_EQ(wait(importer->importMedia(sound)),
              (ImportFailure{"Not a playable video", "voice.mkv"}));
    EXPECT_EQ(TestLogLines::hudTitles(log), QStringList{"Not a playable video"});
    // Two copies for each of the five cases makes ten; the sound-only file has added nothing.
    EXPECT_EQ(copies().size(), 2 * cases.size());
}

TEST_F(MediaImportTest, AGifLastsAsLongAsItsDelaysAndIsSizedByItsFirstFrame) {
    const QString gif = sources + "/anim.GIF";
    auto writer = GifWriter::create({40, 30});
    const QImage frame = clipFrame(3, {40, 30});
    // The writer works in a fixed order: palette samples first, then begin() with the path, the
    // frames, and finish() to complete the file.
    writer->addPaletteSample(frame);
    writer->begin(gif);
    // GIF delays count hundredths of a second, so 45 frames of 10 last 450 hundredths, the 4.5 s
    // expected below.
    for (int i = 0; i < 45; ++i)
        writer->addFrame(frame, 10);
    writer->finish();

    ASSERT_EQ(wait(importer->importMedia(gif)), std::nullopt);
    const HistoryItem item = store->items().first();
    EXPECT_EQ(item.kind, CaptureKind::gif);
    // The source's suffix is in capitals, but the stored name uses lower case.
    EXPECT_TRUE(item.fileName.endsWith(".gif"));
    EXPECT_NEAR(item.duration.value_or(0), 4.5, 0.001);
    EXPECT_EQ(QSize(int(item.pixelWidth), int(item.pixelHeight)), QSize(40, 30));
    ASSERT_EQ(cards.size(), 1);
    EXPECT_TRUE(cards.first().isGIF);
    EXPECT_EQ(cards.first().image.image.size(), QSize(40, 30));

    // A GIF whose first frame does not decode is no GIF: no item, no copy.
    const QString broken = sources + "/broken.gif";
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A correct signature followed by zeros looks like a GIF from its first bytes, so only an
    // attempt to decode a frame can reject it.
    f.write(QByteArray("GIF89a") + QByteArray(64, '\0'));
    f.close();
    const qsizetype log = TestLogLines::read().size();
    EXPECT_EQ(wait(importer->importMedia(broken)),
              (ImportFailure{"Not a playable video", "broken.gif"}));
    EXPECT_EQ(TestLogLines::hudTitles(log), QStringList{"Not a playable video"});
    // The first GIF's copy is the only file left, so the refused one was removed or never written.
    EXPECT_EQ(copies(), QStringList{item.fileName});
}

} // namespace
