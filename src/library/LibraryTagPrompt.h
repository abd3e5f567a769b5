#pragma once

#include "design/AppDialog.h"

class QLineEdit;

// The modal "Add Tag" prompt: a message, a hint, one text field and "Add" (default) or
// "Cancel". The field has the focus, so typing starts at once.
class LibraryTagPrompt : public AppDialog {
    Q_OBJECT
public:
    explicit LibraryTagPrompt(QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    QString tag() const;

private:
    QLineEdit* field_;
};
