/*
 * Paints the four status pictures once at construction, each kSize square on a transparent ground.
 * They are held in order as an empty box, a ticked box, a blue OK badge and a red NO badge, so
 * indexOf maps a TIPO_LOG value to a position in that list.
 */
#include "StatusIcons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace {

QImage blank() {
    QImage image(StatusIcons::kSize, StatusIcons::kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage checkBox(bool ticked) {
    QImage image = blank();
    QPainter p(&image);
    p.setPen(QColor(0x55, 0x55, 0x55));
    p.setBrush(Qt::white);
    p.drawRect(2, 2, 11, 11);
    if (ticked) {
        p.setRenderHint(QPainter::Antialiasing);
        QPen tick(QColor(0x00, 0x99, 0x00), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(tick);
        QPainterPath path;
        path.moveTo(4.5, 7.5);
        path.lineTo(7.0, 10.5);
        // The tick's last stroke runs up past the box's top-right edge, which ends at 13.
        path.lineTo(14.5, 1.5);
        p.drawPath(path);
    }
    return image;
}

QImage badge(const QColor& fill, const QString& letters) {
    QImage image = blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(QPen(fill.darker(140), 1.0));
    p.setBrush(fill);
    p.drawEllipse(QRectF(0.5, 0.5, 15.0, 15.0));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(7);
    font.setBold(true);
    font.setStretch(QFont::SemiCondensed);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, StatusIcons::kSize, StatusIcons::kSize), Qt::AlignCenter, letters);
    return image;
}

} // namespace

StatusIcons::StatusIcons()
    : m_images{checkBox(false), checkBox(true), badge(QColor(0x1E, 0x5A, 0xD2), QStringLiteral("OK")),
               badge(QColor(0xD2, 0x1E, 0x1E), QStringLiteral("NO"))} {}

// ERRO gives 0, the empty box; OK gives 2; XX gives 3; any other value, CORRIGIR among them, gives
// 1, the ticked box.
int StatusIcons::indexOf(const QString& TIPO_LOG) {
    if (TIPO_LOG == QLatin1String("ERRO")) {
        return 0;
    }
    if (TIPO_LOG == QLatin1String("OK")) {
        return 2;
    }
    if (TIPO_LOG == QLatin1String("XX")) {
        return 3;
    }
    return 1;
}
