#include "library/LibraryTagPrompt.h"

#include "design/DS.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

LibraryTagPrompt::LibraryTagPrompt(QWidget* parent)
    : QDialog(parent)
    , field_(new QLineEdit(this)) {
    setWindowTitle(QStringLiteral("Add Tag"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* message = new QLabel(QStringLiteral("Add Tag"), this);
    message->setFont(DS::systemFont(13, QFont::Bold));
    layout->addWidget(message);
    auto* info = new QLabel(
        QStringLiteral(
            "Tags appear in the Library sidebar. Tagged captures are never removed automatically."),
        this);
    info->setWordWrap(true);
    info->setFont(DS::systemFont(11));
    layout->addWidget(info);
    field_->setFixedSize(240, 24);
    field_->setPlaceholderText(QStringLiteral("e.g. Bugs, Design, Receipts"));
    layout->addWidget(field_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* add = buttons->addButton(QStringLiteral("Add"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    add->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    field_->setFocus();
}

QString LibraryTagPrompt::tag() const {
    return field_->text();
}
