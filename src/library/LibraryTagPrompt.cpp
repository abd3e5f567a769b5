/*
 * Fills the shared dialog with a single text field and hands back what was typed.
 */
#include "library/LibraryTagPrompt.h"

#include <QLineEdit>

LibraryTagPrompt::LibraryTagPrompt(QWidget* parent)
    : AppDialog(QStringLiteral("Add Tag"),
                QStringLiteral("Tags appear in the Library sidebar. Tagged captures are never "
                               "removed automatically."),
                QStringLiteral("Add"), false, parent)
    , field_(new QLineEdit) {
    field_->setFixedSize(240, 24);
    field_->setPlaceholderText(QStringLiteral("e.g. Bugs, Design, Receipts"));
    setBody(field_);
    field_->setFocus();
}

// Returned exactly as typed, so it may be empty or have spaces around it.
QString LibraryTagPrompt::tag() const {
    return field_->text();
}
