#pragma once

#include "platform/Dialogs.h"
#include "platform/EventPump.h"
#include "workstation/Interrupcao.h"

#include <QString>

#include <functional>
#include <memory>

class TArquivos;
class TDMArq;
class Tdm;
struct OperatorContext;

// "Compactar Anexos": recompresses the stored images above 1 MiB that were
// not recompressed yet, as JPEG of quality 50, and flags them. Every change
// reaches the archive in one transaction at the end, or none does. The
// rows are walked one at a time and each replacement is written into that
// transaction as soon as it is made, so the run holds no more than two
// images (the one being re-encoded and the next) whatever the archive's size.
class CompactaAnexos {
public:
    // The rows done and the rows to do.
    using Progresso = std::function<void(int feitos, int total)>;
    // Shows or hides the busy panel.
    using Carregando = std::function<void(bool mostra)>;

    // `contexto` gives the archive store its operator; `dirTemp` is the
    // folder of the work files, ending with a separator.
    CompactaAnexos(Tdm& dados, TDMArq& arquivos, const OperatorContext& contexto, platform::Dialogs& dialogos,
                   platform::EventPump bomba, QString dirTemp, Progresso progresso, Carregando carregando);
    // Asked before every row; a stop rolls the whole run back, as an error does.
    void defineInterrupcao(Interrupcao interrupcao) { m_interrupcao = std::move(interrupcao); }

    // The whole run behind the button. An error in the walk rolls back
    // what the run wrote, hides the busy panel and reaches the caller.
    void executa();

private:
    bool compressaoLigada();
    void percorre();
    std::unique_ptr<TArquivos> criaArquivos();

    Tdm& m_dm;
    TDMArq& m_dmArq;
    const OperatorContext& m_contexto;
    platform::Dialogs& m_dialogos;
    platform::EventPump m_bomba;
    QString m_dirTemp;
    Progresso m_progresso;
    Carregando m_carregando;
    Interrupcao m_interrupcao;
};
