/*
 * Asks for a file in a modal Qt dialog, with one helper for both saving and opening. The call
 * returns only once the dialog is closed, and a cancelled dialog gives no value.
 */
#include "studio/DialogFileChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

std::optional<QString> ask(QWidget* parent, const StudioFileChooser::Request& request,
                           QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, request.message, request.folder, request.filter);
    dialog.setAcceptMode(mode);
    // A file to be saved need not exist yet, while one to be opened must.
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                       : QFileDialog::ExistingFile);
    // The suffix comes from the suggested name: with "clip.mp4" suggested, a typed "take" becomes
    // "take.mp4".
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
