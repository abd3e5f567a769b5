#include "quickaccess/QuickAccessPanel.h"

#include "design/DS.h"
#include "design/GlassSurface.h"
#include "platform/window/FloatingWindow.h"
#include "quickaccess/QuickAccessLayout.h"

QuickAccessPanel::QuickAccessPanel(QWidget* content)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
    , content_(content)
    , translucent_(GlassSurface::translucencyAvailable()) {
    setObjectName("QuickAccessPanel");
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    // The panel never becomes the active window, and Qt shows tool tips only in the active
    // window unless told otherwise.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    if (translucent_) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    content_->setParent(this);
}

void QuickAccessPanel::orderFront() {
    if (!isVisible())
        FloatingWindow::prepare(this);
    show();
    raise();
}

void QuickAccessPanel::resizeEvent(QResizeEvent*) {
    content_->setGeometry(rect());
    if (translucent_)
        return;
    // No blending: cut the window to the card's outline.
    const int pad = QuickAccessLayout::padding;
    setMask(QRegion(DS::continuousRoundedRect(rect().adjusted(pad, pad, -pad, -pad), 16)
                        .toFillPolygon()
                        .toPolygon()));
}
