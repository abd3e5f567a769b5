/*
 * Measures and paints a message card: a badge on the left, then a one-line title and up to two
 * detail lines beside it. textWidth() is the root of the layout: cardSize(), displayedDetail() and
 * paintEvent() all wrap at that width, so the measured height fits the lines drawn. paintEvent()
 * repeats the height sum of cardSize(), so a change to fonts or gaps must be made in both.
 */
#include "design/HUDView.h"

#include "design/DS.h"
#include "design/GlassSurface.h"
#include "design/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace {
constexpr qreal kBadge = 28;
constexpr qreal kSpacing = 11;
constexpr qreal kLeading = 10;
constexpr qreal kTrailing = 16;
constexpr qreal kVertical = 9;
constexpr qreal kMaxWidth = 420;
constexpr qreal kLineGap = 2;
constexpr qreal kRadius = 14;

QFont titleFont() {
    return DS::systemFont(13, QFont::DemiBold);
}
QFont detailFont() {
    return DS::systemFont(11);
}

// Wraps `text` at `width` and keeps the first two lines.
QStringList twoLines(const QString& input, const QFont& font, qreal width) {
    QStringList lines;
    QString text = input;
    // QTextLayout breaks lines at LineSeparator, not at a newline. The swap is one character for
    // one, so line offsets still index `text`.
    text.replace('\n', QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (lines.size() < 2) {
        // An invalid line means the text is used up; text beyond the second line is dropped.
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // A line's range can include its separator and the space at the wrap, and neither should
        // be drawn.
        lines
            << text.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed();
    }
    layout.endLayout();
    return lines;
}
} // namespace

HUDView::HUDView(const QString& title, const QString& detail, const QString& symbol,
                 bool translucent, QWidget* parent)
    : QWidget(parent)
    , title_(title)
    , detail_(detail)
    , symbol_(symbol)
    , translucent_(translucent) {
    // Gives cardRect() a real card to work from before any layout or show.
    resize(sizeHint());
}

QColor HUDView::tone(const QString& symbol) {
    // Order decides when several tests match: a name holding both "record" and "xmark" is a
    // warning. "checkmark" does not contain "xmark", so it gets past this test.
    if (symbol.contains("exclamationmark") || symbol.contains("xmark"))
        return DS::warning;
    if (symbol.startsWith("checkmark"))
        return DS::success;
    if (symbol.contains("record"))
        return DS::record;
    return DS::accent;
}

qreal HUDView::textWidth() const {
    // What the fixed parts leave for text: 420 - 10 - 28 - 11 - 16 = 355.
    const qreal maxText = kMaxWidth - kLeading - kBadge - kSpacing - kTrailing;
    qreal w = QFontMetricsF(titleFont()).horizontalAdvance(title_);
    if (!detail_.isEmpty()) {
        const QFontMetricsF fm(detailFont());
        // Each detail line is measured unwrapped, so the card grows to the longest one before any
        // wrapping starts.
        for (const QString& line : detail_.split('\n'))
            w = std::max(w, fm.horizontalAdvance(line));
    }
    // Rounding up keeps a line of 200.3 from wrapping for want of a fraction; one of 900 is held
    // to 355 and wraps, or is elided if it is the title.
    return std::min(std::ceil(w), maxText);
}

QString HUDView::displayedDetail() const {
    return twoLines(detail_, detailFont(), textWidth()).join('\n');
}

QSizeF HUDView::cardSize() const {
    qreal textH = QFontMetricsF(titleFont()).height();
    if (!detail_.isEmpty()) {
        const int lines = int(twoLines(detail_, detailFont(), textWidth()).size());
        textH += kLineGap + lines * QFontMetricsF(detailFont()).lineSpacing();
    }
    // The badge sets the least height, 28 + 2 * 9 = 46, however small the text.
    const qreal h = std::max(kBadge, textH) + 2 * kVertical;
    const qreal w = kLeading + kBadge + kSpacing + textWidth() + kTrailing;
    return QSizeF(w, h);
}

QSize HUDView::sizeHint() const {
    const QSizeF card = cardSize();
    return QSize(int(std::ceil(card.width())) + 2 * margin(),
                 int(std::ceil(card.height())) + 2 * margin());
}

QRect HUDView::cardRect() const {
    return rect().adjusted(margin(), margin(), -margin(), -margin());
}

void HUDView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF card = cardRect();
    // The shadow is always requested; paint() leaves it out when the card is opaque, which is also
    // when margin() is 0.
    GlassSurface::paint(p, card, kRadius, true, translucent_);

    const QColor t = tone(symbol_);
    // An accent badge is a gradient with a white symbol; other tones get a faint fill of the tone
    // with the symbol in full colour.
    const bool accent = t == DS::accent;
    const QRectF badge(card.left() + kLeading, card.center().y() - kBadge / 2, kBadge, kBadge);
    const QPainterPath badgeShape = DS::continuousRoundedRect(badge, 8);
    if (accent) {
        p.fillPath(badgeShape, DS::accentGradient(badge));
    } else {
        QColor fill = t;
        fill.setAlphaF(0.18f);
        p.fillPath(badgeShape, fill);
    }
    Symbols::paint(p, symbol_, badge, 13, accent ? QColor(Qt::white) : t);

    const qreal x = badge.right() + kSpacing;
    const QFontMetricsF titleMetrics(titleFont());
    qreal textH = titleMetrics.height();
    const QStringList detailLines =
        detail_.isEmpty() ? QStringList() : twoLines(detail_, detailFont(), textWidth());
    const QFontMetricsF detailMetrics(detailFont());
    if (!detailLines.isEmpty())
        textH += kLineGap + detailLines.size() * detailMetrics.lineSpacing();
    // Title and detail are centred as one block, so a title without detail lines up with the
    // middle of the badge.
    qreal y = card.center().y() - textH / 2;
    p.setFont(titleFont());
    p.setPen(Qt::white);
    // The box is one unit wider than the measured width, which leaves slack for text that fills it
    // exactly.
    p.drawText(QRectF(x, y, textWidth() + 1, titleMetrics.height()),
               Qt::AlignLeft | Qt::AlignVCenter,
               titleMetrics.elidedText(title_, Qt::ElideRight, textWidth()));
    y += titleMetrics.height() + kLineGap;
    p.setFont(detailFont());
    p.setPen(DS::Graphite::g300);
    for (const QString& line : detailLines) {
        p.drawText(QRectF(x, y, textWidth() + 1, detailMetrics.lineSpacing()),
                   Qt::AlignLeft | Qt::AlignVCenter, line);
        y += detailMetrics.lineSpacing();
    }
}
