#pragma once

#include "onboarding/PermissionHelp.h"

#include <memory>

class QMessageBox;
class QWidget;

// The help sheet on screen: a small window with the sheet's title and text and an OK button.
namespace PermissionHelpSheet {
// The window as present() shows it (for tests).
std::unique_ptr<QMessageBox> make(const PermissionHelp::Sheet& sheet, QWidget* parent = nullptr);
// Shows the sheet without blocking (GUI thread); it deletes itself when closed.
void present(const PermissionHelp::Sheet& sheet, QWidget* parent = nullptr);
} // namespace PermissionHelpSheet
