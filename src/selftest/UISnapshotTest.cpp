/*
 * Draws a fixed list of the program's views into PNG files, one per view, when the command line
 * names a folder for them. Each entry of table() builds its view on demand with sample data;
 * render() puts it in a Presentation frame and draws that into an image at two pixels per point.
 * The dark appearance is applied before the first view is built. A picture that fails is reported
 * and counted while the loop goes on, and one failure is enough for exit code 1.
 */
#include "selftest/UISnapshotTest.h"

#include "capture/selection/AllInOneBarSnapshot.h"
#include "capture/selection/CountdownView.h"
#include "core/Defaults.h"
#include "core/FailureMessage.h"
#include "design/Appearance.h"
#include "design/HUDView.h"
#include "quickaccess/CardActions.h"
#include "quickaccess/CardModel.h"
#include "quickaccess/QuickAccessCardView.h"
#include "quickaccess/QuickAccessLayout.h"
#include "recording/session/RecordingSetupModel.h"
#include "recording/session/RecordingSetupView.h"
#include "selftest/CommandLineMode.h"
#include "studio/window/StudioSnapshot.h"

#include <QDir>
#include <QLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace UISnapshotTest {

namespace {

constexpr int kPadding = 28;
constexpr qreal kScale = 2;
const QSize kCardSize(248, 155);

// The frame round every view: the view at its ideal size, padded, on the gradient.
class Presentation : public QWidget {
public:
    // Makes the view a child, measures it and then fixes both sizes, so the layout has no room to
    // stretch or squeeze it. A view of 300 × 100 points gives a frame of 356 × 156: 28 points on
    // every side.
    explicit Presentation(QWidget& view) {
        setAttribute(Qt::WA_DontShowOnScreen);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
        view.setParent(this);
        const QSize size = idealSize(view);
        view.setFixedSize(size);
        layout->addWidget(&view);
        setFixedSize(size.grownBy(QMargins(kPadding, kPadding, kPadding, kPadding)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient gradient(QPointF(0, 0), QPointF(width(), height()));
        gradient.setColorAt(0, QColor(45, 59, 106));
        gradient.setColorAt(0.5, QColor(90, 62, 140));
        gradient.setColorAt(1, QColor(26, 32, 51));
        p.fillRect(rect(), gradient);
    }

private:
    // Its size hint (the size it was given when it has none) within its minimum and maximum
    // sizes; a view whose height follows its width is as high as that width needs.
    static QSize idealSize(QWidget& view) {
        // Polishing comes first because the size hint can depend on the style and font.
        view.ensurePolished();
        QSize size = view.sizeHint();
        if (!size.isValid())
            size = view.size();
        // A fixed width or height holds.
        size = size.expandedTo(view.minimumSize()).boundedTo(view.maximumSize());
        // Equal limits mean a fixed height, which a height worked out from the width must not
        // replace.
        if (view.minimumHeight() == view.maximumHeight())
            return size;
        if (view.hasHeightForWidth())
            size.setHeight(view.heightForWidth(size.width()));
        else if (QLayout* layout = view.layout(); layout && layout->hasHeightForWidth())
            size.setHeight(layout->totalHeightForWidth(size.width()));
        return size;
    }
};

CardActions idleCardActions() {
    CardActions a;
    const auto nothing = [] {};
    a.copy = a.save = a.saveAs = a.annotate = a.pin = a.ocr = a.studio = a.redact = a.close =
        nothing;
    a.hover = [](bool) {};
    a.drag = [] { return new QMimeData; };
    a.swipe = [](int) {};
    return a;
}

// A card view that owns its model.
std::unique_ptr<QWidget> card(std::optional<QString> badge, bool isMedia, bool hovering) {
    // The badge doubles as the info text: a card with the badge 0:12 carries it in both places, a
    // card without one gets a picture size.
    const QString info = badge ? *badge : QStringLiteral("1280 \u00D7 720");
    auto* model = new CardModel(ScreenImage{sampleImage(), kScale}, badge, isMedia, info);
    // No pointer is over the card, so the hover look is switched on in the model, before the view
    // is built from it.
    if (hovering)
        model->setHovering(true);
    auto view = std::make_unique<QuickAccessCardView>(model, kCardSize, idleCardActions());
    // The view needs the model to be built, so the model can become its child only now; from here
    // on, deleting the view deletes the model too.
    model->setParent(view.get());
    // As large as the panel that shows it.
    view->resize(QuickAccessLayout::panelSize(kCardSize));
    return view;
}

} // namespace

QImage sampleImage() {
    const QSize points(1280, 720);
    QImage image(points * kScale, QImage::Format_ARGB32_Premultiplied);
    // With the ratio set before the painter starts, the coordinates below are points: 1280 × 720
    // of them on 2560 × 1440 pixels.
    image.setDevicePixelRatio(kScale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(QPointF(0, 0), points), QColor::fromRgbF(0.96f, 0.96f, 0.96f));
    p.fillRect(QRectF(0, 0, points.width(), 110), QColor::fromRgbF(0.18f, 0.5f, 0.91f));
    const QColor bar = QColor::fromRgbF(0.85f, 0.85f, 0.85f);
    // The bars start at x 80 and the widest ends at 840, clear of the circle that starts at 920.
    const int widths[] = {760, 670, 580, 490, 400};
    for (int i = 0; i < 5; ++i)
        p.fillRect(QRectF(80, 180 + 90 * i, widths[i], 36), bar);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(1.0f, 0.8f, 0.1f));
    p.drawEllipse(QRectF(920, 220, 240, 240));
    return image;
}

// Each entry holds a recipe rather than a view, so nothing is built until its turn comes. The name
// becomes the file name, so two entries sharing one would overwrite each other's picture.
QList<Entry> table() {
    return {
        {QStringLiteral("allinone-bar"), [] { return AllInOneBarSnapshot::view(); }},
        {QStringLiteral("recording-bar"),
         []() -> std::unique_ptr<QWidget> {
             // Settings of its own, so that the sample does not follow the user's choices;
             // they go after the model, which reads them.
             std::unique_ptr<Defaults> settings = Defaults::inMemory();
             auto* model = new RecordingSetupModel(false, QSizeF(1280, 720), *settings);
             auto view = std::make_unique<RecordingSetupView>(model);
             model->setParent(view.get());
             // Qt deletes children in the order they were added, so the model goes before the
             // settings it refers to.
             settings.release()->setParent(view.get());
             return view;
         }},
        {QStringLiteral("countdown"), [] { return std::make_unique<CountdownView>(3, true); }},
        {QStringLiteral("hud"),
         [] {
             return std::make_unique<HUDView>(QStringLiteral("Copied to clipboard"),
                                              QStringLiteral("1280 \u00D7 720"),
                                              QStringLiteral("checkmark"), true);
         }},
        {QStringLiteral("quickaccess-card"), [] { return card(std::nullopt, false, false); }},
        {QStringLiteral("quickaccess-card-hover"), [] { return card(std::nullopt, false, true); }},
        {QStringLiteral("quickaccess-card-media"),
         [] { return card(QStringLiteral("0:12"), true, false); }},
        {QStringLiteral("studio-mask"), [] { return StudioSnapshot::view(false); }},
        {QStringLiteral("studio-speed"), [] { return StudioSnapshot::view(true); }},
        {QStringLiteral("studio-inspector-mask"), [] { return StudioSnapshot::inspector(false); }},
        {QStringLiteral("studio-inspector-speed"), [] { return StudioSnapshot::inspector(true); }},
    };
}

QImage render(QWidget& view) {
    Presentation frame(view);
    // Laid out and polished as on screen, without a window ever being mapped.
    frame.show();
    // Runs the layout now, as no turn of the event loop comes between showing the frame and
    // drawing it.
    frame.layout()->activate();
    const QSize size = frame.size();
    QImage image(size * kScale, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    // With the ratio set, the frame draws in points and still fills the image: 356 × 156 points
    // cover 712 × 312 pixels.
    image.setDevicePixelRatio(kScale);
    image.fill(Qt::transparent);
    frame.render(&image);
    frame.hide();
    // The frame deletes its children when it goes out of scope, and this view belongs to the
    // caller.
    view.setParent(nullptr);
    return image;
}

std::optional<int> runIfRequested(const QStringList& args) {
    const std::optional<QString> folder = CommandLineMode::folderMode(args, "--ui-snapshots");
    if (!folder)
        return std::nullopt;
    Appearance::applyDark();

    int failures = 0;
    for (const Entry& entry : table()) {
        const std::unique_ptr<QWidget> view = entry.make();
        const QImage image = render(*view);
        if (image.isNull()) {
            CommandLineMode::printLine("FAIL " + entry.name + ": no image");
            ++failures;
            continue;
        }
        try {
            CommandLineMode::writePNG(image, QDir(*folder).filePath(entry.name + ".png"), kScale);
        } catch (...) {
            // A picture that is not on disk is not a success.
            CommandLineMode::printLine("FAIL " + entry.name + ": " +
                                       failureMessage(std::current_exception()));
            ++failures;
            continue;
        }
        // Points again, with the 28-point margins counted in; the 2 has to stay equal to kScale.
        CommandLineMode::printLine(QStringLiteral("ok   %1 %2\u00D7%3 pt")
                                       .arg(entry.name)
                                       .arg(image.width() / 2)
                                       .arg(image.height() / 2));
    }
    if (failures == 0)
        CommandLineMode::printLine("UI snapshots written to " + *folder);
    else
        CommandLineMode::printLine(QStringLiteral("%1 snapshot(s) failed").arg(failures));
    return failures == 0 ? 0 : 1;
}

} // namespace UISnapshotTest
