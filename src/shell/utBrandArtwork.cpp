/*
 * Paints the product artwork at run time with QPainter: a shield badge with a star, the splash
 * picture and the login logo. SplashPicture and LoginLogo each get a pixmap from NewPixmap, scaled
 * for the screen's device pixel ratio. They lay out their parts as fractions of the requested size
 * and call PaintBadge, which is also public for other callers. Local helpers build the shield and
 * star outlines, the fonts and the fading rules. All colours are derived from BrandColor.
 */
#include "shell/utBrandArtwork.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

QPainterPath ShieldPath(const QRectF& r) {
    // Every point is a fraction of the bounds, so the shape scales with any rectangle.
    const qreal x = r.left(), y = r.top(), w = r.width(), h = r.height();
    QPainterPath path;
    // Outline: the top point at the middle, shoulders at 9% of the height, straight sides down to
    // 46%, then curves meeting at the bottom middle point.
    path.moveTo(x + w * 0.5, y);
    path.cubicTo(x + w * 0.66, y + h * 0.07, x + w * 0.84, y + h * 0.09, x + w, y + h * 0.09);
    path.lineTo(x + w, y + h * 0.46);
    path.cubicTo(x + w, y + h * 0.74, x + w * 0.74, y + h * 0.90, x + w * 0.5, y + h);
    path.cubicTo(x + w * 0.26, y + h * 0.90, x, y + h * 0.74, x, y + h * 0.46);
    path.lineTo(x, y + h * 0.09);
    path.cubicTo(x + w * 0.16, y + h * 0.09, x + w * 0.34, y + h * 0.07, x + w * 0.5, y);
    path.closeSubpath();
    return path;
}

QPainterPath StarPath(const QPointF& centre, qreal radius) {
    QPainterPath path;
    // Ten vertices 36° (π/5) apart alternate between the full radius and 0.4 of it, starting at
    // −90° so the first point is straight up, giving five points.
    for (int i = 0; i < 10; ++i) {
        const qreal r = i % 2 == 0 ? radius : radius * 0.4;
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
        if (i == 0) {
            path.moveTo(point);
        } else {
            path.lineTo(point);
        }
    }
    path.closeSubpath();
    return path;
}

QFont ArtworkFont(int pixelSize, bool bold, qreal letterSpacing) {
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    // Absolute spacing adds this many pixels between letters.
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

// A horizontal rule from Left to Right at Y that fades out towards the end
// away from the badge (FadeToRight false: fades to the left).
void PaintRule(QPainter& painter, qreal left, qreal right, qreal y, bool fadeToRight) {
    QColor strong = TBrandArtwork::BrandColor();
    QColor faint = strong;
    faint.setAlpha(0);
    QLinearGradient gradient(left, y, right, y);
    // The gradient runs left to right: with FadeToRight the full colour sits at Left and the
    // transparent one at Right.
    gradient.setColorAt(0, fadeToRight ? strong : faint);
    gradient.setColorAt(1, fadeToRight ? faint : strong);
    painter.setPen(QPen(QBrush(gradient), 1.2));
    painter.drawLine(QPointF(left, y), QPointF(right, y));
    painter.drawLine(QPointF(left, y + 4), QPointF(right, y + 4));
}

}  // namespace

QPixmap TBrandArtwork::NewPixmap(const QSize& size, const QColor& background) {
    // Without an application object the ratio is 1. Otherwise the backing store is enlarged by the
    // ratio while callers keep drawing in logical units: 400×300 at ratio 2 is 800×600 pixels.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(background);
    return pixmap;
}

void TBrandArtwork::PaintBadge(QPainter& painter, const QRectF& bounds, const QString& caption) {
    // Saved and restored so the caller's pen, brush, font and hints come back unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor brand = BrandColor();

    QLinearGradient fill(bounds.topLeft(), bounds.bottomLeft());
    fill.setColorAt(0, brand.lighter(125));
    fill.setColorAt(1, brand.darker(140));
    // The outline width scales with the badge, at least 1: an 80-wide badge gets 2.
    painter.setPen(QPen(brand.darker(170), std::max<qreal>(1.0, bounds.width() / 40)));
    painter.setBrush(fill);
    painter.drawPath(ShieldPath(bounds));

    // The inner white outline sits 8% of the width inside the edge.
    const qreal inset = bounds.width() * 0.08;
    painter.setPen(QPen(QColor(255, 255, 255, 190), std::max<qreal>(1.0, bounds.width() / 60)));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(ShieldPath(bounds.adjusted(inset, inset, -inset, -inset)));

    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // With a caption the star moves up to 36% of the height to leave room below; without one it
    // sits at 45%.
    const qreal starY = bounds.top() + bounds.height() * (caption.isEmpty() ? 0.45 : 0.36);
    painter.drawPath(StarPath(QPointF(bounds.center().x(), starY), bounds.width() * 0.19));

    if (!caption.isEmpty()) {
        painter.setPen(Qt::white);
        painter.setFont(ArtworkFont(qRound(bounds.height() * 0.15), true, bounds.width() * 0.02));
        // The caption box spans 56% to 76% of the height, with the font 15% of the height.
        const QRectF textBox(bounds.left(), bounds.top() + bounds.height() * 0.56, bounds.width(),
                             bounds.height() * 0.2);
        painter.drawText(textBox, Qt::AlignCenter, caption);
    }
    painter.restore();
}

QPixmap TBrandArtwork::SplashPicture(const QSize& size) {
    QPixmap pixmap = NewPixmap(size, Qt::white);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();

    // A faint band behind the badge, fading out towards all four edges.
    const qreal bandTop = h * 0.40;
    const qreal bandHeight = h * 0.42;
    // The band is painted into its own transparent image so the DestinationIn mask below only
    // affects the band, not the white pixmap.
    QImage bandImage(QSize(qRound(w), qRound(bandHeight)), QImage::Format_ARGB32_Premultiplied);
    bandImage.fill(Qt::transparent);
    {
        QPainter bandPainter(&bandImage);
        QColor band = BrandColor();
        // Alpha 26 of 255 makes the band about a tenth as strong as the brand colour.
        band.setAlpha(26);
        QColor clear = band;
        clear.setAlpha(0);
        QLinearGradient across(0, 0, w, 0);
        across.setColorAt(0, clear);
        across.setColorAt(0.5, band);
        across.setColorAt(1, clear);
        bandPainter.fillRect(bandImage.rect(), across);
        // DestinationIn keeps the horizontal fade and multiplies its alpha by the vertical
        // gradient's (0 at top and bottom, full in the middle), so the band fades towards all four
        // edges.
        bandPainter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient down(0, 0, 0, bandHeight);
        down.setColorAt(0, QColor(0, 0, 0, 0));
        down.setColorAt(0.5, QColor(0, 0, 0, 255));
        down.setColorAt(1, QColor(0, 0, 0, 0));
        bandPainter.fillRect(bandImage.rect(), down);
    }
    painter.drawImage(QPointF(0, bandTop), bandImage);

    const qreal badgeHeight = h * 0.50;
    // Width is 0.83 of the height, the same proportion as the login logo's badge.
    const qreal badgeWidth = badgeHeight * 0.83;
    const QRectF badge((w - badgeWidth) / 2, h * 0.36, badgeWidth, badgeHeight);
    // The −2 centres the 4 px double rule on the band's middle: with h = 300 the band spans 126 px
    // from 120, its middle is 183, and the lines fall at 181 and 185.
    const qreal ruleY = bandTop + bandHeight / 2 - 2;
    // The rules stop 18 px short of the badge and fade towards the outer edges.
    PaintRule(painter, w * 0.08, badge.left() - 18, ruleY, false);
    PaintRule(painter, badge.right() + 18, w * 0.92, ruleY, true);
    PaintBadge(painter, badge, QStringLiteral("UCR"));
    return pixmap;
}

QPixmap TBrandArtwork::LoginLogo(const QSize& size) {
    QPixmap pixmap = NewPixmap(size, Qt::black);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal h = size.height();
    const qreal badgeHeight = h * 0.74;
    // Left margin is 12% of the height; the badge is 74% of the height and centred vertically.
    const QRectF badge(h * 0.12, (h - badgeHeight) / 2, badgeHeight * 0.83, badgeHeight);
    PaintBadge(painter, badge, QString());

    const qreal textLeft = badge.right() + h * 0.12;
    const QRectF wordmark(textLeft, h * 0.22, size.width() - textLeft - 6, h * 0.32);
    const QString brand = QStringLiteral("ORVANE");
    int pixelSize = qRound(h * 0.26);
    QFont wordmarkFont = ArtworkFont(pixelSize, true, 1.0);
    // Shrinks the wordmark font one pixel at a time until the text fits the box, but not below 6
    // px.
    while (pixelSize > 6 &&
           QFontMetricsF(wordmarkFont).horizontalAdvance(brand) > wordmark.width()) {
        wordmarkFont = ArtworkFont(--pixelSize, true, 1.0);
    }
    painter.setPen(Qt::white);
    painter.setFont(wordmarkFont);
    painter.drawText(wordmark, Qt::AlignLeft | Qt::AlignVCenter, brand);

    const qreal ruleY = wordmark.bottom() + h * 0.06;
    // The rule fades to transparent at the right, ending 6 px from the edge like the wordmark box.
    QLinearGradient rule(textLeft, 0, size.width() - 6, 0);
    rule.setColorAt(0, BrandColor().lighter(150));
    rule.setColorAt(1, QColor(0, 0, 0, 0));
    painter.setPen(QPen(QBrush(rule), 2));
    painter.drawLine(QPointF(textLeft, ruleY), QPointF(size.width() - 6, ruleY));

    painter.setPen(QColor(170, 186, 214));
    painter.setFont(ArtworkFont(qRound(h * 0.13), false, 1.0));
    // The second word sits 3 px below the rule, in a lighter weight and a smaller size.
    painter.drawText(QRectF(textLeft, ruleY + 3, wordmark.width(), h * 0.2),
                     Qt::AlignLeft | Qt::AlignTop, QStringLiteral("RECORDS"));
    return pixmap;
}
