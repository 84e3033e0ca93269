#pragma once

#include "workstation/UPrin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QObject>
#include <QTest>

namespace testsupport {

// Presses a key where the operator's keyboard would deliver it: on the
// focused control of the window, or on the window when nothing has focus.
inline void teclaNaJanela(TFPrin& janela, Qt::Key tecla, Qt::KeyboardModifiers estado = Qt::NoModifier) {
    QWidget* foco = QApplication::focusWidget();
    QTest::keyClick(foco != nullptr && foco->window() == &janela ? foco : &janela, tecla, estado);
}

// Counts the close events a window receives.
class ContaFechamentos : public QObject {
public:
    explicit ContaFechamentos(QWidget& janela) { janela.installEventFilter(this); }
    int vezes = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            ++vezes;
        }
        return false;
    }
};

} // namespace testsupport
