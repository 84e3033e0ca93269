/*
 * Paints the busy picture: kQuadros dots spaced evenly on a circle whose radius is 32% of the
 * shorter side, each fainter the further it lies behind the current frame. avanca only changes the
 * frame, so the owner must repaint.
 */
#include "AnimacaoCarregando.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

AnimacaoCarregando::AnimacaoCarregando(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void AnimacaoCarregando::avanca() {
    m_quadro = (m_quadro + 1) % kQuadros;
}

void AnimacaoCarregando::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().window());
    const QPointF centro = QRectF(rect()).center();
    const double raio = std::min(width(), height()) * 0.32;
    const double ponto = std::max(raio * 0.22, 2.0);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < kQuadros; ++i) {
        // The dot of the current frame is the darkest; the ones behind it
        // fade, which reads as a turning wheel.
        const int atras = (m_quadro - i + kQuadros) % kQuadros;
        QColor cor(0x1F, 0x4E, 0x99);
        // With m_quadro 3, dot 5 is (3 - 5 + 12) % 12 = 10 steps behind and gets alpha 0.25, while
        // the current dot gets 1.0.
        cor.setAlphaF(static_cast<float>(1.0 - atras * 0.075));
        painter.setBrush(cor);
        // Subtracting pi/2 puts dot 0 at the top, and because y grows downward the dots advance
        // clockwise.
        const double angulo = 2.0 * std::numbers::pi * i / kQuadros - std::numbers::pi / 2.0;
        painter.drawEllipse(
            QPointF(centro.x() + raio * std::cos(angulo), centro.y() + raio * std::sin(angulo)), ponto,
            ponto);
    }
}
