/*
 * Measures the form's own screen, or the primary screen when the form has none, and moves the form
 * to the point PosicaoForm computes from that area, the frame's size and the form's current place.
 */
#include "PosicionaForm.h"

#include "database/funcoes.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void PosicionaForm(QWidget* form, quint8 horizontal, quint8 vertical) {
    QScreen* tela = form->screen() != nullptr ? form->screen() : QGuiApplication::primaryScreen();
    if (tela == nullptr) {
        return; // no screen at all: nowhere to measure against
    }
    QRect area = tela->availableGeometry();
    if (!area.isValid() || area.isEmpty()) {
        area = QRect(QPoint(0, 0), tela->size());
    }
    form->move(PosicaoForm(area, form->frameGeometry().size(), form->pos(), horizontal, vertical));
}
