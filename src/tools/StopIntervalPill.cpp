/*
 * Draws a floating pill with a title and a progress text, and calls onClick_ when it is clicked.
 * showBeside() stores the area to avoid and the widest expected text, then place() sizes the
 * window from sizeHint() and puts it into a free corner. Later setProgress() calls normally just
 * repaint, because the width was reserved up front.
 */
#include "tools/StopIntervalPill.h"

#include "core/TestLog.h"
#include "design/DS.h"
#include "design/Symbols.h"
#include "platform/window/FloatingWindow.h"
#include "util/SystemColors.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

namespace {
constexpr int kMargin = 16;
constexpr int kHeight = 34;
const QString kTitle = QStringLiteral("Stop interval capture");
} // namespace

StopIntervalPill::StopIntervalPill(std::function<void()> onClick)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , onClick_(std::move(onClick)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(kTitle);
    setToolTip(kTitle);
    setCursor(Qt::PointingHandCursor);
}

QString StopIntervalPill::text() const {
    return progress_.isEmpty() ? kTitle : kTitle + QStringLiteral("  ") + progress_;
}

QSize StopIntervalPill::sizeHint() const {
    const QFontMetrics metrics(DS::systemFont(12, QFont::Medium));
    // Reserving the widest text keeps the window still as the count grows. The 52 added units hold
    // the symbol and padding: a text of 180 makes a pill of 232, of which paintEvent() gives the
    // text 232 - 42 = 190.
    const int reserved =
        widestProgress_.isEmpty()
            ? 0
            : metrics.horizontalAdvance(kTitle + QStringLiteral("  ") + widestProgress_);
    return {std::max(metrics.horizontalAdvance(text()), reserved) + 28 + 16 + 8, kHeight};
}

void StopIntervalPill::setProgress(const QString& text) {
    progress_ = text;
    // Only a count wider than the reserved one moves the window (a run without an end).
    if (isVisible() && sizeHint().width() > width())
        place();
    update();
}

void StopIntervalPill::place() {
    QScreen* screen = QGuiApplication::screenAt(area_.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Comes before placement(), which is given the new size().
    resize(sizeHint());
    if (screen)
        setGeometry(placement(screen->geometry(), size(), area_));
}

// Tries bottom right, bottom left, top right, top left. The + 1 is there because QRect::right()
// and bottom() are the last points inside. On a 1920 by 1080 screen at the origin, a 232 by 34
// pill goes to (1672, 1030); an area over the lower right quarter sends it to (16, 1030).
QRect StopIntervalPill::placement(const QRect& screen, const QSize& size, const QRect& area) {
    const QRect inner = screen.adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const QRect corners[] = {
        QRect(QPoint(inner.right() - size.width() + 1, inner.bottom() - size.height() + 1), size),
        QRect(QPoint(inner.left(), inner.bottom() - size.height() + 1), size),
        QRect(QPoint(inner.right() - size.width() + 1, inner.top()), size),
        QRect(inner.topLeft(), size),
    };
    for (const QRect& corner : corners)
        if (!corner.intersects(area))
            return corner;
    return corners[0];
}

void StopIntervalPill::showBeside(const QRect& area, const QString& widestProgress) {
    area_ = area;
    widestProgress_ = widestProgress;
    // Placed before show(), so the pill first appears in its corner.
    place();
    FloatingWindow::prepare(this);
    show();
    TestLog::record(QStringLiteral("interval-pill"),
                    {{"x", x()}, {"y", y()}, {"width", width()}, {"height", height()}});
}

void StopIntervalPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a unit in, so the one-unit outline lies within the window and is not cut at its edge.
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(DS::Graphite::g700, 1));
    p.setBrush(DS::Graphite::g850);
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    const QColor orange = SystemColors::color(SystemColor::orange);
    Symbols::paint(p, QStringLiteral("timer"), QRectF(10, 0, 20, height()), 14, orange);
    p.setFont(DS::systemFont(12, QFont::Medium));
    p.setPen(DS::Graphite::g100);
    p.drawText(QRectF(34, 0, width() - 42, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

void StopIntervalPill::mouseReleaseEvent(QMouseEvent* event) {
    // Acts on release inside the pill, so dragging off it before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        onClick_)
        onClick_();
}
