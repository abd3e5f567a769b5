#include "settings/SettingsDialogs.h"

#include "design/FileDialogSize.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace SettingsDialogs {

bool confirm(const SettingsEnvironment::Question& question, QWidget* parent) {
    QMessageBox box(QMessageBox::Warning, question.title, question.title, QMessageBox::NoButton,
                    parent);
    box.setInformativeText(question.text);
    QPushButton* accept = box.addButton(question.accept, QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(cancel);
    box.exec();
    return box.clickedButton() == accept;
}

QString chooseFolder(const QString& start, QWidget* parent) {
    QFileDialog dialog(parent, "Choose a Folder", start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    FileDialogSize::fit(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace SettingsDialogs
