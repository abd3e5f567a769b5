#include "selftest/DMGBackground.h"

#include "selftest/CommandLineMode.h"

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>

#include <cmath>

namespace DMGBackground {

namespace {

constexpr double kDotsPerMeterAt72Dpi = 72.0 / 0.0254;

// A disc of `radius` filled with `color` at `opacity` and blurred with a Gaussian of
// standard deviation `sigma`, drawn as a radial gradient with the blurred profile.
void drawGlow(QPainter& p, QPointF center, double radius, double sigma, QColor color,
              double opacity) {
    const double outer = radius + 3 * sigma;
    QRadialGradient gradient(center, outer);
    constexpr int steps = 48;
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        const double r = t * outer;
        const double coverage = 0.5 * std::erfc((r - radius) / (sigma * std::sqrt(2.0)));
        QColor c = color;
        c.setAlphaF(static_cast<float>(opacity * coverage));
        gradient.setColorAt(t, c);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawEllipse(center, outer, outer);
}

// A dotted shaft and an open head, shaded from purple on the left to cyan on the right.
void drawArrow(QPainter& p) {
    QLinearGradient shading(QPointF(262, 185), QPointF(396, 185));
    shading.setColorAt(0, QColor(154, 134, 255));
    shading.setColorAt(1, QColor(46, 208, 255));
    QPen pen(QBrush(shading), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    p.setBrush(Qt::NoBrush);

    // Dash lengths are in units of the pen width: 0.1 on and 11 off, so each dash is a
    // round dot and the dots lie 11 points apart.
    QPen dotted = pen;
    dotted.setDashPattern({0.1 / 4, 11.0 / 4});
    dotted.setDashOffset(0);
    p.setPen(dotted);
    p.drawLine(QPointF(262, 185), QPointF(392, 185));

    p.setPen(pen);
    QPainterPath head;
    head.moveTo(380, 171);
    head.lineTo(396, 185);
    head.lineTo(380, 199);
    p.drawPath(head);
}

// Two centred lines of instruction, the block's bottom 42 points above the bottom edge.
void drawCaption(QPainter& p) {
    QFont title("Inter");
    title.setPointSizeF(14);
    title.setWeight(QFont::DemiBold);
    QFont detail("Inter");
    detail.setPointSizeF(11.5);
    const QString titleText = QStringLiteral("Drag Vistrel to Applications");
    const QString detailText = QStringLiteral("Then open it from Applications or Spotlight");

    const QFontMetricsF titleMetrics(title, p.device());
    const QFontMetricsF detailMetrics(detail, p.device());
    const double detailTop = height - 42 - detailMetrics.height();
    const double titleTop = detailTop - 6 - titleMetrics.height();

    p.setFont(title);
    p.setPen(QColor(42, 45, 54));
    p.drawText(QPointF((width - titleMetrics.horizontalAdvance(titleText)) / 2,
                       titleTop + titleMetrics.ascent()),
               titleText);
    p.setFont(detail);
    p.setPen(QColor(107, 112, 128));
    p.drawText(QPointF((width - detailMetrics.horizontalAdvance(detailText)) / 2,
                       detailTop + detailMetrics.ascent()),
               detailText);
}

} // namespace

QImage render(qreal scale) {
    QImage image(qRound(width * scale), qRound(height * scale),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    // At 72 dots per inch a point of text is one unit, as every other length here.
    image.setDotsPerMeterX(qRound(kDotsPerMeterAt72Dpi));
    image.setDotsPerMeterY(qRound(kDotsPerMeterAt72Dpi));
    {
        QPainter p(&image);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                         QPainter::SmoothPixmapTransform);
        p.scale(scale, scale);

        QLinearGradient face(QPointF(0, 0), QPointF(0, height));
        face.setColorAt(0, QColor(248, 249, 252));
        face.setColorAt(1, QColor(236, 238, 244));
        p.fillRect(QRectF(0, 0, width, height), face);

        // Each glow is a circle in a frame as high as the picture, moved from the centre;
        // the blur radius of 90 points is a Gaussian of standard deviation 45.
        const QPointF center(width / 2.0, height / 2.0);
        drawGlow(p, center + QPointF(-230, -170), std::min(420, height) / 2.0, 45,
                 QColor(154, 134, 255), 0.22);
        drawGlow(p, center + QPointF(250, 170), std::min(380, height) / 2.0, 45,
                 QColor(46, 208, 255), 0.18);

        drawArrow(p);
        drawCaption(p);
    }
    // The file says its scale: 72 dots per inch per point.
    image.setDotsPerMeterX(qRound(kDotsPerMeterAt72Dpi * scale));
    image.setDotsPerMeterY(qRound(kDotsPerMeterAt72Dpi * scale));
    return image;
}

std::optional<int> runIfRequested(const QStringList& args) {
    const auto found = CommandLineMode::arguments(args, "--dmg-background", 1);
    if (!found)
        return std::nullopt;
    CommandLineMode::ensureApplication();

    // A folder that cannot be made is reported: a run that wrote nothing must not look
    // like success.
    QString folder;
    if (!CommandLineMode::makeFolder(found->at(0), &folder)) {
        CommandLineMode::printLine("error: could not create the folder " + folder);
        return 1;
    }
    const struct {
        qreal scale;
        const char* file;
    } outputs[] = {{1.0, "background.png"}, {2.0, "background@2x.png"}};
    for (const auto& out : outputs) {
        const QString name = QString::fromLatin1(out.file);
        const QImage image = render(out.scale);
        if (image.isNull()) {
            CommandLineMode::printLine("FAIL " + name);
            return 1;
        }
        QSaveFile file(QDir(folder).filePath(name));
        QImageWriter writer(&file, "png");
        const bool opened = file.open(QIODevice::WriteOnly);
        const bool encoded = opened && writer.write(image);
        if (!encoded || !file.commit()) {
            const QString reason = opened && !encoded ? writer.errorString() : file.errorString();
            CommandLineMode::printLine(
                QString("error: could not write %1: %2").arg(file.fileName(), reason));
            return 1;
        }
        CommandLineMode::printLine(
            QString("ok   %1 %2\u00D7%3").arg(name).arg(image.width()).arg(image.height()));
    }
    return 0;
}

} // namespace DMGBackground
