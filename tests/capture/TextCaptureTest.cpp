// Recognise and copy: what reaches the clipboard, the message and the command-line answer,
// and how a recognition failure is told.
#include "capture/flow/TextCapture.h"
#include "CaptureFlowFixture.h"

namespace {

class TextCaptureTest : public CaptureFlowFixture {};

// TextCapture::outcome() turns a recognition result into what is copied and what is said, so this
// table needs no capture, clipboard or bridge.
TEST_F(TextCaptureTest, OutcomeOfEachKindOfResult) {
    // 202 characters in all: two lines of 55, two line breaks and 90 letters. The detail turns the
    // first break into a space and stops at 80, so it holds the first line, that space and 24
    // characters of the second line; the last line never shows.
    const QString longText = QString("abcdefghij ").repeated(5) + "\n" +
                             QString("klmnopqrst ").repeated(5) + "\n" + QString("u").repeated(90);
    // An empty copied means the clipboard is left alone, which differs from copying an empty
    // string. Titles count what a reader sees as one character: in the accent and emoji row, an e
    // with a combining accent, t, é, a space and a thumb with a skin tone make 5, although the
    // string holds 9 UTF-16 units.
    const struct {
        const char* name;
        RecognitionResult result;
        std::optional<QString> copied;
        QString title, detail, symbol;
    } cases[] = {
        {"text",
         {"HELLO 123", {}},
         "HELLO 123",
         "Copied 9 characters",
         "HELLO 123",
         "text.viewfinder"},
        {"a code wins over text",
         {"Price list", {"https://example.org/a", "second"}},
         "https://example.org/a",
         "Copied QR / barcode",
         "https://example.org/a",
         "qrcode"},
        {"one character keeps the plural",
         {"x", {}},
         "x",
         "Copied 1 characters",
         "x",
         "text.viewfinder"},
        {"several lines: all copied, detail on one line, 80 characters",
         {longText, {}},
         longText,
         QString("Copied %1 characters").arg(longText.size()),
         (QString("abcdefghij ").repeated(5) + " " + QString("klmnopqrst ").repeated(5)).left(80),
         "text.viewfinder"},
        {"user-perceived characters",
         {QString::fromUtf8("e\xcc\x81t\xc3\xa9 \xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd"), {}},
         QString::fromUtf8("e\xcc\x81t\xc3\xa9 \xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd"),
         "Copied 5 characters",
         QString::fromUtf8("e\xcc\x81t\xc3\xa9 \xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd"),
         "text.viewfinder"},
        {"nothing", {}, std::nullopt, "No text found", "", "exclamationmark.triangle.fill"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TextCapture::Outcome said = TextCapture::outcome(c.result);
        EXPECT_EQ(said.copied, c.copied);
        EXPECT_EQ(said.title, c.title);
        EXPECT_EQ(said.detail, c.detail);
        EXPECT_EQ(said.symbol, c.symbol);
        // The message stays for 1.6 seconds after a copy and for 2.5 when nothing was found.
        EXPECT_DOUBLE_EQ(said.seconds, c.copied ? 1.6 : 2.5);
    }
    // One character is asked for and two code units come back, because the combining accent
    // belongs to the e.
    EXPECT_EQ(TextCapture::firstCharacters(QString::fromUtf8("e\xcc\x81xyz"), 1),
              QString::fromUtf8("e\xcc\x81"))
        << "never cuts inside a character";
}

TEST_F(TextCaptureTest, CopiesAnswersAndStoresTextOnTheGivenItem) {
    recognition = {"HELLO 123", {}};
    const QUuid item = QUuid::createUuid();
    // The token ties the answer to this request name, which waitForAnswer() then looks for.
    const CLIBridge::Token token = bridge->begin(QString("text-request"), std::nullopt);
    coordinator->recognizeAndCopy(sampleCapture(), item, token);
    const auto reply = waitForAnswer("text-request");
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, QJsonObject({{"status", "ok"}, {"text", "HELLO 123"}}));
    EXPECT_EQ(copiedTexts, QStringList({"HELLO 123"}));
    EXPECT_EQ(titles(), QStringList({"Copied 9 characters"}));
    // The text is stored once, on the item passed in, besides going to the clipboard.
    ASSERT_EQ(ocrTexts.size(), 1);
    EXPECT_EQ(ocrTexts[0].first, item);
    EXPECT_TRUE(library.isEmpty()) << "text capture adds no library item";

    // Nothing found: the clipboard is left alone, and a waiting caller still hears "ok".
    recognition = {};
    // These lists grow with each capture, so they are emptied to show what the second one adds.
    copiedTexts.clear();
    ocrTexts.clear();
    // The first request has been answered, so the second capture gets a token and a name of its
    // own.
    const CLIBridge::Token second = bridge->begin(QString("text-request-2"), std::nullopt);
    coordinator->recognizeAndCopy(sampleCapture(), item, second);
    const auto empty = waitForAnswer("text-request-2");
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, QJsonObject({{"status", "ok"}, {"text", ""}}));
    EXPECT_TRUE(copiedTexts.isEmpty());
    EXPECT_TRUE(ocrTexts.isEmpty()) << "empty text is not stored";
}

// A failing engine is a recognition failure, told as such: no "Capture failed", no access
// prompt (even without access), and the waiting caller gets the reason.
TEST_F(TextCaptureTest, RecognitionFailureIsToldAsSuch) {
    recognitionError = QStringLiteral("The text engine could not start.");
    // With access off as well, a failure mistaken for a missing permission would raise the prompt
    // count checked below.
    access = false;
    const CLIBridge::Token token = bridge->begin(QString("text-failure"), std::nullopt);
    // No item is given this time: recognition can run without one to store its text on.
    coordinator->recognizeAndCopy(sampleCapture(), std::nullopt, token);
    const auto reply = waitForAnswer("text-failure");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->value("status").toString(), "error");
    EXPECT_EQ(reply->value("message").toString(), "The text engine could not start.");
    // Exactly one message, so no general capture failure is announced beside the recognition
    // failure.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].title, "Text recognition failed");
    EXPECT_EQ(messages[0].detail, "The text engine could not start.");
    EXPECT_EQ(prompts, 0);
    EXPECT_TRUE(copiedTexts.isEmpty());
}

} // namespace
