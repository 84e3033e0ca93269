/*
 * Shows one wait form at a time: mostra frees any earlier form, then builds, fills and shows a new
 * one at the work area's bottom-right corner.
 */
#include "EsperaAguarde.h"

#include "BarraProgresso.h"
#include "PosicionaForm.h"
#include "aguarde.h"

void EsperaAguarde::mostra(const QString& mensagem) {
    libera();
    m_form = new Tfrmaguarde();
    m_form->LMens->setText(mensagem);
    // Keeps showEvent from moving it back over the main window.
    m_form->Position = Tfrmaguarde::Posicao::poDesigned;
    m_form->PB->hide();
    PosicionaForm(m_form, 3, 3);
    m_form->show();
    m_form->repaint();
}

void EsperaAguarde::libera() noexcept {
    // Destroying the form clears the global that names it.
    delete m_form.data();
}
