#include "studio/window/DialogFileChooser.h"

#include "design/DS.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

namespace {

// Puts `message` above the dialog's own rows, as wrapped text: every item of the dialog's
// grid moves one row down.
void showMessage(QFileDialog& dialog, const QString& message) {
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid)
        return;
    struct Placed {
        QLayoutItem* item;
        int row, column, rowSpan, columnSpan;
    };
    QList<Placed> placed;
    while (grid->count() > 0) {
        Placed p{nullptr, 0, 0, 1, 1};
        grid->getItemPosition(0, &p.row, &p.column, &p.rowSpan, &p.columnSpan);
        p.item = grid->takeAt(0);
        placed.append(p);
    }
    auto* label = new QLabel(message, &dialog);
    label->setObjectName(QStringLiteral("chooserMessage"));
    label->setWordWrap(true);
    label->setFont(DS::systemFont(13));
    label->setContentsMargins(0, 2, 0, 6);
    grid->addWidget(label, 0, 0, 1, -1);
    for (const Placed& p : placed)
        grid->addItem(p.item, p.row + 1, p.column, p.rowSpan, p.columnSpan);
}

std::optional<QString> ask(QWidget* parent, const StudioFileChooser::Request& request,
                           QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, request.title, request.folder, request.filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                       : QFileDialog::ExistingFile);
    if (!request.message.isEmpty()) {
        // Qt's own dialog, whose layout takes the message; a desktop's dialog has no place
        // for one.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        showMessage(dialog, request.message);
    }
    if (mode == QFileDialog::AcceptSave) {
        // The filter's extension is added to a name typed without one.
        dialog.setDefaultSuffix(QFileInfo(request.fileName).suffix());
        dialog.selectFile(QDir(request.folder).filePath(request.fileName));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

} // namespace

std::optional<QString> DialogFileChooser::saveFile(const Request& request) {
    return ask(parent_, request, QFileDialog::AcceptSave);
}

std::optional<QString> DialogFileChooser::openFile(const Request& request) {
    return ask(parent_, request, QFileDialog::AcceptOpen);
}
