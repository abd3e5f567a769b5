// "Describe for Alt Text": the model's alt text is copied and kept as the summary of the
// library item it was asked for, with the model client, engines and defaults handed in.
#include "core/settings/IntelligencePrefs.h"
#include "history/HistoryFixture.h"
#include "intelligence/FakeModelServer.h"
#include "intelligence/IntelligenceActions.h"
#include "platform/ai/LanguageModel.h"
#include "platform/ocr/BarcodeReader.h"
#include "platform/ocr/TextEngine.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

namespace {

class DescribeTest : public HistoryFixture {
protected:
    const std::unique_ptr<LanguageModel> model = LanguageModel::create();
    const std::unique_ptr<TextEngine> text = TextEngine::create();
    const std::unique_ptr<BarcodeReader> codes = BarcodeReader::create();
    const IntelligenceActions::Tools tools{{*model, *defaults}, *text, *codes};
};

const QString kAltText = "An account settings page listing the owner, card and keys.";

TEST_F(DescribeTest, AltTextIsCopiedAndKeptAsTheSummaryOfTheItemAskedFor) {
    FakeModelServer server;
    ASSERT_TRUE(server.started());
    defaults->setString(IntelligencePrefs::modelServer.key(), server.address());
    open();
    const ScreenImage picture = image(200, 100);
    const HistoryItem described = store->add(picture, CaptureKind::area);
    const HistoryItem other = store->add(picture, CaptureKind::area);
    QGuiApplication::clipboard()->setText("before");

    tools.describe(picture, described.id, store.get());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return store->item(described.id)->summary.has_value(); }, 30000));
    EXPECT_EQ(store->item(described.id)->summary, kAltText);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kAltText);
    EXPECT_FALSE(store->item(other.id)->summary.has_value());

    // Without a library the text is copied and stored nowhere.
    QGuiApplication::clipboard()->setText("before");
    tools.describe(picture, other.id, nullptr);
    ASSERT_TRUE(
        QTest::qWaitFor([] { return QGuiApplication::clipboard()->text() == kAltText; }, 30000));
    EXPECT_FALSE(store->item(other.id)->summary.has_value());
}

} // namespace
