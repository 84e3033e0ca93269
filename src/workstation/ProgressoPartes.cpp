/*
 * Keeps the total and completed counts, clamped at zero, and maps them onto the bar's range after
 * every change.
 */
#include "ProgressoPartes.h"

#include <algorithm>

ProgressoPartes::ProgressoPartes(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(true);
    atualiza();
}

void ProgressoPartes::setTotalParts(int total) {
    m_total = std::max(total, 0);
    atualiza();
}

void ProgressoPartes::setPartsComplete(int completas) {
    m_completas = std::max(completas, 0);
    atualiza();
}

void ProgressoPartes::atualiza() {
    if (m_total == 0) {
        setRange(0, 1);
        setValue(0);
        return;
    }
    setRange(0, m_total);
    // A completed count beyond the total shows a full bar: 7 of 5 sets the value to 5.
    setValue(std::min(m_completas, m_total));
}
