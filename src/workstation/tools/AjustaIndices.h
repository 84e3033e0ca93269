#pragma once

#include "database/OperatorContext.h"
#include "workstation/Interrupcao.h"

#include <QString>

class TArquivos;
class TDMArq;
class Tdm;

namespace platform::fb {
class Row;
}

// What differs between the adjustment of images and of documents.
struct TipoAnexoAjuste;

// The index adjustment of the maintenance tab: re-links the archive rows of
// process, real-estate and business records with the indices those records
// register. Every statement takes effect on its own; an error opening a
// query ends the run and reaches the caller, with what ran kept.
class AjustaIndices {
public:
    // The registers ticked by the operator.
    struct Cadastros {
        bool processos = false;
        bool imobiliario = false;
        bool mobiliario = false;
    };

    AjustaIndices(Tdm& dm, TDMArq& dmArq, const OperatorContext& contexto);
    // Asked before every record; a stop ends the run there.
    void defineInterrupcao(Interrupcao interrupcao) { m_interrupcao = std::move(interrupcao); }

    // Runs the adjustment, shows the number of adjustments and answers it.
    int executa(const Cadastros& marcados);

private:
    // One register: its record query and whether its records may need an
    // index of their own.
    struct Cadastro {
        QString consulta;
        bool indiceProprio;
    };
    void ajustaRegistros(const Cadastro& cadastro, TArquivos& arquivos);
    void moveParaIndice(const TipoAnexoAjuste& tipo, const platform::fb::Row& registro, TArquivos& arquivos);
    void daIndiceProprio(const TipoAnexoAjuste& tipo, const platform::fb::Row& registro, TArquivos& arquivos);
    void corrigeImoveis();

    Tdm& m_dm;
    TDMArq& m_dmArq;
    const OperatorContext& m_contexto;
    int m_contador = 0;
    Interrupcao m_interrupcao;
};
