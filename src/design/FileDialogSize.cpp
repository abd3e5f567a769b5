#include "design/FileDialogSize.h"

#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTreeView>
#include <algorithm>

namespace {

constexpr int kWidth = 920;
constexpr int kHeight = 560;

// The widest texts the detail columns show (size, kind, date), as the file system model
// writes them.
QStringList samples(int column) {
    switch (column) {
    case 1:
        return {QStringLiteral("1023.9 KiB"), QStringLiteral("1023.9 MiB"),
                QStringLiteral("999 bytes")};
    case 2:
        return {QStringLiteral("PNG image"),    QStringLiteral("JPEG image"),
                QStringLiteral("HEIF image"),   QStringLiteral("GIF image"),
                QStringLiteral("MPEG-4 video"), QStringLiteral("Folder")};
    default:
        return {QLocale().toString(QDateTime(QDate(2028, 12, 28), QTime(23, 58)),
                                   QLocale::ShortFormat)};
    }
}

void widenColumns(QFileDialog* dialog) {
    auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!tree)
        return;
    QHeaderView* header = tree->header();
    const QFontMetrics metrics(tree->font());
    // A cell's text sits between the item's margins on both sides, plus the header's own
    // sort indicator room.
    const int margin =
        2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1) +
        tree->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, tree) + 8;
    for (int column = 1; column < std::min(4, header->count()); ++column) {
        int wanted = header->sectionSizeHint(column);
        for (const QString& text : samples(column))
            wanted = std::max(wanted, metrics.horizontalAdvance(text) + margin);
        // What the rows shown need (the view's own measure, with icons and margins).
        wanted = std::max(wanted, static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(column));
        if (header->sectionSize(column) < wanted)
            header->resizeSection(column, wanted);
    }
}

// Sizes the dialog as it shows: a window not resized by its owner is sized to its hint
// after it is polished and before the show event, so an earlier size would be lost.
class ShowSizer : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == parent()) {
            auto* dialog = static_cast<QFileDialog*>(parent());
            QSize size(std::max(dialog->width(), kWidth), std::max(dialog->height(), kHeight));
            const QScreen* screen =
                dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
            if (screen)
                size = size.boundedTo(screen->availableGeometry().size() * 0.9);
            dialog->resize(size);
            widenColumns(dialog);
            deleteLater(); // once
        }
        return false;
    }
};

} // namespace

namespace FileDialogSize {

void fit(QFileDialog& dialog) {
    // Once per dialog: a style change polishes a widget again.
    static const char* const kFitted = "vistrelFileDialogFitted";
    if (dialog.property(kFitted).toBool())
        return;
    dialog.setProperty(kFitted, true);
    dialog.installEventFilter(new ShowSizer(&dialog));
    // Rows arrive from the file system model's thread: widen for the longest shown value.
    QPointer<QFileDialog> guard(&dialog);
    if (auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        if (QAbstractItemModel* model = tree->model()) {
            const auto widen = [guard] {
                if (guard)
                    widenColumns(guard);
            };
            QObject::connect(model, &QAbstractItemModel::rowsInserted, &dialog, widen);
            QObject::connect(model, &QAbstractItemModel::layoutChanged, &dialog, widen);
        }
    }
}

} // namespace FileDialogSize
