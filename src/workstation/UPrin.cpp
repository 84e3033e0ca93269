#include "UPrin.h"

#include "AbreConsulta.h"
#include "AnimacaoCarregando.h"
#include "ConfigCargaAnexos.h"
#include "PastaEscolhida.h"
#include "PastasEmpresa.h"
#include "ProgressoPartes.h"
#include "TextoErro.h"
#include "errorlog/Corrections.h"
#include "errorlog/LogTableModel.h"
#include "import/ImportRun.h"
#include "import/JanelaImportacao.h"
#include "tools/AjustaIndices.h"
#include "tools/Base64Anexos.h"
#include "tools/CompactaAnexos.h"

#include "database/SharedFiles.h"
#include "database/UDM.h"
#include "database/UDMArquivos.h"
#include "database/funcoes.h"
#include "platform/ProgramFolder.h"
#include "platform/ShutdownSignals.h"
#include "platform/widgets/ReportPreview.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShortcutEvent>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

TFPrin* FPrin = nullptr;

namespace {

const QString kTitulo = QStringLiteral("Importar Imagens e Documentos para o Banco de Dados de Arquivos");

Qt::KeyboardModifiers semTecladoNumerico(Qt::KeyboardModifiers estado) {
    return estado & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
}

} // namespace

TFPrin::TFPrin(Tdm& dados, TDMArq& arquivos, const QString& operador, QWidget* parent)
    : QMainWindow(parent), m_dm(dados), m_dmArq(arquivos), m_dmAnterior(dm), m_dmArqAnterior(DMArq),
      m_vinculoAnterior(arquivos.binding()) {
    dm = &m_dm;
    DMArq = &m_dmArq;
    m_dmArq.bind(m_dm, m_contexto);
    ResultLog::defineCdsLog(CdsLog);
    setObjectName(QStringLiteral("FPrin"));
    // System menu and close button only: no minimise or maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setWindowTitle(kTitulo);
    criaControles();
    resize(834, 561);
    if (const QScreen* tela = QGuiApplication::primaryScreen()) {
        move(tela->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    conectaEventos();
    m_mostraPrevia = [this](const platform::report::PreparedReport& relatorio,
                            ErrorReport::ExportaPdf exporta) {
        platform::report::ReportPreview previa(relatorio, std::move(exporta), this);
        previa.exec();
    };
    // Key preview: the window sees every key of its controls before they do.
    qApp->installEventFilter(this);
    FPrin = this;
    FormCreate(operador);
}

TFPrin::~TFPrin() {
    qApp->removeEventFilter(this);
    if (FPrin == this) {
        FPrin = nullptr;
    }
    m_dmArq.rebind(m_vinculoAnterior);
    dm = m_dmAnterior;
    DMArq = m_dmArqAnterior;
}

void TFPrin::conectaEventos() {
    connect(ComboOrigem, &QComboBox::activated, this, &TFPrin::ComboOrigemChange);
    connect(btnOrigem, &QToolButton::clicked, this, &TFPrin::btnOrigemClick);
    connect(btnExtensoes, &QPushButton::clicked, this, &TFPrin::btnExtensoesClick);
    connect(btnVoltar, &QPushButton::clicked, this, &TFPrin::btnVoltarClick);
    connect(BtnSair, &QPushButton::clicked, this, &TFPrin::BtnSairClick);
    connect(PG, &QTabWidget::currentChanged, this, &TFPrin::PGChanging);
    connect(Timer1, &QTimer::timeout, this, &TFPrin::Timer1Timer);

    connect(BtnConfirma, &QPushButton::clicked, this, &TFPrin::BtnConfirmaClick);
    connect(btnErros, &QPushButton::clicked, this, &TFPrin::btnErrosClick);
    connect(btnCorrige, &QPushButton::clicked, this, &TFPrin::btnCorrigeClick);
    connect(checkTodos, &QCheckBox::clicked, this, &TFPrin::checkTodosClick);
    connect(DBGrid1, &QTableView::clicked, this, &TFPrin::DBGrid1CellClick);
    connect(btnImprimir, &QPushButton::clicked, this, &TFPrin::btnImprimirClick);
    connect(btnAjustaProc, &QPushButton::clicked, this, &TFPrin::btnAjustaProcClick);
    connect(btnCompacta, &QPushButton::clicked, this, &TFPrin::btnCompactaClick);
    connect(btnEncriptar, &QPushButton::clicked, this, &TFPrin::btnEncriptarClick);
    connect(btnDecrip, &QPushButton::clicked, this, &TFPrin::btnDecripClick);
}

QString TFPrin::textoStatus(int painel) const {
    return painel == 0 ? StatusPainel0->text() : StatusPainel1->text();
}

void TFPrin::MostraErro(const QString& texto) {
    const platform::DialogRequest pedido{platform::DialogKind::ErrorBox,
                                         QStringLiteral("CargaAnexos"),
                                         platform::DialogIcon::Error,
                                         texto,
                                         platform::only(platform::DialogButton::Ok),
                                         platform::DialogButton::Ok};
    m_dm.msg.show(pedido);
}

void TFPrin::FormCreate(const QString& operador) {
    m_contexto.vUsuario = operador.isEmpty() ? QStringLiteral("MASTER") : operador;
    StatusPainel0->setText(QStringLiteral("Usuário: ") + m_contexto.vUsuario);
}

void TFPrin::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Restoring a minimised window is not the window being shown.
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TFPrin::FormShow() {
    protegido([this] {
        m_abrindo = true;
        const auto fim = qScopeGuard([this] { m_abrindo = false; });

        PG->setTabVisible(PG->indexOf(tbCorrecao), false);
        PG->setCurrentWidget(tbMemo);

        m_contexto.vArquivoLog = platform::programFolder() + QStringLiteral("LOG_ERROS_IMP_ARQ.XML");

        // The first use of the main database: it connects here. When it
        // fails on the resolvers' defaults, the error says which kvr.ini was
        // missing or lacked its section.
        const platform::fb::RowSet* empresasLidas = nullptr;
        try {
            empresasLidas = &AbreConsulta(0, QStringLiteral("select COD_EMP from GR_CAD_EMPRESA"));
        } catch (...) {
            std::rethrow_exception(ComAvisoKvrIni(std::current_exception()));
        }
        const auto& empresas = *empresasLidas;
        m_contexto.vEmpresa =
            empresas.isEmpty() ? QString() : empresas.first()[QStringLiteral("COD_EMP")].toString();
        qrPrin.reset();

        try {
            m_contexto.vDirTemp = PegaDiretorioTemp();
        } catch (const std::exception&) {
            // Without the system's temporary folder the import refuses to
            // start and says why; nothing to tell here.
        }

        const ConfiguracaoCarga configuracao = ConfigCargaAnexos().le();
        edtExtIMG->setText(configuracao.extImg);
        edtExtDOC->setText(configuracao.extDoc);
        ComboOrigem->setCurrentIndex(configuracao.comboOrigem);
        if (configuracao.pathOrigem) {
            PathOrigem->setText(*configuracao.pathOrigem);
        }
        m_configuracaoLida = true;

        ConfiguraOrigem();

        setWindowTitle(kTitulo + QStringLiteral(" vrs.: ") + PegaVersaoExe());
    });
}

void TFPrin::ConfiguraOrigem() {
    const bool escolhido = ComboOrigem->currentIndex() == 1;
    Label2->setVisible(escolhido);
    PathOrigem->setVisible(escolhido);
    btnOrigem->setVisible(escolhido);
    if (escolhido) {
        // Opening the window keeps the folder of the settings file; the
        // operator switching to this mode starts from the program folder.
        if (!m_abrindo) {
            PathOrigem->setText(platform::programFolder());
        }
    } else {
        QString pasta = PathOrigem->text();
        const auto mostra = qScopeGuard([this, &pasta] { PathOrigem->setText(pasta); });
        AplicaPastasEmpresa(m_contexto.vEmpresa, pasta, m_contexto.vDirTemp, m_contexto.vPastaDigital);
    }
    StatusPainel1->setText(QStringLiteral("Origem: ") + PathOrigem->text());
}

void TFPrin::ComboOrigemChange() {
    protegido([this] { ConfiguraOrigem(); });
}

void TFPrin::btnOrigemClick() {
    protegido([this] {
        const std::optional<QString> escolhida = m_seletorPasta(this, platform::programFolder());
        if (!escolhida) {
            return;
        }
        if (const std::optional<QString> pasta = ConfirmaPastaEscolhida(*escolhida, m_dm.msg)) {
            PathOrigem->setText(*pasta);
        }
    });
}

Interrupcao TFPrin::interrupcao() {
    return [this] {
        return m_pararExecucao || platform::shutdownRequested();
    };
}

void TFPrin::interrompeExecucao() {
    if (m_emExecucao) {
        m_pararExecucao = true;
    }
}

void TFPrin::closeEvent(QCloseEvent* event) {
    if (m_emExecucao) {
        // The run stops at its next boundary and the window closes then:
        // closing now would take the connections and the log from under it.
        interrompeExecucao();
        m_fecharAoParar = true;
        event->ignore();
        return;
    }
    FormClose();
    QMainWindow::closeEvent(event);
    event->accept();
}

void TFPrin::FormClose() {
    protegido([this] {
        // A start that stopped before the settings were read left the
        // controls empty; writing them would wipe the operator's lists.
        if (!m_configuracaoLida) {
            return;
        }
        ConfigCargaAnexos arquivo;
        const ConfiguracaoCarga valores{ComboOrigem->currentIndex(), PathOrigem->text(), edtExtIMG->text(),
                                        edtExtDOC->text()};
        if (!arquivo.grava(valores)) {
            // Reported, but the window still closes: a settings file that
            // cannot be written must not keep the operator from leaving.
            throw ErroTexto(arquivo.erro());
        }
    });
}

bool TFPrin::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Shortcut &&
        importaPeloAtalho(watched, *static_cast<QShortcutEvent*>(event))) {
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* tecla = static_cast<QKeyEvent*>(event);
        if (primeiraEntrega(watched)) {
            FormKeyDown(tecla->key(), tecla->modifiers());
        }
        if (watched == MemoHisto) {
            MemoHistoKeyDown(tecla->key(), tecla->modifiers());
        }
        if (watched == DBGrid1 && tecla->key() == Qt::Key_Space &&
            semTecladoNumerico(tecla->modifiers()) == Qt::NoModifier) {
            // Space marks the current row as a click on its status cell does.
            DBGrid1CellClick(m_modeloLog->index(DBGrid1->currentIndex().row(), 0));
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TFPrin::importaPeloAtalho(const QObject* receptor, const QShortcutEvent& atalho) {
    // "&Importar" and "&Imprimir" share Alt+I, and Qt answers a shared
    // mnemonic by only moving the focus between them. The import is the
    // window's main job, so the key runs it whenever it may run; with
    // "&Importar" disabled the mnemonic is no longer shared and Qt presses
    // "&Imprimir" by itself.
    if (!atalho.isAmbiguous() || (receptor != BtnConfirma && receptor != btnImprimir) ||
        atalho.key() != QKeySequence::mnemonic(BtnConfirma->text()) || !BtnConfirma->isEnabled() ||
        !BtnConfirma->isVisibleTo(this)) {
        return false;
    }
    BtnConfirma->click();
    return true;
}

bool TFPrin::primeiraEntrega(const QObject* receptor) const {
    const auto* widget = qobject_cast<const QWidget*>(receptor);
    if (widget == nullptr || widget->window() != this) {
        return false;
    }
    const QWidget* foco = QApplication::focusWidget();
    if (foco != nullptr && foco->window() == this) {
        return widget == foco;
    }
    return widget == this;
}

void TFPrin::FormKeyDown(int tecla, Qt::KeyboardModifiers estado) {
    if (tecla != Qt::Key_F6 || semTecladoNumerico(estado) != Qt::ControlModifier) {
        return;
    }
    PG->setCurrentWidget(tbManutencao);
    if (!MemoHisto->isHidden()) {
        MemoHisto->hide();
    } else {
        MemoHisto->setGeometry(17, 85, 753, 265);
        MemoHisto->show();
        MemoHisto->raise();
    }
}

void TFPrin::MemoHistoKeyDown(int tecla, Qt::KeyboardModifiers estado) {
    if (estado.testFlag(Qt::ControlModifier) && tecla == Qt::Key_A) {
        MemoHisto->selectAll();
    }
}

void TFPrin::keyPressEvent(QKeyEvent* event) {
    // Esc reaches the window when the focused control has no use for it.
    if (event->key() == Qt::Key_Escape && semTecladoNumerico(event->modifiers()) == Qt::NoModifier &&
        cliqueCancelar()) {
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool TFPrin::cliqueCancelar() {
    // The buttons that answer Esc, the innermost first: "Fechar" while the
    // extension panel is in view, else "&Sair".
    for (QPushButton* botao : {btnVoltar, BtnSair, btnImprimir}) {
        if (botao->isVisibleTo(this) && botao->isEnabled()) {
            botao->click();
            return true;
        }
    }
    return false;
}

void TFPrin::btnExtensoesClick() {
    PanelEXT->setVisible(PanelEXT->isHidden());
    PanelEXT->raise();
}

void TFPrin::btnVoltarClick() {
    PanelEXT->hide();
}

void TFPrin::BtnSairClick() {
    close();
}

void TFPrin::PGChanging(int novaPagina) {
    // The corrections tab disables "&Importar"; back on the results it may
    // run again.
    if (novaPagina == 0) {
        BtnConfirma->setEnabled(true);
    }
}

void TFPrin::MostraCarregando(bool mostra) {
    if (mostra) {
        PCarregando->show();
        PCarregando->raise();
        PCarregando->repaint();
        Timer1->start();
    } else {
        PCarregando->hide();
        Timer1->stop();
    }
}

void TFPrin::Timer1Timer() {
    RxGIFAnimator1->avanca();
    PCarregando->repaint();
}

// Buttons whose work belongs to the import run, the corrections, the report
// and the maintenance tools; each gets its body with that work.
void TFPrin::BtnConfirmaClick() {
    // Going back to the results tab enables the button again while a run
    // pumps events: the button alone does not keep a second run out.
    execucaoUnica([this] {
        resultado();
        m_importacao->defineInterrupcao(interrupcao());
        m_importacao->BtnConfirmaClick();
    });
}

ResultLog& TFPrin::resultado() {
    if (!m_resultado) {
        m_janelaImportacao = std::make_unique<JanelaImportacao>(*this);
        m_resultado = std::make_unique<ResultLog>(*m_janelaImportacao, CdsLog);
        m_resultado->setCheckResolve([this] { return CheckResolve->isChecked(); });
        m_importacao =
            std::make_unique<ImportRun>(m_dm, m_dmArq, m_contexto, *m_resultado, *m_janelaImportacao, CdsLog,
                                        *m_janelaImportacao, platform::qtEventPump());
    }
    return *m_resultado;
}

ImportRun& TFPrin::importacao() {
    resultado();
    return *m_importacao;
}

Corrections& TFPrin::correcoes() {
    if (!m_correcoes) {
        m_correcoes = std::make_unique<Corrections>(m_dm, m_dm.msg, CdsLog, m_contexto.vArquivoLog,
                                                    [this](bool mostra) { MostraCarregando(mostra); });
    }
    return *m_correcoes;
}

void TFPrin::primeiraLinhaDBGrid1() {
    const QModelIndex primeira = m_modeloLog->index(0, 0);
    if (primeira.isValid()) {
        DBGrid1->setCurrentIndex(primeira);
    }
}

void TFPrin::btnErrosClick() {
    protegido([this] {
        if (!correcoes().btnErrosClick()) {
            return;
        }
        BtnConfirma->setEnabled(false);
        PG->setTabVisible(PG->indexOf(tbCorrecao), true);
        PG->setCurrentWidget(tbCorrecao);
        primeiraLinhaDBGrid1();
    });
}

void TFPrin::DBGrid1CellClick(const QModelIndex& Column) {
    protegido([this, &Column] { correcoes().DBGrid1CellClick(Column.row(), Column.column()); });
}

void TFPrin::checkTodosClick() {
    protegido([this] {
        if (const std::optional<QString> legenda = correcoes().checkTodosClick(checkTodos->isChecked())) {
            checkTodos->setText(*legenda);
            primeiraLinhaDBGrid1();
        }
    });
}

void TFPrin::btnCorrigeClick() {
    execucaoUnica([this] {
        Corrections& corrections = correcoes();
        corrections.defineInterrupcao(interrupcao());
        corrections.btnCorrigeClick(CheckAgrupado->isChecked());
    });
}

void TFPrin::btnImprimirClick() {
    protegido([this] {
        ErrorReport(m_dm.msg, CdsLog, m_contexto.vArquivoLog, m_contexto.vUsuario, platform::programFolder(),
                    m_abrePasta, m_mostraPrevia)
            .btnImprimirClick(ComboImpre->currentIndex(), ComboImpre->currentData().toString());
    });
}
void TFPrin::btnAjustaProcClick() {
    execucaoUnica([this] {
        AjustaIndices ajuste(m_dm, m_dmArq, m_contexto);
        ajuste.defineInterrupcao(interrupcao());
        ajuste.executa({checkPro->isChecked(), checkIPT->isChecked(), checkMBL->isChecked()});
    });
}

void TFPrin::btnCompactaClick() {
    execucaoUnica([this] {
        CompactaAnexos ferramenta(
            m_dm, m_dmArq, m_contexto, m_dm.msg, platform::qtEventPump(), PegaDiretorioTemp(),
            [this](int feitos, int total) {
                ProgressoComp->setTotalParts(total);
                ProgressoComp->setPartsComplete(feitos);
            },
            [this](bool mostra) { MostraCarregando(mostra); });
        ferramenta.defineInterrupcao(interrupcao());
        ferramenta.executa();
    });
}

void TFPrin::btnEncriptarClick() {
    execucaoUnica([this] {
        Base64Anexos ferramenta(m_dm, m_dmArq, m_contexto, m_dm.msg, m_pastaBase64);
        ferramenta.defineInterrupcao(interrupcao());
        ferramenta.codifica();
    });
}

void TFPrin::btnDecripClick() {
    execucaoUnica([this] {
        Base64Anexos ferramenta(m_dm, m_dmArq, m_contexto, m_dm.msg, m_pastaBase64);
        ferramenta.defineInterrupcao(interrupcao());
        ferramenta.decodifica();
    });
}
