/*
 * Shows how long captures are kept and how many are stored, and carries out the two actions that
 * can remove them. A new retention is measured against the store, agreed to when captures would
 * go, then stored and applied by pruning; on refusal the picker is set back to the stored value.
 * Clearing asks first and finishes asynchronously, possibly after the page is gone. Without a
 * history store the count reads 0 and the clear and reveal buttons do nothing.
 */
#include "settings/HistorySettings.h"

#include "core/settings/LibraryPrefs.h"
#include "design/Navigator.h"
#include "design/controls/PrimaryButtonStyle.h"
#include "design/controls/SecondaryButtonStyle.h"
#include "history/HistoryStore.h"
#include "library/HistoryActions.h"
#include "platform/desktop/FolderReveal.h"
#include "settings/SettingsBindings.h"
#include "settings/SettingsForm.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {
// The values are days to keep, with 0 for no limit. chooseRetention takes picker indexes as
// positions in this list, so the items must be added in the same order.
const QList<SettingsBindings::Choice>& retentionChoices() {
    static const QList<SettingsBindings::Choice> choices{
        {"1 day", 1}, {"1 week", 7}, {"1 month", 30}, {"3 months", 90}, {"Forever", 0}};
    return choices;
}

QString captures(qsizetype n) {
    return QString::number(n) + (n == 1 ? " capture" : " captures");
}
} // namespace

using namespace SettingsBindings;

HistorySettings::HistorySettings(const SettingsEnvironment& environment, QWidget* parent)
    : QWidget(parent)
    , environment_(environment)
    , defaults_(*environment.defaults) {
    setObjectName("page-library");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    outer->addWidget(form);

    SettingsSection* section = form->addSection("Library");
    // Not bound directly: a choice is stored only after its deletions are agreed to.
    retention_ = new SettingsPicker();
    retention_->setObjectName(LibraryPrefs::historyRetentionDays.key());
    for (const Choice& choice : retentionChoices())
        retention_->addItem(choice.title, choice.value);
    retention_->setCurrentIndex(choiceIndex(
        retentionChoices(), LibraryPrefs::historyRetentionDays.value(defaults_), Kind::integer));
    connect(retention_, &SettingsPicker::activated, this, &HistorySettings::chooseRetention);
    section->addRow("Keep captures for", retention_);
    count_ = SettingsControls::value({});
    section->addRow("Stored captures", count_);

    auto* buttons = new QWidget();
    auto* layout = new QHBoxLayout(buttons);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    open_ = new SecondaryButtonStyle("Open Library", 28);
    reveal_ = new SecondaryButtonStyle(FolderReveal::title, 28);
    clear_ = new PrimaryButtonStyle("Clear History…", 28, true);
    layout->addWidget(open_);
    layout->addWidget(reveal_);
    layout->addStretch(1);
    layout->addWidget(clear_);
    section->addRow(buttons);
    form->finish();

    connect(open_, &QAbstractButton::clicked, this, [this] {
        if (environment_.navigator)
            environment_.navigator->openLibrary();
    });
    connect(reveal_, &QAbstractButton::clicked, this, [this] {
        if (environment_.revealFolder && environment_.history)
            environment_.revealFolder(environment_.history->directory());
    });
    connect(clear_, &QAbstractButton::clicked, this, &HistorySettings::confirmClear);
    // Keeps the number current while the page exists; with the page as receiver, the connection
    // ends when it is destroyed.
    if (environment_.history)
        connect(environment_.history, &HistoryStore::itemsChanged, this,
                &HistorySettings::showCount);
    showCount();
}

void HistorySettings::showCount() {
    count_->setText(
        QString::number(environment_.history ? environment_.history->items().size() : 0));
}

void HistorySettings::chooseRetention(int index) {
    // Also covers -1, the usual index for no selection.
    if (index < 0 || index >= retentionChoices().size())
        return;
    const Choice& choice = retentionChoices()[index];
    const qint64 days = choice.value.toLongLong();
    HistoryStore* history = environment_.history;
    // Counted before anything is stored, so a refusal has nothing to undo but the picker.
    const qsizetype doomed = history ? history->expiredCount(days) : 0;
    if (doomed > 0) {
        // With 3 captures and the week choice this asks "Delete 3 captures older than 1 week?".
        const SettingsEnvironment::Question question{
            "Delete " + captures(doomed) + " older than " + choice.title + "?",
            "Captures that are favourites or have tags are kept. This can't be undone.", "Delete"};
        // A missing confirm function counts as a refusal, so captures are not deleted unasked.
        if (!environment_.confirm || !environment_.confirm(question, window())) {
            // Cancel: the previous choice (or none) stays, and so does every capture.
            retention_->setCurrentIndex(
                choiceIndex(retentionChoices(), LibraryPrefs::historyRetentionDays.value(defaults_),
                            Kind::integer));
            return;
        }
    }
    // Stored before pruning, as prune is given no number of days and has to find the limit
    // elsewhere.
    LibraryPrefs::historyRetentionDays.set(days, defaults_);
    if (history)
        history->prune();
}

void HistorySettings::confirmClear() {
    HistoryStore* history = environment_.history;
    const qsizetype count = history ? history->items().size() : 0;
    const SettingsEnvironment::Question question{
        "Clear all capture history?",
        "This moves " + QString::number(count) +
            " stored captures to the Trash. Files you saved elsewhere are not affected.",
        "Clear History"};
    // The tests run left to right, so the question appears only when there is a store to clear.
    if (!history || !environment_.confirm || !environment_.confirm(question, window()))
        return;
    // The window may close while the files are being moved; the pointer then turns null instead of
    // dangling.
    QPointer<QWidget> owner = window();
    // The application object is the context, not the page: destroying the page would otherwise
    // cancel the continuation, and the question about the files the trash refused would not
    // appear.
    history->clear().then(QCoreApplication::instance(), [owner](const QStringList& kept) {
        HistoryActions::offerPermanentDeletion(
            kept,
            "Some files of the cleared captures can't be moved to the Trash. Delete them "
            "permanently?",
            owner);
    });
}
