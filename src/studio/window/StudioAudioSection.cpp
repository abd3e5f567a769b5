/*
 * Builds the audio controls once, then shows, hides and refills them as the open project changes.
 * The sliders write through their bindings and the other controls call the model, and what the
 * project then holds comes back through settingsChanged to showProject. A running voice clean-up
 * is reported separately, through busyChanged to showBusy. Two results depend on widget sizes, the
 * shortened music name and the spinner's place, so an event filter works them out again on each
 * resize.
 */
#include "studio/window/StudioAudioSection.h"

#include "design/DS.h"
#include "design/Symbols.h"
#include "design/controls/AccentSwitchStyle.h"
#include "design/controls/ProgressSpinner.h"
#include "design/controls/SecondaryButtonStyle.h"
#include "design/controls/TextLabel.h"
#include "studio/window/InspectorRows.h"
#include "studio/window/StudioModel.h"

#include <QEvent>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kMiniSpinner = 12;
constexpr int kSymbolSize = 13;

// A button that is only its symbol.
class SymbolButton : public QToolButton {
public:
    SymbolButton(const QString& symbol, const QColor& color, QWidget* parent)
        : QToolButton(parent) {
        setAutoRaise(true);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        // Drawn at a pixel ratio of 2 whatever the screen; the 13 point symbol fits the 16 point
        // icon, which fits the 18 point button.
        setIcon(QIcon(Symbols::pixmap(symbol, kSymbolSize, color, 2.0)));
        setIconSize(QSize(16, 16));
        setFixedSize(18, 18);
        setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    }
};

} // namespace

StudioAudioSection::StudioAudioSection(StudioModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model) {
    using namespace InspectorRows;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // The project stores 0 to 1 and the label multiplies by 100, so 0.35 reads "35%".
    volume_ = sliderD(QStringLiteral("Recording volume"), 0, 1, "%.0f%%", 100, this);
    bind(
        volume_, model_, [](const StudioSettings& s) { return s.volume(); },
        [](StudioSettings& s, double v) { s.setVolume(v); });
    column->addWidget(volume_);

    // The switch shows the project's flag; turning it on asks the model to clean up first.
    cleanVoice_ = InspectorRows::toggle(QStringLiteral("Clean up voice"), this);
    cleanVoice_->setToolTip(QStringLiteral(
        "Removes rumble and turns down background noise between words, on this computer"));
    // A child of the switch but in no layout, so showBusy has to place it by hand in the switch's
    // own coordinates.
    spinner_ = new ProgressSpinner(DS::Graphite::g200, kMiniSpinner, cleanVoice_);
    spinner_->hide();
    cleanVoice_->installEventFilter(this);
    connect(cleanVoice_, &AccentSwitchStyle::clicked, this, [this](bool on) {
        model_.setCleanVoice(on);
        // Shows what the project holds after the call, not what was clicked; a flag that changes
        // later arrives through settingsChanged.
        cleanVoice_->setChecked(model_.settings().cleanVoice());
    });
    column->addWidget(cleanVoice_);

    musicRow_ = new QWidget(this);
    auto* row = new QHBoxLayout(musicRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* note = new QLabel(musicRow_);
    note->setPixmap(Symbols::pixmap(QStringLiteral("music.note"), kSymbolSize, DS::accent,
                                    devicePixelRatioF()));
    row->addWidget(note);
    musicName_ = TextLabel::make(QString(), DS::systemFont(12, QFont::Medium), DS::Graphite::g100,
                                 musicRow_);
    // Ignoring the text's width keeps a long name from widening the inspector, and keeps the
    // shortened text from influencing the width it was shortened to.
    musicName_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    musicName_->installEventFilter(this);
    row->addWidget(musicName_, 1);
    removeMusic_ =
        new SymbolButton(QStringLiteral("xmark.circle.fill"), DS::Graphite::g300, musicRow_);
    removeMusic_->setToolTip(QStringLiteral("Remove the music"));
    connect(removeMusic_, &QAbstractButton::clicked, this, [this] {
        // The music volume stays for the next file.
        change(model_, [](StudioSettings& s) { s.setMusicPath(std::nullopt); });
    });
    row->addWidget(removeMusic_);
    column->addWidget(musicRow_);

    musicVolume_ = sliderD(QStringLiteral("Music volume"), 0, 1, "%.0f%%", 100, this);
    bind(
        musicVolume_, model_, [](const StudioSettings& s) { return s.musicVolume(); },
        [](StudioSettings& s, double v) { s.setMusicVolume(v); });
    column->addWidget(musicVolume_);

    addMusic_ = new SecondaryButtonStyle(QStringLiteral("Add Background Music…"), 30, this);
    addMusic_->setSymbol(QStringLiteral("music.note"));
    addMusic_->setFocusPolicy(Qt::NoFocus);
    addMusic_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(addMusic_, &QAbstractButton::clicked, this, [this] { model_.chooseMusic(); });
    column->addWidget(addMusic_);

    // The signals report later changes, so both functions also run once here; otherwise the music
    // row and the add button would both start out visible.
    connect(&model_, &StudioModel::settingsChanged, this, &StudioAudioSection::showProject);
    connect(&model_, &StudioModel::busyChanged, this, &StudioAudioSection::showBusy);
    showProject();
    showBusy();
}

QString StudioAudioSection::musicName(const QString& path) {
    // Only the last extension goes: "/music/take.2.mp3" gives "take.2".
    return QFileInfo(path).completeBaseName();
}

void StudioAudioSection::showProject() {
    const StudioSettings& s = model_.settings();
    cleanVoice_->setChecked(s.cleanVoice());
    const bool music = s.musicPath().has_value();
    musicRow_->setVisible(music);
    musicVolume_->setVisible(music);
    addMusic_->setVisible(!music);
    // The whole name is kept apart from the label, because shortening the label's own text again
    // could not bring letters back when the row grows. It must be set before showMusicName reads
    // it.
    fullMusicName_ = music ? musicName(*s.musicPath()) : QString();
    musicName_->setToolTip(fullMusicName_);
    showMusicName();
}

void StudioAudioSection::showBusy() {
    const bool busy = model_.cleaningVoice();
    cleanVoice_->setEnabled(!busy);
    spinner_->setVisible(busy);
    if (busy) {
        // Right after the label's text.
        const qreal text =
            QFontMetricsF(cleanVoice_->font()).horizontalAdvance(cleanVoice_->text());
        // With text 91.2 wide and a switch 22 high, the spinner lands at x = 92 + 6 = 98 and y =
        // (22 - 12) / 2 = 5.
        spinner_->move(int(std::ceil(text)) + 6, (cleanVoice_->height() - kMiniSpinner) / 2);
    }
}

void StudioAudioSection::showMusicName() {
    // With no width yet there is nothing to shorten to, so the whole name is set until a resize
    // brings the real width.
    const int room = musicName_->width();
    musicName_->setText(
        room > 0
            ? QFontMetricsF(musicName_->font()).elidedText(fullMusicName_, Qt::ElideMiddle, room)
            : fullMusicName_);
}

bool StudioAudioSection::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        if (watched == musicName_)
            showMusicName();
        else if (watched == cleanVoice_)
            showBusy();
    }
    // The filter just watches: the event goes on to the widget, whose new size is already in place
    // when the filter sees it.
    return QWidget::eventFilter(watched, event);
}
