#pragma once

#include "DialogoPasta.h"
#include "Interrupcao.h"
#include "TextoErro.h"
#include "errorlog/ErrorReport.h"
#include "errorlog/StatusIcons.h"
#include "tools/Base64Anexos.h"

#include "database/OperatorContext.h"
#include "database/UDMArquivos.h"
#include "platform/datasets/MemoryTable.h"

#include <QMainWindow>
#include <QScopeGuard>
#include <QStringList>

#include <memory>
#include <utility>

class AnimacaoCarregando;
class Corrections;
class LogTableModel;
class Tdm;
class ImportRun;
class JanelaImportacao;
class ResultLog;
class ProgressoPartes;
class QCheckBox;
class QModelIndex;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QShortcutEvent;
class QTabWidget;
class QTableView;
class QTextEdit;
class QTimer;
class QToolButton;

// The main window: the source-folder choice, the result log, the
// corrections and maintenance tabs and the buttons that start the work.
// Its handlers keep the names the window's events are known by and hand
// the real work to the classes of this subsystem.
class TFPrin : public QMainWindow {
    Q_OBJECT
public:
    // The data modules the window works with, installed as the program's
    // instances while it exists, and the program's command-line arguments,
    // the program's name first.
    // operador: the operator's login as the command line gave it; empty for
    // the default.
    TFPrin(Tdm& dados, TDMArq& arquivos, const QString& operador, QWidget* parent = nullptr);
    ~TFPrin() override;

    // Puts another folder picker in place of the dialog.
    void defineSeletorPasta(SeletorPasta seletor) { m_seletorPasta = std::move(seletor); }
    // Puts another preview in place of the modal report preview, and
    // another call in place of opening a folder on the desktop.
    void defineMostraPrevia(ErrorReport::MostraPrevia previa) { m_mostraPrevia = std::move(previa); }
    void defineAbrePasta(platform::FolderOpener abrePasta) { m_abrePasta = std::move(abrePasta); }
    // Puts another folder in place of the fixed one of the Base64 tools
    // (ending with a separator).
    void definePastaBase64(QString pasta) { m_pastaBase64 = std::move(pasta); }

    // The text of a status-bar panel (0: operator, 1: source folder).
    QString textoStatus(int painel) const;

    // The operator, the company and the folders, as the window set them.
    const OperatorContext& contexto() const { return m_contexto; }

    // Shared operations of the window.
    void ConfiguraOrigem();
    void MostraCarregando(bool mostra);
    // Shows an error that escaped a handler in the standard error box; the
    // program goes on.
    void MostraErro(const QString& texto);

    // True while the import, the corrections, the index adjustment, the
    // recompression or a Base64 run is in progress.
    // Closing the window meanwhile stops the run at its next attachment or
    // row boundary; the window closes once it has stopped.
    bool emExecucao() const { return m_emExecucao; }

    // Event handlers.
    void FormCreate(const QString& operador);
    void FormShow();
    void FormClose();
    void FormKeyDown(int tecla, Qt::KeyboardModifiers estado);
    void MemoHistoKeyDown(int tecla, Qt::KeyboardModifiers estado);
    void ComboOrigemChange();
    void btnOrigemClick();
    void btnExtensoesClick();
    void btnVoltarClick();
    void BtnSairClick();
    void PGChanging(int novaPagina);
    void Timer1Timer();

    // Handlers whose work lives in other units of this subsystem.
    void BtnConfirmaClick();
    void btnErrosClick();
    void btnCorrigeClick();
    void checkTodosClick();
    void DBGrid1CellClick(const QModelIndex& Column);
    void btnImprimirClick();
    void btnAjustaProcClick();
    void btnCompactaClick();
    void btnEncriptarClick();
    void btnDecripClick();

    // The error log of the import run, read by the corrections and the report.
    platform::data::MemoryTable CdsLog{QStringLiteral("CdsLog")};
    ResultLog& resultado();
    // The import run behind "&Importar", made with the result log.
    ImportRun& importacao();

    // Applies the error-log columns (widths, the hidden date) to DBGrid1.
    void configuraColunasDBGrid1();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The controls. Each has its object name (the field's name, but for the
    // status panels): tests and the import's view of the window find them
    // by it.

    // Top panel.
    QFrame* PanelTopo;
    QLabel* Label1;
    QComboBox* ComboOrigem;
    QLabel* Label2;
    QLineEdit* PathOrigem;
    QToolButton* btnOrigem;
    QCheckBox* CheckResolve;

    // Page control.
    QTabWidget* PG;
    QWidget* tbMemo;
    QTextEdit* MemoReg;
    ProgressoPartes* ProgressoTotal;
    ProgressoPartes* ProgressARQ;
    QWidget* tbCorrecao;
    QLabel* Label9;
    QCheckBox* checkTodos;
    QTableView* DBGrid1;
    QFrame* Panel1;
    QLabel* Label8;
    QPushButton* btnCorrige;
    QCheckBox* CheckAgrupado;
    QWidget* tbManutencao;
    QPushButton* btnExtensoes;
    QLabel* Label10;
    QPushButton* btnCompacta;
    QLabel* Label11;
    QPushButton* btnAjustaProc;
    QLabel* Label12;
    QCheckBox* checkPro;
    QCheckBox* checkIPT;
    QCheckBox* checkMBL;
    QPushButton* btnEncriptar;
    QPushButton* btnDecrip;
    QFrame* PanelEXT;
    QLineEdit* edtExtDOC;
    QLineEdit* edtExtIMG;
    QPushButton* btnVoltar;
    QPlainTextEdit* MemoHisto;
    ProgressoPartes* ProgressoComp;

    // Bottom panel.
    QFrame* PanelRodape;
    QPushButton* btnImprimir;
    QLabel* Label3;
    QComboBox* ComboImpre;
    QPushButton* btnErros;
    QPushButton* BtnConfirma;
    QPushButton* BtnSair;

    // Status bar and the floating busy panel.
    QLabel* StatusPainel0;
    QLabel* StatusPainel1;
    QFrame* PCarregando;
    AnimacaoCarregando* RxGIFAnimator1;
    QTimer* Timer1;

    void criaControles();
    void criaTopo();
    void criaPaginaResultados();
    void criaPaginaCorrecao();
    void criaPaginaManutencao();
    void criaPainelExtensoes();
    void criaRodape();
    void criaStatusECarregando();
    void conectaEventos();

    // Runs a handler; an error that escapes it goes to the error box.
    template <typename Acao>
    void protegido(Acao&& acao);
    // Runs a long run as a handler, unless one is already in progress: the
    // runs pump window events, and a click meanwhile must not start another
    // on the same connections and chains.
    template <typename Acao>
    void execucaoUnica(Acao&& acao);
    // Asks the run in progress to stop at its next boundary.
    void interrompeExecucao();
    // What a run asks at its boundaries: the window closing, or the system
    // asking the program to end (seen at once, also by a run that pumps no
    // events).
    Interrupcao interrupcao();
    // True for the first widget a key press reaches: the focused one, or
    // the window when nothing in it has focus. The press then climbs to the
    // parents, and the window must see it once.
    bool primeiraEntrega(const QObject* receptor) const;
    bool cliqueCancelar();
    // Alt+I pressing "&Importar" rather than only moving the focus.
    bool importaPeloAtalho(const QObject* receptor, const QShortcutEvent& atalho);
    Corrections& correcoes();
    void primeiraLinhaDBGrid1();

    Tdm& m_dm;
    TDMArq& m_dmArq;
    // What the window replaced while it exists, put back when it goes.
    Tdm* m_dmAnterior;
    TDMArq* m_dmArqAnterior;
    TDMArq::Binding m_vinculoAnterior;
    OperatorContext m_contexto;
    SeletorPasta m_seletorPasta = &DialogoPasta::escolhe;
    ErrorReport::MostraPrevia m_mostraPrevia;
    platform::FolderOpener m_abrePasta = &platform::openFolderOnDesktop;
    QString m_pastaBase64 = PastaBase64;
    std::unique_ptr<JanelaImportacao> m_janelaImportacao;
    std::unique_ptr<ResultLog> m_resultado;
    std::unique_ptr<ImportRun> m_importacao;
    // The status pictures of the error-log grid.
    const StatusIcons IMG;
    // The grid's view of CdsLog; it must go before the log it watches.
    std::unique_ptr<LogTableModel> m_modeloLog;
    std::unique_ptr<Corrections> m_correcoes;
    bool m_emExecucao = false;       // a long run is in progress
    bool m_pararExecucao = false;    // it was asked to stop at its next boundary
    bool m_fecharAoParar = false;    // the window closes once it has stopped
    bool m_abrindo = false;          // inside FormShow
    bool m_configuracaoLida = false; // the settings file was read by FormShow
};

// The one instance, set while it exists.
extern TFPrin* FPrin;

template <typename Acao>
void TFPrin::protegido(Acao&& acao) {
    try {
        std::forward<Acao>(acao)();
    } catch (const ExecucaoInterrompida&) {
        // A run stopped as asked: nothing went wrong.
    } catch (...) {
        MostraErro(TextoErro(std::current_exception()));
    }
}

template <typename Acao>
void TFPrin::execucaoUnica(Acao&& acao) {
    if (m_emExecucao) {
        return;
    }
    m_emExecucao = true;
    m_pararExecucao = false;
    {
        const auto fim = qScopeGuard([this] {
            m_emExecucao = false;
            m_pararExecucao = false;
        });
        protegido(std::forward<Acao>(acao));
    }
    if (std::exchange(m_fecharAoParar, false)) {
        close();
    }
}
