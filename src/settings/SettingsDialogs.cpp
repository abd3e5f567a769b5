/*
 * Runs two modal dialogs on the stack and returns once the user has answered, so callers get a
 * plain result and have no dialog to delete.
 */
#include "settings/SettingsDialogs.h"

#include "design/AppDialog.h"
#include "design/FileDialogSize.h"

#include <QFileDialog>

namespace SettingsDialogs {

bool confirm(const SettingsEnvironment::Question& question, QWidget* parent) {
    AppDialog dialog(question.title, question.text, question.accept, true, parent);
    return dialog.exec() == QDialog::Accepted;
}

QString chooseFolder(const QString& start, QWidget* parent) {
    QFileDialog dialog(parent, "Choose a Folder", start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    FileDialogSize::fit(dialog);
    // An accepted dialog with an empty selection counts as cancelled, which keeps first() from
    // running on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace SettingsDialogs
