#include "design/controls/WheelGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QScrollBar>
#include <QWidget>

namespace {

// Watches one control (and its parts, such as a spin box's text field) for the click or
// the Tab that arms it, and holds the wheel back until then. The focus a window hands its
// first control as it opens does not arm it.
class Guard : public QObject {
public:
    explicit Guard(QWidget* control)
        : QObject(control)
        , control_(control) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            armed_ = true;
            return false;
        case QEvent::FocusIn:
            if (watched == control_ && armingReason(static_cast<QFocusEvent*>(event)->reason()))
                armed_ = true;
            return false;
        case QEvent::FocusOut:
            // Another window or a pop-up taking the focus for a while leaves it armed.
            if (watched == control_ && !keepingReason(static_cast<QFocusEvent*>(event)->reason()))
                armed_ = false;
            return false;
        case QEvent::Wheel:
            if (watched != control_ || (armed_ && control_->hasFocus()) ||
                !insideScrollArea(control_))
                return false;
            // Ignored and not delivered: the application hands the wheel on to the parents,
            // the panel's viewport among them.
            event->ignore();
            return true;
        default:
            return false;
        }
    }

private:
    static bool armingReason(Qt::FocusReason reason) {
        return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
               reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    }
    static bool keepingReason(Qt::FocusReason reason) {
        return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
    }
    static bool insideScrollArea(const QWidget* control) {
        for (const QWidget* w = control->parentWidget(); w; w = w->parentWidget()) {
            if (qobject_cast<const QAbstractScrollArea*>(w))
                return true;
            if (w->isWindow())
                break;
        }
        return false;
    }

    QWidget* control_;
    bool armed_ = false;
};

// Scroll bars are the panels' own and keep the wheel.
bool takesWheel(const QWidget* widget) {
    if (qobject_cast<const QScrollBar*>(widget))
        return false;
    return qobject_cast<const QAbstractSlider*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget);
}

void guard(QWidget* control) {
    static const char* const kGuarded = "vistrelWheelGuard";
    if (control->property(kGuarded).toBool())
        return;
    control->setProperty(kGuarded, true);
    // Click and Tab give the focus, the wheel does not.
    if (control->focusPolicy() == Qt::WheelFocus)
        control->setFocusPolicy(Qt::StrongFocus);
    auto* watcher = new Guard(control);
    control->installEventFilter(watcher);
    // A click on a part (a spin box's text field) arms the control too.
    for (QWidget* part : control->findChildren<QWidget*>())
        part->installEventFilter(watcher);
}

} // namespace

namespace WheelGuard {

void install(QWidget* root) {
    if (!root)
        return;
    if (takesWheel(root))
        guard(root);
    for (QWidget* child : root->findChildren<QWidget*>())
        if (takesWheel(child))
            guard(child);
}

} // namespace WheelGuard
