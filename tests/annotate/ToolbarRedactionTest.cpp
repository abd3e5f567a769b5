// The toolbar's redaction control on a real editor: a painted e-mail address is found and
// covered by one pixelate mark, the kinds are the editor's own, and no kinds is no run.
#include "EditorFixture.h"

#include "annotate/window/AnnotateToolbar.h"
#include "annotate/window/AnnotateToolbarRedaction.h"
#include "support/RecognitionFixtures.h"

#include <QMenu>

namespace {

class ToolbarRedactionTest : public EditorFixture {};

TEST_F(ToolbarRedactionTest, RedactsOneEmailAddressAsOneUndoStep) {
    QImage image = RecognitionFixtures::canvas({900, 200});
    RecognitionFixtures::drawText(image, {"Write to jane.doe@example.com today"}, {30, 70}, 36);
    AnnotateWindowController* c = AnnotateWindowController::open(editor(), ScreenImage{image, 1});
    AnnotateToolbarRedaction* redact = c->window().toolbar().redaction();
    ASSERT_EQ(redact->text(), "Redact");

    QSignalSpy finished(redact, &AnnotateToolbarRedaction::runFinished);
    redact->click();
    EXPECT_EQ(redact->text(), "Redacting");
    redact->click(); // a second click during the run starts nothing
    ASSERT_TRUE(finished.wait(60000));
    QTest::qWait(50);
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.first().first().toInt(), 1);
    EXPECT_EQ(redact->text(), "Redact");

    ASSERT_EQ(c->doc().annotations().size(), 1);
    const Annotation& mark = c->doc().annotations().first();
    EXPECT_EQ(mark.tool, AnnotationTool::pixelate);
    // The mark covers the address's line of text.
    const QRectF box = QRectF(mark.start, mark.end).normalized();
    EXPECT_TRUE(box.contains(QPointF(box.center().x(), 90)));
    EXPECT_EQ(hudTitles().last(), "Redacted 1 email");

    c->doc().undo();
    EXPECT_TRUE(c->doc().annotations().isEmpty());
}

TEST_F(ToolbarRedactionTest, KindsAreTheEditorsOwnUntilMadeTheDefault) {
    // The starting kinds are read from the editor's defaults; a tick changes only the
    // editor's kinds, "Use as Default" writes them into its defaults.
    defaults().setStringList("redactKinds", {"email", "phone"});
    AnnotateWindowController* c =
        AnnotateWindowController::open(editor(), ScreenImage{whiteImage(80, 60), 1});
    AnnotateToolbarRedaction* redact = c->window().toolbar().redaction();
    using Kind = SensitiveDetector::Kind;
    EXPECT_EQ(redact->kinds(), QSet<Kind>({Kind::email, Kind::phone}));

    QStringList labels;
    for (QAction* a : redact->menu()->actions())
        if (a->isCheckable())
            labels << a->text() + (a->isChecked() ? " on" : "");
    EXPECT_EQ(labels, QStringList({"Email addresses on", "Phone numbers on", "Card numbers",
                                   "API keys, tokens, passwords", "IP addresses", "Faces"}));

    redact->menu()->actions()[2]->trigger(); // Card numbers on
    EXPECT_TRUE(redact->kinds().contains(Kind::card));
    EXPECT_EQ(defaults().stringList("redactKinds"), QStringList({"email", "phone"}))
        << "a tick in one editor changes no setting";

    redact->useAsDefault();
    EXPECT_EQ(defaults().stringList("redactKinds"), QStringList({"email", "phone", "card"}));
}

TEST_F(ToolbarRedactionTest, NoKindsChosenSaysSoInsteadOfNothingFound) {
    AnnotateWindowController* c =
        AnnotateWindowController::open(editor(), ScreenImage{whiteImage(80, 60), 1});
    AnnotateToolbarRedaction* redact = c->window().toolbar().redaction();
    for (SensitiveDetector::Kind kind : SensitiveDetector::allKinds())
        redact->setKindChosen(kind, false);
    bool detected = false;
    redact->setDetector([&detected](const QImage&, const QSet<SensitiveDetector::Kind>&) {
        detected = true;
        return QtFuture::makeReadyFuture(QList<SensitiveDetector::Finding>());
    });
    QSignalSpy finished(redact, &AnnotateToolbarRedaction::runFinished);
    redact->click();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_FALSE(detected);
    EXPECT_EQ(hudTitles().last(), "No kinds selected");
    EXPECT_FALSE(c->doc().hasChanges());
    EXPECT_FALSE(c->doc().canUndo());
}

} // namespace
