/*
 * Asks how an interval capture should run and turns the answer into an IntervalOptions. Each
 * picker entry carries its number as item data beside its text, so options() reads values and
 * never parses a label. ask() makes the whole round trip: it builds the dialog on the stack,
 * blocks in exec() and reads the pickers after an accepted answer.
 */
#include "tools/IntervalOptionsDialog.h"

#include "design/AppActivation.h"
#include "design/DS.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// In seconds. The 5 that the constructor preselects has to stay in this list: findData() returns
// -1 for a missing value, which would leave the picker with no choice.
constexpr int kIntervals[] = {1, 2, 5, 10, 30, 60, 300};
// The preselected 60 has to stay here for the same reason.
constexpr int kCounts[] = {10, 30, 60, 120, 300};
} // namespace

// Entries from 60 up should be whole minutes, since the integer division drops the rest: 300 / 60
// gives "5 minutes".
QString IntervalOptionsDialog::intervalLabel(int seconds) {
    if (seconds < 60)
        return QStringLiteral("%1 second%2").arg(seconds).arg(seconds == 1 ? "" : "s");
    return QStringLiteral("%1 minute%2").arg(seconds / 60).arg(seconds == 60 ? "" : "s");
}

QString IntervalOptionsDialog::explanation(bool tray) {
    return tray ? QStringLiteral("Frames are saved to a new folder in your save location. Click "
                                 "the timer in the tray to stop early.")
                : QStringLiteral("Frames are saved to a new folder in your save location. Click "
                                 "the \u201CStop interval capture\u201D pill on the screen to stop "
                                 "early.");
}

IntervalOptionsDialog::IntervalOptionsDialog(bool tray, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Interval Capture"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(10);

    auto* title = new QLabel(QStringLiteral("Interval Capture"), this);
    title->setFont(DS::systemFont(13, QFont::DemiBold));
    auto* text = new QLabel(explanation(tray), this);
    text->setWordWrap(true);
    text->setFixedWidth(300);
    column->addWidget(title);
    column->addWidget(text);

    auto* form = new QFormLayout;
    form->setContentsMargins(0, 4, 0, 4);
    form->setSpacing(10);
    every_ = new QComboBox(this);
    for (int seconds : kIntervals)
        every_->addItem(intervalLabel(seconds), seconds);
    every_->setCurrentIndex(every_->findData(5));
    frames_ = new QComboBox(this);
    for (int count : kCounts)
        frames_->addItem(QString::number(count), count);
    // 0 stands for no limit, so it must not be used for a real count.
    frames_->addItem(QStringLiteral("Until stopped"), 0);
    frames_->setCurrentIndex(frames_->findData(60));
    form->addRow(QStringLiteral("Every"), every_);
    form->addRow(QStringLiteral("Frames"), frames_);
    column->addLayout(form);
    timelapse_ = new QCheckBox(QStringLiteral("Make a timelapse video at the end"), this);
    timelapse_->setChecked(true);
    column->addWidget(timelapse_);

    auto* buttons = new QDialogButtonBox(this);
    start_ = buttons->addButton(QStringLiteral("Start"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    start_->setDefault(true);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    every_->setFocus();
}

// Relies on the item data set in the constructor; the interval is stored as an int and widened to
// double here.
IntervalOptions IntervalOptionsDialog::options() const {
    return {double(every_->currentData().toInt()), frames_->currentData().toInt(),
            timelapse_->isChecked()};
}

std::optional<IntervalOptions> IntervalOptionsDialog::ask(bool tray) {
    IntervalOptionsDialog dialog(tray);
    dialog.show();
    AppActivation::windowOpened(&dialog);
    const int answer = dialog.exec();
    // Pairs with windowOpened() above and comes before the answer is checked, so a cancelled
    // dialog is reported closed too.
    AppActivation::windowClosed();
    if (answer != QDialog::Accepted)
        return std::nullopt;
    return dialog.options();
}
