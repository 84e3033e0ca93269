/*
 * Draws a thin bar whose filled width is the clamped percentage of its own width; setPercent
 * repaints and emits Change only when the clamped value really differs.
 */
#include "BarraProgresso.h"

#include <QPainter>

#include <algorithm>

BarraProgresso::BarraProgresso(QWidget* parent) : QWidget(parent) {}

void BarraProgresso::setPercent(int percent) {
    const int novo = std::clamp(percent, 0, 100);
    if (novo == m_percent) {
        return;
    }
    m_percent = novo;
    update();
    Q_EMIT Change(m_percent);
}

void BarraProgresso::setBarColor(const QColor& cor) {
    m_cor = cor;
    update();
}

void BarraProgresso::paintEvent(QPaintEvent* /*event*/) {
    QPainter pintor(this);
    pintor.fillRect(rect(), Qt::white);
    // Integer arithmetic: at 434 pixels wide and 50 percent the filled part is 217 pixels, and 0
    // fills nothing.
    pintor.fillRect(QRect(0, 0, width() * m_percent / 100, height()), m_cor);
}
