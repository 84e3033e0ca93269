#include "FundoAguarde.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

// Paints the wait form's background into a pixmap: the transparent colour everywhere first, then a
// rounded panel with a top-to-bottom dark gradient and a light outline, a thin rule under the
// heading, and a clock face with two hands beside the message.
QPixmap FundoAguarde(const QColor& transparente) {
    QPixmap figura(440, 98);
    figura.fill(transparente);
    QPainter pintor(&figura);
    pintor.setRenderHint(QPainter::Antialiasing);

    QPainterPath painel;
    // The half-pixel offset lays the one-pixel outline over whole pixels, so its antialiased edge
    // stays sharp.
    painel.addRoundedRect(QRectF(0.5, 0.5, 439, 97), 9, 9);
    QLinearGradient fundo(0, 0, 0, 98);
    fundo.setColorAt(0.0, QColor(0x3a, 0x46, 0x58));
    fundo.setColorAt(0.35, QColor(0x22, 0x2b, 0x38));
    fundo.setColorAt(1.0, QColor(0x12, 0x17, 0x1f));
    pintor.fillPath(painel, fundo);
    pintor.setPen(QPen(QColor(0x7a, 0x8a, 0xa0), 1));
    pintor.drawPath(painel);

    // A band under the heading, and a clock face at the left of the message.
    pintor.fillRect(QRectF(10, 22, 420, 1), QColor(0x5a, 0x6a, 0x80));
    const QPointF centro(28, 46);
    pintor.setPen(QPen(QColor(0xc8, 0xd2, 0xe0), 2.5));
    pintor.setBrush(QColor(0x2c, 0x38, 0x48));
    pintor.drawEllipse(centro, 15, 15);
    pintor.setPen(QPen(QColor(0xf0, 0xf4, 0xf8), 2.5, Qt::SolidLine, Qt::RoundCap));
    pintor.drawLine(centro, centro + QPointF(0, -10));
    pintor.drawLine(centro, centro + QPointF(7, 3));
    return figura;
}
