/*
 * Builds the message box for a help sheet and, in present(), opens it and hands its lifetime over
 * to Qt.
 */
#include "onboarding/PermissionHelpSheet.h"

#include "core/TestLog.h"

#include <QMessageBox>

namespace PermissionHelpSheet {

std::unique_ptr<QMessageBox> make(const PermissionHelp::Sheet& sheet, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setIcon(QMessageBox::Information);
    box->setWindowTitle(sheet.title);
    box->setText(sheet.title);
    box->setInformativeText(sheet.text);
    // The commands in the text are meant to be copied.
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->setStandardButtons(QMessageBox::Ok);
    return box;
}

void present(const PermissionHelp::Sheet& sheet, QWidget* parent) {
    // Released because open() returns at once: a box still held here would be destroyed at the end
    // of this function. From here on closing it deletes it.
    QMessageBox* box = make(sheet, parent).release();
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    TestLog::record("permission-help", {{"title", sheet.title}});
}

} // namespace PermissionHelpSheet
