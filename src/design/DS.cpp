#include "design/DS.h"

#include <QVariantAnimation>
#include <cmath>

namespace DS {

QLinearGradient accentGradient(const QRectF& r) {
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, accentStart);
    g.setColorAt(1, accentEnd);
    return g;
}

QLinearGradient recordGradient(const QRectF& r) {
    QLinearGradient g(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
    g.setColorAt(0, QColor(255, 90, 79));
    g.setColorAt(1, QColor(229, 54, 44));
    return g;
}

void Motion::apply(QVariantAnimation* animation) const {
    animation->setDuration(msecs);
    animation->setEasingCurve(curve);
}

namespace {

// Damped spring released from rest, with its response (undamped period, seconds) and
// damping fraction. The curve runs over the time the spring needs to settle within 0.1 %;
// progress is rescaled so that it ends exactly at 1.
double springAt(double response, double damping, double seconds) {
    const double omega = 2 * M_PI / response;
    const double decay = damping * omega;
    const double omegaD = omega * std::sqrt(1 - damping * damping);
    return 1 - std::exp(-decay * seconds) *
                   (std::cos(omegaD * seconds) + decay / omegaD * std::sin(omegaD * seconds));
}

// The settling time of a spring: e^(-ζωt) < 0.001, to the millisecond.
constexpr double settleTime(double response, double damping) {
    return double(int(6.9078 * response / (2 * M_PI * damping) * 1000 + 0.5)) / 1000;
}

// An easing curve is a plain function: one instance per spring.
template <const double& Response, const double& Damping> qreal springCurve(qreal progress) {
    static const double settle = settleTime(Response, Damping);
    static const double end = springAt(Response, Damping, settle);
    return springAt(Response, Damping, progress * settle) / end;
}

template <const double& Response, const double& Damping> Motion makeSpring() {
    QEasingCurve c;
    c.setCustomType(springCurve<Response, Damping>); // makes the curve a custom one
    return Motion{int(settleTime(Response, Damping) * 1000 + 0.5), c};
}

constexpr double kSpringResponse = 0.32;
constexpr double kSpringDamping = 0.82;
constexpr double kEntranceResponse = 0.7;
constexpr double kEntranceDamping = 0.7;

} // namespace

const Motion& spring() {
    static const Motion m = makeSpring<kSpringResponse, kSpringDamping>();
    return m;
}

const Motion& entrance() {
    static const Motion m = makeSpring<kEntranceResponse, kEntranceDamping>();
    return m;
}

const Motion& quick() {
    static const Motion m = [] {
        // The standard ease-out cubic Bézier (0, 0, 0.58, 1).
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        return Motion{140, c};
    }();
    return m;
}

namespace {
// Sizes are given in points (logical pixels); Qt's point sizes assume 72 per inch on a
// 96-dpi logical screen, so a size of s points is s × 0.75 Qt points.
QFont makeFont(const QStringList& families, qreal size, QFont::Weight weight) {
    QFont f;
    f.setFamilies(families);
    f.setPointSizeF(size * 0.75);
    f.setWeight(weight);
    return f;
}
} // namespace

QFont systemFont(qreal size, QFont::Weight weight) {
    return makeFont({QStringLiteral("Inter"), QStringLiteral("DejaVu Sans")}, size, weight);
}

QFont monospacedFont(qreal size, QFont::Weight weight) {
    QFont f = makeFont({QStringLiteral("DejaVu Sans Mono")}, size, weight);
    f.setStyleHint(QFont::Monospace);
    return f;
}

QPainterPath continuousRoundedRect(const QRectF& r, qreal radius) {
    QPainterPath path;
    const qreal half = std::min(r.width(), r.height()) / 2;
    radius = std::clamp(radius, qreal(0), half);
    if (radius <= 0) {
        path.addRect(r);
        return path;
    }
    // Each corner is one cubic that leaves the edge 1.528 r before the corner (a circular arc
    // leaves at r) and passes through the arc's midpoint, so curvature grows gradually.
    const qreal len = std::min(radius * 1.528, half);
    const qreal ctl = std::max(qreal(0), (2.343 * radius - len) / 3);
    const qreal l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
    path.moveTo(l + len, t);
    path.lineTo(rt - len, t);
    path.cubicTo(rt - ctl, t, rt, t + ctl, rt, t + len);
    path.lineTo(rt, b - len);
    path.cubicTo(rt, b - ctl, rt - ctl, b, rt - len, b);
    path.lineTo(l + len, b);
    path.cubicTo(l + ctl, b, l, b - ctl, l, b - len);
    path.lineTo(l, t + len);
    path.cubicTo(l, t + ctl, l + ctl, t, l + len, t);
    path.closeSubpath();
    return path;
}

} // namespace DS
