#pragma once

#include <QDialog>

class PrimaryButtonStyle;
class QLabel;
class QVBoxLayout;
class SecondaryButtonStyle;

// A question in the application's own dark look: a bold title, a message that wraps, an
// optional body (a field) under it, and Cancel beside the main button at the bottom right,
// inside the dialog's margins. The main button is red when it destroys something. The dialog
// is as wide as its title needs (within bounds, so the window manager's title is not cut
// either) and as tall as its texts. Return presses the default button, which is the main one
// unless the question is destructive; Esc cancels.
class AppDialog : public QDialog {
    Q_OBJECT
public:
    AppDialog(const QString& title, const QString& message, const QString& accept, bool destructive,
              QWidget* parent = nullptr);

    // Adds `body` between the message and the buttons.
    void setBody(QWidget* body);

    PrimaryButtonStyle* acceptButton() const { return accept_; }
    SecondaryButtonStyle* cancelButton() const { return cancel_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* messageLabel() const { return message_; }
    // Whether Return accepts (else it cancels).
    bool returnAccepts() const { return returnAccepts_; }

    static constexpr int kMinWidth = 360;
    static constexpr int kMaxWidth = 520;
    static constexpr int kMargin = 22;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fit();

    QLabel* title_;
    QLabel* message_;
    QVBoxLayout* column_;
    PrimaryButtonStyle* accept_;
    SecondaryButtonStyle* cancel_;
    bool returnAccepts_;
};
