#pragma once

#include "ResultLog.h"

#include "archive/BackupCopies.h"
#include "archive/UClasse_Arquivos.h"
#include "platform/EventPump.h"
#include "platform/SerialThread.h"
#include "workstation/Interrupcao.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Tdm;
class TDMArq;
struct OperatorContext;

// Where the import of a source spends its time, in nanoseconds summed over
// a run: for the benchmarks, which hand one to SourceImport::mede(); none is
// handed in otherwise and nothing is measured. The steps of the window's
// thread do not overlap; the write-back runs on a thread of its own beside
// them, and the window's thread waits for it only where `writeBackWait`
// says: inside the step that met it (the store, the parent look-up, the
// read of a picture held in the source row), which also logs the lines
// held meanwhile.
struct ImportStepTimes {
    qint64 open = 0;          // the source query, fetched whole
    qint64 resolve = 0;       // finding the file: names, the picture's temporary copy, existence checks
    qint64 parent = 0;        // a new parent's groups: the select of its indices and their look-ups
    qint64 store = 0;         // the archive store (TArquivos)
    qint64 writeBack = 0;     // the write-back statements, on their own thread
    qint64 writeBackWait = 0; // the window's thread waiting for them
    qint64 log = 0;           // result-log lines and error-log rows
    qint64 pump = 0;          // progress bars and pending window events
    qint64 rows = 0;          // attachment rows seen
};

// What the import of a source reads from the window and shows on it.
class ImportScreen {
public:
    virtual ~ImportScreen() = default;
    virtual QString pathOrigem() const = 0;      // the source folder as typed
    virtual bool origemDoSistema() const = 0;    // "Definido pelo Sistema" selected
    virtual QString extensoesImagem() const = 0; // the image extension list as typed
    virtual QString extensoesDocumento() const = 0;
    virtual void adicionaHistorico(const QString& sql) = 0;
    virtual void progressoRegistros(int total, int feitos) = 0; // ProgressoTotal
    virtual void progressoTabelas(int feitas) = 0;              // ProgressARQ
};

// Imports every attachment row of one source: finds each file, stores it in
// the archive as an image or a document, and writes the archive index back
// into the product's child and parent rows, reporting every step in the
// result log.
class SourceImport {
public:
    SourceImport(Tdm& dados, TDMArq& arquivos, const OperatorContext& contexto, ResultLog& log,
                 ImportScreen& screen, platform::EventPump pump);

    // Errors it does not handle (a query that cannot be opened, a missing
    // column, a picture that cannot be saved) escape and end the run.
    void ImportaTabela(const QString& SQL, const QString& Titulo);
    void AbreOrigem(const QString& SQL);

    // Asked before every attachment row; a stop ends the run there.
    void defineInterrupcao(Interrupcao interrupcao) { m_interrupcao = std::move(interrupcao); }

    // Adds the time of every step to `tempos` from now on (nullptr: stop).
    void mede(ImportStepTimes* tempos) { m_tempos = tempos; }

    // For tests: from now on every write-back waits on its thread, before
    // its first statement, until the window's thread waits for it (at the
    // product connection's gate, or as the source ends): as late as a slow
    // server could make it run. `aoSoltar` is called on the window's thread
    // as each one is let go. nullptr: no more holding.
    void retemRetornos(std::function<void()> aoSoltar) { m_aoSoltar = std::move(aoSoltar); }

private:
    // The attachment file of a row: its name, extension and old folder as
    // the row gives them, and where it is looked for.
    struct Arquivo {
        QString nome;
        QString extensao;
        QString pastaAntiga;
        QString tabelaPai;
        QString registroPai;
        QString caminho;
        bool copiaTemporaria = false; // `caminho` is a copy of the row's picture column
    };

    // The groups an earlier run gave the row's record, which its new
    // attachments continue; 0 for a kind without one.
    void gruposDoPai(const platform::fb::Row& row, int& indiceImg, int& indiceDoc);
    void importaRegistro(const platform::fb::Row& row, int& indiceImg, int& indiceDoc);
    Arquivo resolveArquivo(const platform::fb::Row& row);
    bool confereArquivo(Arquivo& arquivo);
    std::optional<TArquivos::Tipo> classifica(const QString& extensao);
    int armazena(const platform::fb::Row& row, const Arquivo& arquivo, TArquivos::Tipo tipo,
                 int& indiceGrupo);
    void gravaRetorno(const platform::fb::Row& row, int indice, int indiceImg, int indiceDoc);
    void fimDoRegistro(const Arquivo& arquivo);
    void registra(const QString& codigo, const QString& texto);
    void bombeia();
    void defineLinhaAtual(const platform::fb::Row* row);
    // Waits for the write-back in flight, then logs its lines and those held
    // while it ran, in the order they were given. Called through the product
    // connection's gate before any other statement of it, and before the
    // import of a source returns.
    void concluiRetorno() noexcept;

    // A result-log line given while a write-back was in flight, and the row
    // it describes.
    struct LinhaLog {
        const platform::fb::Row* row = nullptr;
        QString codigo;
        QString texto;
    };

    Tdm& m_dm;
    TDMArq& m_dmArq;
    const OperatorContext& m_contexto;
    ResultLog& m_log;
    ImportScreen& m_screen;
    platform::EventPump m_pump;
    ImportStepTimes* m_tempos = nullptr;
    Interrupcao m_interrupcao;
    // The store's backup copies, written while the write-back goes; every
    // one is written before the import of a source returns.
    BackupCopies m_copias;
    // The compression switch at the last insert, for the content written ahead.
    std::optional<bool> m_compactava;
    const platform::fb::Row* m_linhaAtual = nullptr;
    std::vector<LinhaLog> m_linhasRetorno; // written by the write-back, read after it
    std::vector<LinhaLog> m_linhasAdiadas; // the window's lines given meanwhile
    bool m_retornoPendente = false;
    // The holding of retemRetornos(); none in the program.
    class Retencao;
    std::function<void()> m_aoSoltar;
    std::shared_ptr<Retencao> m_retido; // the write-back in flight, held
    // The write-back goes to the server on this thread while the window
    // goes on to the next attachment; the product connection's gate makes
    // every later statement of that connection wait for it. Last, so that
    // it ends first.
    platform::SerialThread m_retorno;
};

// The statement that marks the child row as imported into archive index `indice`.
QString SqlRetornoFilho(const QString& tabela, const QString& chave, const QString& registro, int indice);
// The statement that gives the parent row its current archive indices (0: not set).
QString SqlRetornoPai(const QString& tabela, const QString& chave, const QString& registro, int indiceImg,
                      int indiceDoc);

// The conditions of a write-back statement: "  AND column = 'value'" for
// every pair of the "|" lists whose column name is not empty.
QString condicoesChave(const QString& colunas, const QString& valores);
