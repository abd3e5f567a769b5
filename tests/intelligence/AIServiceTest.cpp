/*
 * Checks the text and image preparation around AI requests without asking a model: replies are
 * cleaned into titles, screenshot text and pictures are cut to size for prompts, and the
 * translation language follows the locale. Prompts are compared word for word, so changing their
 * wording means changing the tests.
 */
#include "intelligence/AIService.h"
#include "core/settings/IntelligencePrefs.h"
#include "intelligence/Graphemes.h"
#include "intelligence/ImageContext.h"
#include "intelligence/IntelligenceActions.h"
#include "platform/ocr/BarcodeReader.h"
#include "platform/ocr/TextEngine.h"

#include <QLocale>
#include <gtest/gtest.h>

TEST(AIService, SanitizeTitle) {
    // A slash becomes a hyphen and a colon becomes a space, which is why "Error: Build Failed"
    // ends up with two spaces. A reply made only of quotes and dots leaves an empty title.
    const std::vector<std::pair<QString, QString>> cases{
        {"Title: Mail Inbox.", "Mail Inbox"},
        {"Settings / Billing", "Settings - Billing"},
        {"Error: Build Failed", "Error  Build Failed"},
        {"**Mail Inbox**", "Mail Inbox"},
        {"\u201CQuoted Title\u201D", "Quoted Title"},
        {"First Line\nSecond Line", "First Line"},
        {"First Line\u2028Second", "First Line"},
        {"Titlebar Settings", "bar Settings"},
        {"\"...\"", ""},
        {"", ""},
        {QString(75, 'a'), QString(60, 'a')},
        {QString(59, 'a') + " bc", QString(59, 'a')}, // cut at 60, then trailing space trimmed
    };
    for (const auto& [reply, title] : cases)
        EXPECT_EQ(AIService::sanitizeTitle(reply), title) << reply.toStdString();
    // Sixty user-perceived characters, not UTF-16 units.
    const QString accented = QString("e\u0301").repeated(70);
    // Each accented letter is two UTF-16 units, so the 60 that are kept take up 120 units.
    EXPECT_EQ(AIService::sanitizeTitle(accented), QString("e\u0301").repeated(60));
}

TEST(ImageContext, PromptText) {
    ImageContext blank;
    blank.ocrText = "  \n \n";
    // Text of nothing but white space counts as no text.
    EXPECT_EQ(blank.promptText(), "No readable text was found.\n");

    ImageContext invoice;
    invoice.ocrText = "  Invoice 42\n";
    invoice.labels = {"document", "text"};
    EXPECT_EQ(invoice.promptText(), "Text visible in the screenshot:\n\"\"\"\nInvoice 42\n\"\"\"\n"
                                    "Detected content: document, text\n");

    ImageContext longText;
    longText.ocrText = QString(3000, 'x');
    // The text is cut at 2500 characters without any mark, and with no labels the line about
    // detected content is left out.
    EXPECT_EQ(longText.promptText(),
              "Text visible in the screenshot:\n\"\"\"\n" + QString(2500, 'x') + "\n\"\"\"\n");
}

TEST(ImageContext, Downscaling) {
    const auto scaled = [](int w, int h) {
        return ImageContext::downscaled(QImage(w, h, QImage::Format_ARGB32_Premultiplied), 1280)
            .size();
    };
    // The longer side is brought down to 1280 and the other follows: 1000 * 1280 / 4000 = 320.
    EXPECT_EQ(scaled(4000, 1000), QSize(1280, 320));
    // Already at the limit, so it keeps its size.
    EXPECT_EQ(scaled(1280, 700), QSize(1280, 700));
    EXPECT_EQ(scaled(3000, 2), QSize(3000, 2)); // the short side would become 0
    // The height is the longer side here; 1000 * 1280 / 3001 is about 426.5 and is rounded down.
    EXPECT_EQ(scaled(1000, 3001), QSize(426, 1280));
}

TEST(ImageContext, GivenTextIsUsedAsItIs) {
    QImage picture(2000, 100, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    // The engines are not asked when a text is given.
    const std::unique_ptr<TextEngine> text = TextEngine::create();
    const std::unique_ptr<BarcodeReader> codes = BarcodeReader::create();
    // Even an empty string counts as a given text. The result comes as a future, so the test waits
    // before reading it.
    auto made = ImageContext::make(picture, QString(), *text, *codes);
    made.waitForFinished();
    EXPECT_EQ(made.result().ocrText, "");
    // 100 * 1280 / 2000 = 64.
    EXPECT_EQ(made.result().image.size(), QSize(1280, 64));
    EXPECT_TRUE(made.result().labels.isEmpty());
}

TEST(IntelligenceActions, Requests) {
    EXPECT_EQ(IntelligenceActions::translationInstructions("Spanish"),
              "You are a translator. Translate the user's text into Spanish. Keep line breaks "
              "and formatting. Reply with only the translation.");
    EXPECT_EQ(IntelligenceActions::translationPrompt(QString(5000, 'y')), QString(3500, 'y'));
    EXPECT_EQ(IntelligenceActions::languageName("de"), "German");
    EXPECT_EQ(IntelligenceActions::languageName("es"), "Spanish");
    // A code without a known language name is returned unchanged.
    EXPECT_EQ(IntelligenceActions::languageName("qqx"), "qqx");
    ImageContext context;
    context.ocrText = "Hello";
    EXPECT_TRUE(IntelligenceActions::altTextPrompt(context).endsWith("\"\"\"\n\nAlt text:"));
}

TEST(IntelligencePrefs, TranslateTargetFollowsTheLocale) {
    EXPECT_EQ(IntelligencePrefs::localeLanguageCode(QLocale("de_DE")), "de");
    // Filipino has no two-letter code, so the three-letter one is kept.
    EXPECT_EQ(IntelligencePrefs::localeLanguageCode(QLocale("fil_PH")), "fil");
    // The C locale names no real language and falls back to English.
    EXPECT_EQ(IntelligencePrefs::localeLanguageCode(QLocale::c()), "en");
}

TEST(Graphemes, Prefix) {
    EXPECT_EQ(Graphemes::prefix("abc", 2), "ab");
    EXPECT_EQ(Graphemes::prefix("abc", 5), "abc");
    // The character takes four bytes in UTF-8 and two units in UTF-16, so counting units would cut
    // it in half.
    EXPECT_EQ(Graphemes::prefix(QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80x"), 1),
              QString::fromUtf8("\xF0\x9F\x98\x80"));
}
