/*
 * Keeps one text panel on top of other windows: the first show() builds it, hide() only hides it,
 * and the destructor deletes it. Each edit goes straight into the settings through `defaults_`, so
 * there is no separate save step. show() works out a place from the recorded region and the
 * screen's free area only while the panel is hidden; a visible panel stays where the user put it
 * and is just raised.
 */
#include "recording/session/SpeakerNotes.h"

#include "core/TestLog.h"
#include "core/settings/RecordingPrefs.h"
#include "design/DS.h"
#include "platform/window/FloatingWindow.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The notes' text, inset 10 points left and right and 12 above and below.
class NotesText : public QPlainTextEdit {
public:
    explicit NotesText(QWidget* parent)
        : QPlainTextEdit(parent) {
        setViewportMargins(10, 12, 10, 12);
    }
};

} // namespace

SpeakerNotes::SpeakerNotes(Defaults& defaults, QObject* parent)
    : QObject(parent)
    , defaults_(defaults) {}

SpeakerNotes::~SpeakerNotes() {
    // The panel has no parent widget, so it is deleted here; the text view is its child and goes
    // with it. Before the first show() the pointer is null and nothing happens.
    delete panel_;
}

QString SpeakerNotes::defaultText() {
    return QStringLiteral("Your talking points go here.\n\nOnly you can see this panel: it never "
                          "appears in the recording.");
}

double SpeakerNotes::fontSize(const Defaults& defaults) {
    const double size = RecordingPrefs::speakerNotesFontSize.value(defaults);
    return size > 0 ? size : RecordingPrefs::speakerNotesFontSize.fallback();
}

QRectF SpeakerNotes::placement(const QRectF& region, const QRectF& visible) {
    const double h = std::min(visible.height() * 0.6, 460.0);
    double x = 0, y = 0;
    // 360 points hold the panel's 340 and the gap of 14, with 6 to spare. On a free area of 1920
    // by 1080 at the origin, a region at (400, 700) gives x = 400 - 340 - 14 = 46; the height is
    // 460, so the top moves up from 700 to 1080 - 10 - 460 = 610.
    if (region.left() - visible.left() >= 360) {
        x = region.left() - kWidth - 14;
        y = region.top();
    } else if (visible.right() - region.right() >= 360) {
        x = region.right() + 14;
        y = region.top();
    } else {
        x = visible.right() - kWidth - 20;
        y = visible.top() + 20;
    }
    y = std::min(y, visible.bottom() - 10 - h);
    y = std::max(y, visible.top() + 10); // the top limit wins on a short screen
    return QRectF(x, y, kWidth, h);
}

void SpeakerNotes::build() {
    panel_ = new QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    panel_->setObjectName(QStringLiteral("speakerNotes"));
    panel_->setWindowTitle(QStringLiteral("Speaker Notes \u00B7 not recorded"));
    panel_->setAttribute(Qt::WA_ShowWithoutActivating);
    panel_->setMinimumSize(220, 160);
    QPalette palette = panel_->palette();
    palette.setColor(QPalette::Window, DS::Graphite::g850);
    panel_->setPalette(palette);
    panel_->setAutoFillBackground(true);

    text_ = new NotesText(panel_);
    text_->setObjectName(QStringLiteral("speakerNotesText"));
    text_->setFrameShape(QFrame::NoFrame);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text_->setFont(DS::systemFont(fontSize(defaults_), QFont::Medium));
    // The transparent background lets the panel's own palette colour show behind the text.
    text_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: white;"
                                        " selection-background-color: rgba(124,140,255,110); }"));
    text_->document()->setDocumentMargin(0);
    // Loaded before textChanged is connected, so filling in the sample text does not store it as
    // the user's own.
    text_->setPlainText(RecordingPrefs::speakerNotesText.stored(defaults_).value_or(defaultText()));
    // Focus only when clicked; then the panel takes the keyboard for itself.
    text_->setFocusPolicy(Qt::ClickFocus);
    connect(text_, &QPlainTextEdit::textChanged, this,
            [this] { RecordingPrefs::speakerNotesText.set(text_->toPlainText(), defaults_); });

    auto* layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text_);
}

void SpeakerNotes::show(const QRectF& region, QScreen* screen) {
    if (!panel_)
        build();
    if (!panel_->isVisible()) {
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        // With no screen at all the region stands in for the free area, which leads placement() to
        // its corner case.
        const QRectF visible = screen ? QRectF(screen->availableGeometry()) : region;
        const QRectF frame = placement(region, visible);
        panel_->resize(frame.size().toSize());
        panel_->move(frame.topLeft().toPoint());
        FloatingWindow::prepare(panel_);
        panel_->show();
        TestLog::record(QStringLiteral("window-opened"), {{"window", "speaker-notes"}});
    }
    panel_->raise();
}

void SpeakerNotes::hide() {
    if (panel_)
        panel_->hide();
}
