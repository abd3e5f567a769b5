/*
 * Follows a request to the local model from the address in the settings to the reply. The plain
 * tests cover the steps that need no network: parsing the address, accepting loopback targets,
 * building request bodies and reading replies. The fixture tests send requests through
 * AIService::Model, first with no usable server and then against FakeModelServer, whose log shows
 * what was really sent. Status texts are read after a check or a request has settled, since these
 * are what update them.
 */
#include "core/Defaults.h"
#include "core/settings/IntelligencePrefs.h"
#include "intelligence/AIError.h"
#include "intelligence/AIService.h"
#include "intelligence/FakeModelServer.h"
#include "intelligence/IntelligenceActions.h"
#include "platform/ai/ChatCompletion.h"
#include "platform/ai/LanguageModel.h"
#include "platform/ai/ModelServerAddress.h"
#include "platform/ocr/BarcodeReader.h"
#include "platform/ocr/TextEngine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Waits (with the event loop running) until the future is done.
template <typename T> void settle(const QFuture<T>& future) {
    QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 15000);
}

// Turns a failure into text that names the exception type, so one comparison checks both type and
// message. Success gives an empty string, and other exception types pass through.
QString failureOf(QFuture<QString> future) {
    settle(future);
    try {
        future.result();
    } catch (const AIError& e) {
        return "AIError: " + e.message();
    } catch (const UserError& e) {
        return "UserError: " + e.message();
    }
    return {};
}

// Each test asks through a model client and defaults of its own.
class ModelServer : public ::testing::Test {
protected:
    // Only writes the setting. Nothing is contacted until a check or a request is made.
    void useServer(const QString& address) {
        defaults->setString(IntelligencePrefs::modelServer.key(), address);
    }
    // Gives a new Model each time. What a check found out must therefore outlive that object, as
    // tests check through one and read the status through another.
    AIService::Model model() { return AIService::Model{*client, *defaults}; }

    const std::unique_ptr<Defaults> defaults = Defaults::inMemory();
    const std::unique_ptr<LanguageModel> client = LanguageModel::create();
};

} // namespace

TEST(ModelServerAddress, OnlyHttpAddressesWithAHostParse) {
    EXPECT_EQ(ModelServerAddress::parse("http://127.0.0.1:8080"), QUrl("http://127.0.0.1:8080"));
    // Surrounding spaces, the last slash and a closing /v1 go away, as route() adds v1 itself and
    // would otherwise double it.
    EXPECT_EQ(ModelServerAddress::parse(" http://localhost:11434/v1/ "),
              QUrl("http://localhost:11434"));
    // Other paths are kept as the base, and an IPv6 host keeps its brackets.
    EXPECT_EQ(ModelServerAddress::parse("http://[::1]:8080/api"), QUrl("http://[::1]:8080/api"));
    // Refused in turn: nothing at all, no scheme, three schemes other than http, a user name with
    // password, and a query.
    for (const char* bad : {"", "127.0.0.1:8080", "https://127.0.0.1", "ftp://127.0.0.1",
                            "file:///tmp/x", "http://user:pw@127.0.0.1", "http://127.0.0.1/?a=1"})
        EXPECT_EQ(ModelServerAddress::parse(bad), std::nullopt) << bad;
}

TEST(ModelServerAddress, EveryResolvedAddressMustBeLoopback) {
    using A = QHostAddress;
    EXPECT_EQ(ModelServerAddress::loopbackTarget({A("127.0.0.1")}), A("127.0.0.1"));
    EXPECT_EQ(ModelServerAddress::loopbackTarget({A("127.8.9.10")}), A("127.8.9.10"));
    // IPv4 is preferred even when the IPv6 address comes first in the list.
    EXPECT_EQ(ModelServerAddress::loopbackTarget({A("::1"), A("127.0.0.1")}), A("127.0.0.1"));
    EXPECT_EQ(ModelServerAddress::loopbackTarget({A("::1")}), A("::1"));
    EXPECT_EQ(ModelServerAddress::loopbackTarget({}), std::nullopt);
    // Each address is paired with a good one: a single outside address among a name's results is
    // enough to refuse the name.
    for (const char* outside : {"10.0.0.1", "192.168.1.2", "0.0.0.0", "8.8.8.8", "::", "fe80::1"})
        EXPECT_EQ(ModelServerAddress::loopbackTarget({A("127.0.0.1"), A(outside)}), std::nullopt)
            << outside;
    // The connection goes to the checked address, whatever name the settings gave.
    const QUrl endpoint =
        ModelServerAddress::endpoint(QUrl("http://localhost:9000/base"), A("127.0.0.1"));
    // The host is replaced while port and base path stay, and the route follows the base: /base,
    // then /v1/models.
    EXPECT_EQ(ModelServerAddress::route(endpoint, "models"),
              QUrl("http://127.0.0.1:9000/base/v1/models"));
}

TEST(ChatCompletion, RequestAndReplyBodies) {
    const QJsonObject text =
        QJsonDocument::fromJson(ChatCompletion::requestBody("m", "Be brief.", "Hi")).object();
    EXPECT_EQ(text["model"].toString(), "m");
    // The default of true makes a missing field fail the check, so "stream" must be present and
    // false.
    EXPECT_EQ(text["stream"].toBool(true), false);
    const QJsonArray messages = text["messages"].toArray();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0]["role"].toString(), "system");
    EXPECT_EQ(messages[0]["content"].toString(), "Be brief.");
    EXPECT_EQ(messages[1]["content"].toString(), "Hi");

    const QJsonObject withImage =
        QJsonDocument::fromJson(ChatCompletion::requestBody("m", "I", "P", QByteArray("png")))
            .object();
    // With a picture the content is no longer a string but an array, picture first and prompt
    // second.
    const QJsonArray parts = withImage["messages"].toArray().at(1)["content"].toArray();
    ASSERT_EQ(parts.size(), 2);
    // The three bytes "png" in Base64 are cG5n.
    EXPECT_EQ(parts[0]["image_url"]["url"].toString(), "data:image/png;base64,cG5n");
    EXPECT_EQ(parts[1]["text"].toString(), "P");

    EXPECT_EQ(ChatCompletion::replyText(R"({"choices":[{"message":{"content":"ok"}}]})"), "ok");
    // An empty choice list, a body that isn't JSON and a server's error report all throw, so none
    // of them can pass for an empty answer.
    for (const char* bad : {R"({"choices":[]})", "not json", R"({"error":{"message":"boom"}})"})
        EXPECT_THROW(ChatCompletion::replyText(bad), UserError) << bad;

    // The first model listed is taken, and without any hint it counts as text-only.
    const auto plain = ChatCompletion::firstModel(R"({"data":[{"id":"a"},{"id":"b"}]})");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->id, "a");
    EXPECT_FALSE(plain->seesImages);
    // Image support is recognised from either of two fields: "vision" among the capabilities or
    // "image" among the input modalities.
    EXPECT_TRUE(ChatCompletion::firstModel(R"({"data":[{"id":"v","capabilities":["vision"]}]})")
                    ->seesImages);
    EXPECT_TRUE(
        ChatCompletion::firstModel(R"({"data":[{"id":"v","input_modalities":["text","image"]}]})")
            ->seesImages);
    EXPECT_EQ(ChatCompletion::firstModel(R"({"data":[]})"), std::nullopt);
}

TEST_F(ModelServer, WithoutAServerEveryRequestIsUnavailable) {
    EXPECT_EQ(model().statusText(), "No on-device model is set up");
    EXPECT_FALSE(model().isAvailable());
    EXPECT_EQ(failureOf(model().respond("I", "P")), "AIError: No on-device model is set up");
    const auto title = model().title(ImageContext{});
    settle(title);
    // A title is optional, so here the failure becomes nullopt, where respond() throws.
    EXPECT_EQ(title.result(), std::nullopt);
}

TEST_F(ModelServer, AddressesOutsideThisComputerAreRefused) {
    for (const char* outside :
         {"http://192.0.2.1:8080", "http://10.1.2.3", "https://127.0.0.1:1"}) {
        // The last address is on this computer but uses https, and is refused with the same
        // message as the outside ones.
        useServer(outside);
        const auto status = client->currentStatus(outside);
        settle(status);
        EXPECT_EQ(status.result().state, ModelStatus::State::refused) << outside;
        EXPECT_EQ(failureOf(model().respond("I", "P")),
                  "AIError: The model server must run on this computer")
            << outside;
    }
}

TEST_F(ModelServer, NoAnswerIsUnavailableRightNow) {
    // A loopback port nobody listens on: take a free one and let it go.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    // The port is read before closing, because a closed QTcpServer reports port 0.
    const QString address = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    useServer(address);
    EXPECT_EQ(failureOf(model().respond("I", "P")), "AIError: Unavailable right now");
    // The failed request has updated the status as well; no separate check was made.
    EXPECT_EQ(model().statusText(), "Unavailable right now");
}

TEST_F(ModelServer, ALocalServerAnswersTitlesAndQuestions) {
    FakeModelServer server;
    ASSERT_TRUE(server.started());
    useServer(server.address());
    const auto available = model().checkAvailability();
    settle(available);
    EXPECT_TRUE(available.result());
    EXPECT_EQ(model().statusText(), "Ready. Reads the recognized text.");

    ImageContext context;
    context.ocrText = "Plan: Team (12 seats)";
    // The picture is there so the test can show that it is left out for a text-only model.
    context.image = QImage(40, 20, QImage::Format_ARGB32_Premultiplied);
    context.image.fill(Qt::white);
    const auto title = model().title(context);
    settle(title);
    EXPECT_EQ(title.result(), std::optional<QString>("Nimbus Cloud Account Settings"));
    const auto answer = model().ask("How many seats?", context);
    settle(answer);
    EXPECT_EQ(answer.result(), "The plan has 12 seats."); // trimmed

    // A text-only model never receives the picture; the prompt is the screenshot block.
    const QList<QByteArray> requests = server.log().trimmed().split('\n');
    // The title and the question make two entries; the availability check before them isn't
    // logged.
    ASSERT_EQ(requests.size(), 2);
    const QJsonObject ask = QJsonDocument::fromJson(requests[1]).object();
    EXPECT_EQ(ask["messages"][0]["content"].toString(), AIService::askInstructions());
    // Content that reads as a string also shows there is no picture part, since toString() on an
    // array gives an empty string.
    EXPECT_EQ(ask["messages"][1]["content"].toString(),
              "Text visible in the screenshot:\n\"\"\"\nPlan: Team (12 seats)\n\"\"\"\n\n"
              "Question: How many seats?");
}

TEST_F(ModelServer, AModelThatSeesImagesGetsThePicture) {
    FakeModelServer server({"--vision"});
    ASSERT_TRUE(server.started());
    useServer(server.address());
    const auto available = model().checkAvailability();
    settle(available);
    EXPECT_EQ(model().statusText(), "Ready. Reads both the pixels and the text.");
    QImage picture(8, 8, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    // The picture is passed directly here, without an ImageContext, so it alone decides whether
    // the content becomes an array.
    const auto reply = model().respond("You answer questions", "What colour?", picture);
    settle(reply);
    const QJsonObject sent = QJsonDocument::fromJson(server.log().trimmed()).object();
    const QJsonArray parts = sent["messages"][1]["content"].toArray();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_TRUE(parts[0]["image_url"]["url"].toString().startsWith("data:image/png;base64,"));
}

TEST_F(ModelServer, SmartRenameNamesTheSavedFileAfterTheTitle) {
    FakeModelServer server;
    ASSERT_TRUE(server.started());
    useServer(server.address());
    defaults->setBool("aiSmartFileNames", true);
    QTemporaryDir dir;
    const QDir folder(dir.path());
    // Takes the name the canned title leads to, which forces the rename to pick another one.
    QFile taken(folder.filePath("Nimbus Cloud Account Settings.png"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    const QString saved = folder.filePath("Screenshot.png");
    QFile file(saved);
    // An empty file will do, because the picture is handed to smartRename() separately.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QImage picture(200, 80, QImage::Format_ARGB32_Premultiplied);
    // The blank picture plays no part in the name: the title is the server's canned one.
    picture.fill(Qt::white);
    const std::unique_ptr<TextEngine> text = TextEngine::create();
    const std::unique_ptr<BarcodeReader> codes = BarcodeReader::create();
    const IntelligenceActions::Tools tools{model(), *text, *codes};
    const auto renamed = tools.smartRename(saved, ScreenImage{picture, 1});
    settle(renamed);
    // The result is the full new path, numbered because the plain name is taken.
    EXPECT_EQ(renamed.result(), folder.filePath("Nimbus Cloud Account Settings (2).png"));
    // The file was moved, not copied.
    EXPECT_FALSE(QFile::exists(saved));
}
