// TBrandArtwork: the product artwork, drawn with QPainter in the brand
// colour (no image files): the splash picture and the login logo.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>

class QPainter;

class TBrandArtwork {
public:
    // RGB(47, 96, 187): the colour of the splash texts and progress fill.
    static QColor BrandColor() { return QColor(47, 96, 187); }

    // The splash picture: white, a badge in its lower part; its top 80
    // pixels stay free for the identity labels drawn over it.
    static QPixmap SplashPicture(const QSize& size);
    // The login logo on black: badge and wordmark.
    static QPixmap LoginLogo(const QSize& size);

    // A shield badge with a star filling Bounds; Caption (may be empty) is
    // written across its lower half.
    static void PaintBadge(QPainter& painter, const QRectF& bounds, const QString& caption);

private:
    static QPixmap NewPixmap(const QSize& size, const QColor& background);
};
