#pragma once

#include "database/UDM.h"
#include "platform/firebird/FbError.h"
#include "workstation/UPrin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace testsupport {

// A control of the window, found by its name as the program names it; a
// missing one fails the test.
template <typename W>
W* controle(const QWidget& janela, const char* nome) {
    W* widget = janela.findChild<W*>(QLatin1String(nome));
    if (widget == nullptr) {
        ADD_FAILURE() << "the window has no " << W::staticMetaObject.className() << " named " << nome;
        throw std::logic_error(nome);
    }
    return widget;
}

// Presses a key where the operator's keyboard would deliver it: on the
// focused control of the window, or on the window when nothing has focus.
inline void teclaNaJanela(TFPrin& janela, Qt::Key tecla, Qt::KeyboardModifiers estado = Qt::NoModifier) {
    QWidget* foco = QApplication::focusWidget();
    QTest::keyClick(foco != nullptr && foco->window() == &janela ? foco : &janela, tecla, estado);
}

// What the main database's connect says on its own, as the program's
// connection says it; the connection is left closed.
inline QString erroDaConexao(Tdm& dados) {
    QString erro;
    try {
        dados.Conexao.open();
    } catch (const platform::fb::FbError& e) {
        erro = e.message();
    }
    dados.Conexao.close();
    EXPECT_FALSE(erro.isEmpty());
    return erro;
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
