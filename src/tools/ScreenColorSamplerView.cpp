/*
 * Paints a frozen still over a whole screen and, at the pointer, a magnifier with the hex value of
 * the pixel beneath. The mouse handlers keep pointer_ in view coordinates; loupeRect() derives the
 * magnifier's place from it, and pixelAt() turns it into a pixel of the still. Painting and
 * clicking both go through colorAt(), so the label names the colour a click at that point reports.
 * A press or Esc ends in finish(), which lets one report through.
 */
#include "tools/ScreenColorSamplerView.h"

#include "design/DS.h"
#include "platform/window/WindowHints.h"
#include "util/ColorHelpers.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
// (2 * 5 + 1) * 11 = 121: eleven pixels across, each drawn 11 units wide.
constexpr int kLoupeSide =
    (2 * ScreenColorSamplerView::kRadius + 1) * ScreenColorSamplerView::kZoom;
constexpr int kLabelHeight = 22;
constexpr int kOffset = 24; // from the pointer to the magnifier
} // namespace

ScreenColorSamplerView::ScreenColorSamplerView(const ScreenImage& still,
                                               const QRect& screenGeometry, Done done)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           WindowHints::bypassWindowManager | Qt::Tool)
    , still_(still)
    , done_(std::move(done)) {
    setObjectName(QStringLiteral("screenColorSampler"));
    // Showing a view leaves the focus alone; the owner activates the one that is to have the
    // keyboard.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Without tracking, Qt sends move events only while a button is down, and the magnifier would
    // stand still.
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(screenGeometry);
    // Lets the first paint show the magnifier before the mouse moves. On a screen starting at
    // (1920, 0), a pointer at (2000, 50) becomes (80, 50).
    const QPoint pointer = QCursor::pos();
    if (screenGeometry.contains(pointer))
        pointer_ = QPointF(pointer - screenGeometry.topLeft());
}

std::optional<QPoint> ScreenColorSamplerView::pixelAt(QPointF viewPoint) const {
    // Converts points to pixels of the still: at scale 2, (10.7, 3.2) gives pixel (21, 6).
    // Rounding down rather than towards zero makes -0.3 pixel -1, which is outside, instead of
    // pixel 0.
    const double scale = still_.scale > 0 ? still_.scale : 1.0;
    const QPoint pixel(int(std::floor(viewPoint.x() * scale)),
                       int(std::floor(viewPoint.y() * scale)));
    if (!still_.image.rect().contains(pixel))
        return std::nullopt;
    return pixel;
}

std::optional<QColor> ScreenColorSamplerView::colorAt(QPointF viewPoint) const {
    const auto pixel = pixelAt(viewPoint);
    if (!pixel)
        return std::nullopt;
    return ColorHelpers::colorAtPixel(still_.image, *pixel);
}

void ScreenColorSamplerView::finish(const std::optional<QColor>& color) {
    if (!done_)
        return;
    // done_ is emptied before the call, so a second press or key, even one arriving while the
    // callback runs, reports nothing.
    std::exchange(done_, nullptr)(color);
}

QRect ScreenColorSamplerView::loupeRect() const {
    if (!pointer_)
        return {};
    QRect r(0, 0, kLoupeSide, kLoupeSide + kLabelHeight);
    const QPoint pointer = pointer_->toPoint();
    // In a view 1920 wide with the pointer at x 1800, 1824 + 121 passes the edge, so the magnifier
    // moves to 1800 - 24 - 121 = 1655. Each axis flips by itself.
    QPoint at = pointer + QPoint(kOffset, kOffset);
    // Kept on the screen: flipped to the other side of the pointer near an edge.
    if (at.x() + r.width() > width())
        at.setX(pointer.x() - kOffset - r.width());
    if (at.y() + r.height() > height())
        at.setY(pointer.y() - kOffset - r.height());
    r.moveTopLeft(at);
    return r;
}

void ScreenColorSamplerView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(QRectF(rect()), still_.image);

    p.drawImage(QRectF(rect()), still_.image);
    const auto centre = pointer_ ? pixelAt(*pointer_) : std::nullopt;
    if (!centre)
        return;
    const QRect loupe = loupeRect();
    const QRect zoomed(loupe.topLeft(), QSize(kLoupeSide, kLoupeSide));
    // May reach past the still: around pixel (0, 0) it starts at (-5, -5). copy() fills the part
    // outside with zero pixels, so the centre pixel stays in the middle.
    const QRect source(centre->x() - kRadius, centre->y() - kRadius, 2 * kRadius + 1,
                       2 * kRadius + 1);
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(zoomed), 10, 10);
    p.setClipPath(clip);
    p.fillRect(zoomed, Qt::black);
    // Nearest-neighbour enlargement, so every pixel is a crisp square.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QRectF(zoomed), still_.image.copy(source));
    p.restore();

    // The centre pixel's square, 55 units in from the left and top of the magnifier. The white and
    // black frames are drawn just outside it, so its colour stays fully visible, and one of them
    // stands out on light and dark pixels alike.
    const QRect middle(zoomed.left() + kRadius * kZoom, zoomed.top() + kRadius * kZoom, kZoom,
                       kZoom);
    p.setPen(QPen(Qt::white, 1));
    p.drawRect(middle.adjusted(-1, -1, 0, 0));
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(middle.adjusted(-2, -2, 1, 1));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(DS::Graphite::g100, 2));
    p.drawRoundedRect(QRectF(zoomed).adjusted(1, 1, -1, -1), 10, 10);

    const QRect label(loupe.left(), zoomed.bottom() + 4, kLoupeSide, kLabelHeight - 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 190));
    p.drawRoundedRect(QRectF(label), 6, 6);
    const auto color = colorAt(*pointer_);
    p.setPen(Qt::white);
    p.setFont(DS::monospacedFont(11, QFont::Medium));
    p.drawText(label, Qt::AlignCenter, color ? ColorHelpers::hexString(*color) : QString());
}

void ScreenColorSamplerView::mouseMoveEvent(QMouseEvent* event) {
    // Taken before pointer_ changes, so that the old place is repainted as well as the new one.
    const QRect before = loupeRect();
    pointer_ = event->position();
    update(before.adjusted(-2, -2, 2, 2));
    update(loupeRect().adjusted(-2, -2, 2, 2));
}

void ScreenColorSamplerView::enterEvent(QEnterEvent* event) {
    // The screen under the pointer takes the keyboard, so Esc works wherever it is.
    if (!isActiveWindow())
        activateWindow();
    setFocus(Qt::MouseFocusReason);
    pointer_ = event->position();
    update(loupeRect().adjusted(-2, -2, 2, 2));
}

void ScreenColorSamplerView::leaveEvent(QEvent*) {
    // Has to come before the reset: without a pointer loupeRect() is empty and the old magnifier
    // would stay on screen.
    update(loupeRect().adjusted(-2, -2, 2, 2));
    pointer_ = std::nullopt;
}

void ScreenColorSamplerView::mousePressEvent(QMouseEvent* event) {
    // A left click outside the still has no colour and so counts as a cancel, as does a press of
    // any other button.
    if (event->button() == Qt::LeftButton)
        finish(colorAt(event->position()));
    else
        finish(std::nullopt);
}

void ScreenColorSamplerView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        finish(std::nullopt);
    else
        QWidget::keyPressEvent(event);
}
