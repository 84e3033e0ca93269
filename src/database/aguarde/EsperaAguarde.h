#pragma once

#include "database/JanelaEspera.h"

#include <QPointer>

class Tfrmaguarde;

// The archive check's wait form: a Tfrmaguarde, which is the global
// frmaguarde while it exists.
class EsperaAguarde final : public JanelaEspera {
public:
    EsperaAguarde() = default;
    ~EsperaAguarde() override { libera(); }
    EsperaAguarde(const EsperaAguarde&) = delete;
    EsperaAguarde& operator=(const EsperaAguarde&) = delete;

    void mostra(const QString& mensagem) override;
    void libera() noexcept override;

private:
    // Gone by itself when the operator closes it first.
    QPointer<Tfrmaguarde> m_form;
};
