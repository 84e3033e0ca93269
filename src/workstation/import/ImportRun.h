#pragma once

#include "SourceImport.h"

#include "platform/Dialogs.h"
#include "platform/EventPump.h"

#include <QString>

class Tdm;
class TDMArq;
struct OperatorContext;

// What a whole import run does on the window besides the per-source work.
class ImportRunScreen : public ImportScreen {
public:
    virtual void mostraCorrigirErros(bool visivel) = 0; // "&Corrigir Erros"
    virtual void habilitaImportar(bool habilitado) = 0; // "&Importar"
    virtual void limpaHistorico() = 0;
    virtual void limpaResultado() = 0;
    virtual void iniciaProgressoTabelas(int total) = 0;
};

// The run behind "&Importar": the checks, the twenty sources, the summary
// and the clean-run flag, with the error log saved whatever happens.
class ImportRun {
public:
    ImportRun(Tdm& dados, TDMArq& arquivos, const OperatorContext& contexto, ResultLog& log,
              ResultLogView& view, platform::data::MemoryTable& cdsLog, ImportRunScreen& screen,
              platform::EventPump pump);

    void BtnConfirmaClick();
    void ImportaFotos();

    SourceImport& importacao() { return m_import; }
    // Asked before every source and every attachment row. A stop ends the
    // run there without an error and without the summary; the error log is
    // saved as after any run.
    void defineInterrupcao(Interrupcao interrupcao) { m_import.defineInterrupcao(std::move(interrupcao)); }

private:
    bool verificaPastas();
    void resumo();

    Tdm& m_dm;
    TDMArq& m_dmArq;
    const OperatorContext& m_contexto;
    ResultLog& m_log;
    ResultLogView& m_view;
    platform::data::MemoryTable& m_cdsLog;
    ImportRunScreen& m_screen;
    platform::EventPump m_pump;
    SourceImport m_import;
};

// The date and time as the start and end lines show them: the short date,
// then the long time unless it is midnight.
QString DataHoraGeral(const QDateTime& quando);
