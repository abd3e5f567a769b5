#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

class ControlAnimation;
class QAbstractButton;
class QLabel;

// One permission as a card: a coloured icon tile, the title and a wrapping detail, and on
// the right what the user can do: a primary button while the permission is needed, a
// secondary "Allow…" while it is optional, a green "Allowed" that grows in, or nothing when
// there is nothing to allow. The whole
// row reads as one element to assistive technology.
class PermissionRow : public QWidget {
public:
    struct State {
        // `absent`: there is nothing to allow (no such device); no control.
        enum class Kind { needed, allowed, optional, absent };
        Kind kind = Kind::optional;
        QString text; // the button's text while needed

        static State needed(const QString& text) { return {Kind::needed, text}; }
        static State allowed() { return {Kind::allowed, {}}; }
        static State optional() { return {Kind::optional, {}}; }
        static State absent() { return {Kind::absent, {}}; }
        bool operator==(const State&) const = default;
    };

    PermissionRow(const QString& symbol, const QColor& color, const QString& title,
                  QWidget* parent = nullptr);

    void setDetail(const QString& detail);
    void setState(const State& state);
    // The ring that marks the row to act on next (drawn by the step around the card).
    void setHighlighted(bool highlighted);
    std::function<void()> action;

    const State& state() const { return state_; }
    bool isHighlighted() const { return highlighted_; }
    // Highlighted and not allowed: the ring shows.
    bool showsRing() const { return highlighted_ && state_.kind != State::Kind::allowed; }
    QString detail() const;
    // The trailing button, or null while allowed or absent.
    QAbstractButton* button() const;
    // Whether the "Allowed" label shows.
    bool showsAllowed() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void updateAccessibleName();

    QString symbol_;
    QColor color_;
    QString title_;
    QLabel* detail_;
    QWidget* trailing_;
    QAbstractButton* button_ = nullptr;
    QWidget* allowed_ = nullptr;
    State state_{State::Kind::optional, QStringLiteral("-")}; // differs from every real state
    bool highlighted_ = false;
};
