// The controls of the main window, their texts and their places.

#include "UPrin.h"

#include "AnimacaoCarregando.h"
#include "ColunasLog.h"
#include "EditMinusculas.h"
#include "ProgressoPartes.h"
#include "errorlog/LogGridDelegate.h"
#include "errorlog/LogTableModel.h"
#include "errorlog/RowIndicatorHeader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Dark green is the text colour of the three maintenance explanations; pure red is the colour of
// the warning under the corrections grid.
const QColor kVerde(0x00, 0x80, 0x00);
const QColor kVermelho(0xFF, 0x00, 0x00);

// Builds a widget with the given arguments followed by the parent, as Qt constructors take it, and
// names it: cria<QLabel>("Label1", PanelTopo, texto) calls QLabel(texto, PanelTopo). The parent
// owns and later deletes it, and tests find it by the name.
template <typename W, typename... Args>
W* cria(const char* nome, QWidget* pai, Args&&... args) {
    auto* widget = new W(std::forward<Args>(args)..., pai);
    widget->setObjectName(QString::fromLatin1(nome));
    return widget;
}

QLabel* rotulo(const char* nome, const QString& texto, QWidget* pai) {
    return cria<QLabel>(nome, pai, texto);
}

// Changes a copy of the widget's font and sets it back; children without their own font take it
// too, as PanelRodape's buttons do.
void negrito(QWidget* widget) {
    QFont fonte = widget->font();
    fonte.setBold(true);
    widget->setFont(fonte);
}

// Only the WindowText role changes, which is the role a QLabel draws its text with.
void corDoTexto(QWidget* widget, const QColor& cor) {
    QPalette paleta = widget->palette();
    paleta.setColor(QPalette::WindowText, cor);
    widget->setPalette(paleta);
}

// A framed panel, raised unless told otherwise; the busy panel is the one sunken.
QFrame* painel(const char* nome, QWidget* pai, QFrame::Shadow sombra = QFrame::Raised) {
    auto* frame = cria<QFrame>(nome, pai);
    frame->setFrameStyle(QFrame::Panel | sombra);
    return frame;
}

} // namespace

// The order matters: the central widget must exist before criaTopo and criaRodape, which parent to
// centralWidget(), and PG must exist before the three pages, which parent to it and add themselves
// as tabs.
void TFPrin::criaControles() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("Centro"));
    setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    criaTopo();
    PG = cria<QTabWidget>("PG", central);
    criaPaginaResultados();
    criaPaginaCorrecao();
    criaPaginaManutencao();
    criaRodape();
    layout->addWidget(PanelTopo);
    // Stretch 1 gives the tabs all the height the fixed top and bottom panels leave.
    layout->addWidget(PG, 1);
    layout->addWidget(PanelRodape);
    // Built last and outside the layout; the busy panel it makes is a child of the window itself.
    criaStatusECarregando();
}

void TFPrin::criaTopo() {
    PanelTopo = painel("PanelTopo", centralWidget());
    // Fixed height for the grid's three rows: labels, choices and the warning check box.
    PanelTopo->setFixedHeight(66);
    Label1 = rotulo("Label1", QStringLiteral("Origem dos Arquivos"), PanelTopo);
    ComboOrigem = cria<QComboBox>("ComboOrigem", PanelTopo);
    // Index 0 is the folder the system defines, index 1 a chosen one; the combo starts on 0.
    ComboOrigem->addItems({QStringLiteral("Definido pelo Sistema"), QStringLiteral("Escolhido")});
    ComboOrigem->setCurrentIndex(0);
    ComboOrigem->setMinimumWidth(160);
    Label2 =
        rotulo("Label2", QStringLiteral("Selecione a Pasta onde estão armazenados os arquivos"), PanelTopo);
    PathOrigem = cria<QLineEdit>("PathOrigem", PanelTopo);
    // Read-only, so no path can be typed into it.
    PathOrigem->setReadOnly(true);
    btnOrigem = cria<QToolButton>("btnOrigem", PanelTopo);
    btnOrigem->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    btnOrigem->setAutoRaise(true);
    CheckResolve = cria<QCheckBox>("CheckResolve", PanelTopo,
                                   QStringLiteral("Considerar as mensagens de ADVERTÊNCIA como resolvido."));
    // ClickFocus keeps the check box out of the Tab chain; only a mouse click gives it focus.
    CheckResolve->setFocusPolicy(Qt::ClickFocus);

    // Row 0 holds the labels, row 1 the combo, path and folder button, row 2 the check box across
    // all three columns; column 1 stretches, so the path field takes the spare width.
    auto* grade = new QGridLayout(PanelTopo);
    grade->setContentsMargins(8, 3, 8, 3);
    grade->setHorizontalSpacing(8);
    grade->setVerticalSpacing(1);
    grade->addWidget(Label1, 0, 0);
    grade->addWidget(ComboOrigem, 1, 0);
    grade->addWidget(Label2, 0, 1, 1, 2);
    grade->addWidget(PathOrigem, 1, 1);
    grade->addWidget(btnOrigem, 1, 2);
    grade->addWidget(CheckResolve, 2, 0, 1, 3);
    grade->setColumnStretch(1, 1);
}

void TFPrin::criaPaginaResultados() {
    tbMemo = cria<QWidget>("tbMemo", PG);
    PG->addTab(tbMemo, QStringLiteral("Resultados"));
    MemoReg = cria<QTextEdit>("MemoReg", tbMemo);
    MemoReg->setReadOnly(true);
    MemoReg->setAcceptRichText(true);
    MemoReg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The TypeWriter hint and fixed pitch make the font fall back to another monospaced one if
    // Courier New is absent.
    QFont fixa(QStringLiteral("Courier New"), 8);
    fixa.setStyleHint(QFont::TypeWriter);
    fixa.setFixedPitch(true);
    MemoReg->setFont(fixa);
    // The document's default font is set too, so inserted rich text without its own font keeps the
    // fixed one.
    MemoReg->document()->setDefaultFont(fixa);
    ProgressoTotal = cria<ProgressoPartes>("ProgressoTotal", tbMemo);
    ProgressARQ = cria<ProgressoPartes>("ProgressARQ", tbMemo);
    for (auto* barra : {ProgressoTotal, ProgressARQ}) {
        barra->setFixedHeight(18);
    }

    auto* layout = new QVBoxLayout(tbMemo);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);
    // The memo takes all spare height; the two 18-pixel bars stay under it.
    layout->addWidget(MemoReg, 1);
    layout->addWidget(ProgressoTotal);
    layout->addWidget(ProgressARQ);
}

void TFPrin::criaPaginaCorrecao() {
    tbCorrecao = cria<QWidget>("tbCorrecao", PG);
    PG->addTab(tbCorrecao, QStringLiteral("Correções"));
    Label9 =
        rotulo("Label9",
               QStringLiteral("Utilize esta tela para corrigir os anexos que estão faltando para importar. \n"
                              "Copie o arquivo faltante para a pasta de anexos e refaça a importação. \n"
                              "Caso não houver problemas com o registro abaixo listado, marque o anexo como "
                              "resolvido."),
               tbCorrecao);
    Label9->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    negrito(Label9);
    checkTodos = cria<QCheckBox>("checkTodos", tbCorrecao, QStringLiteral("Marcar todos"));
    checkTodos->setToolTip(QStringLiteral("Marcar Todos"));
    DBGrid1 = cria<QTableView>("DBGrid1", tbCorrecao);
    // The grid is never edited in place: a click in column 0 toggles the row's TIPO_LOG between
    // ERRO and CORRIGIR through Corrections::DBGrid1CellClick.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One current cell, as the grid moves cell by cell; its colour is the
    // delegate's.
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The arrows move between the cells; Tab leaves the grid, else a
    // keyboard could never reach "Resolver Erros" below it.
    DBGrid1->setTabKeyNavigation(false);
    // The vertical header is the row-indicator one, 18 pixels a row and fixed to its own width.
    DBGrid1->setVerticalHeader(new RowIndicatorHeader(DBGrid1));
    DBGrid1->verticalHeader()->setDefaultSectionSize(18);
    DBGrid1->verticalHeader()->setFixedWidth(RowIndicatorHeader::kWidth);
    // Interactive lets the user drag column widths; configuraColunasDBGrid1 sets the starting
    // ones.
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid1->horizontalHeader()->setHighlightSections(false);
    // The status column is 20 pixels wide, narrower than the style's least.
    DBGrid1->horizontalHeader()->setMinimumSectionSize(StatusIcons::kSize + 2);
    // Until the error log is opened the grid shows its columns over no rows.
    m_modeloLog = std::make_unique<LogTableModel>(CdsLog);
    // m_modeloLog is declared after CdsLog, so it is destroyed first, as the header requires.
    DBGrid1->setModel(m_modeloLog.get());
    // The delegate draws the status pictures from IMG; parented to the grid, it goes with it.
    DBGrid1->setItemDelegate(new LogGridDelegate(IMG, DBGrid1));
    // Runs after setModel: without a model the column setup returns at once.
    configuraColunasDBGrid1();

    Panel1 = painel("Panel1", tbCorrecao);
    Label8 = rotulo(
        "Label8",
        QStringLiteral(
            "ATENÇÃO: Este procedimento irá somente tirar a obrigatoriedade de importar o documento "
            "faltante.\n"
            "O recomendado é procurar o arquivo faltante e copia-lo para a pasta onde se encontra os "
            "anexos do sistema. \n"
            "Logo após isso executar a importação novamente. Caso não tenha importancia os erros acima "
            "mencionados, basta marca-los e corrigi-los. Logo após refaça a importação."),
        Panel1);
    Label8->setWordWrap(true);
    corDoTexto(Label8, kVermelho);
    btnCorrige = cria<QPushButton>("btnCorrige", Panel1, QStringLiteral("Resolver Erros"));
    btnCorrige->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    CheckAgrupado = cria<QCheckBox>("CheckAgrupado", Panel1, QStringLiteral("Update Agrupado."));
    CheckAgrupado->setToolTip(QStringLiteral("Realizar um update na tabela no final"));

    // Button above check box, pushed up by the stretch; Label8 beside them gets the spare width.
    auto* direita = new QVBoxLayout;
    direita->addWidget(btnCorrige);
    direita->addWidget(CheckAgrupado);
    direita->addStretch();
    auto* rodape = new QHBoxLayout(Panel1);
    rodape->setContentsMargins(6, 4, 6, 4);
    rodape->addWidget(Label8, 1);
    rodape->addLayout(direita);

    auto* layout = new QVBoxLayout(tbCorrecao);
    layout->setContentsMargins(2, 4, 2, 2);
    layout->setSpacing(3);
    layout->addWidget(Label9);
    layout->addWidget(checkTodos);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(Panel1);
}

// Walks kColunasLog and the model's columns together and stops at the shorter, so entries beyond
// the model's column count are skipped. Each column is hidden when not visivel; a largura of zero
// or less keeps the header's current width.
void TFPrin::configuraColunasDBGrid1() {
    QAbstractItemModel* modelo = DBGrid1->model();
    if (modelo == nullptr) {
        return;
    }
    for (int i = 0; i < static_cast<int>(kColunasLog.size()) && i < modelo->columnCount(); ++i) {
        const ColunaLog& coluna = kColunasLog[static_cast<std::size_t>(i)];
        DBGrid1->setColumnHidden(i, !coluna.visivel);
        if (coluna.largura > 0) {
            DBGrid1->setColumnWidth(i, coluna.largura);
        }
    }
}

void TFPrin::criaPaginaManutencao() {
    tbManutencao = cria<QWidget>("tbManutencao", PG);
    PG->addTab(tbManutencao, QStringLiteral("Manutenção"));

    btnExtensoes = cria<QPushButton>("btnExtensoes", tbManutencao, QStringLiteral("Extensões"));
    Label10 =
        rotulo("Label10",
               QStringLiteral("Contem todas as extensões válidas para a importação. Caso queira incluir "
                              "alguma outra extensão, clique aqui."),
               tbManutencao);
    btnCompacta = cria<QPushButton>("btnCompacta", tbManutencao, QStringLiteral("Compactar Anexos"));
    Label11 =
        rotulo("Label11",
               QStringLiteral("Para Imagens: O sistema irá compressar as imagem do tipo JPG, BMP, PNG para "
                              "diminuir seu tamanho,  sem perder a qualidade da imagem.  Resultado de "
                              "compressão é de no maximo 90% do tamanho original do arquivo.\n"
                              "Para os Documentos: todos os anexos serão compactados (zip) antes de anexar."),
               tbManutencao);
    btnAjustaProc = cria<QPushButton>("btnAjustaProc", tbManutencao, QStringLiteral("Ajustar Indices"));
    Label12 =
        rotulo("Label12",
               QStringLiteral(
                   "Ajusta os Indices do cadastro de Processos e IPTU.  (Verifica se ha anexos sem vinculo)"),
               tbManutencao);
    checkPro = cria<QCheckBox>("checkPro", tbManutencao, QStringLiteral("Processos"));
    checkIPT = cria<QCheckBox>("checkIPT", tbManutencao, QStringLiteral("Imobiliário"));
    checkMBL = cria<QCheckBox>("checkMBL", tbManutencao, QStringLiteral("Mobiliário"));
    btnEncriptar = cria<QPushButton>("btnEncriptar", tbManutencao, QStringLiteral("Encrip"));
    btnDecrip = cria<QPushButton>("btnDecrip", tbManutencao, QStringLiteral("Decrip"));
    // Hidden for good: nothing makes them visible. They keep their places
    // over the tab, outside its layout.
    btnEncriptar->setGeometry(770, 6, 52, 33);
    btnDecrip->setGeometry(770, 42, 52, 33);
    btnEncriptar->hide();
    btnDecrip->hide();
    // Fixes the Tab order between the two hidden buttons.
    setTabOrder(btnEncriptar, btnDecrip);
    ProgressoComp = cria<ProgressoPartes>("ProgressoComp", tbManutencao);
    ProgressoComp->setFixedHeight(18);

    // Equal minimum sizes keep the three action buttons aligned in column 0.
    for (auto* botao : {btnExtensoes, btnCompacta, btnAjustaProc}) {
        botao->setMinimumSize(130, 30);
    }
    for (auto* label : {Label10, Label11, Label12}) {
        label->setWordWrap(true);
        negrito(label);
        corDoTexto(label, kVerde);
    }

    // The three check boxes sit left in one row, under Label12, in the cell beside btnAjustaProc.
    auto* marcas = new QHBoxLayout;
    marcas->addWidget(checkPro);
    marcas->addWidget(checkIPT);
    marcas->addWidget(checkMBL);
    marcas->addStretch();
    auto* ajuste = new QVBoxLayout;
    ajuste->addWidget(Label12);
    ajuste->addLayout(marcas);

    // Rows 0 to 2 pair a top-aligned button with its wrapped text; row 3 stays empty and row 4
    // takes all spare height, so the progress bar in row 5 sits at the bottom across both columns.
    auto* grade = new QGridLayout(tbManutencao);
    grade->setContentsMargins(17, 12, 17, 2);
    grade->setHorizontalSpacing(12);
    grade->setVerticalSpacing(14);
    grade->addWidget(btnExtensoes, 0, 0, Qt::AlignTop);
    grade->addWidget(Label10, 0, 1);
    grade->addWidget(btnCompacta, 1, 0, Qt::AlignTop);
    grade->addWidget(Label11, 1, 1);
    grade->addWidget(btnAjustaProc, 2, 0, Qt::AlignTop);
    grade->addLayout(ajuste, 2, 1);
    grade->setRowStretch(4, 1);
    grade->addWidget(ProgressoComp, 5, 0, 1, 2);
    grade->setColumnStretch(1, 1);

    // Made after the grid's widgets, the panel is stacked above them, as Qt draws later siblings
    // on top.
    criaPainelExtensoes();

    // The SQL history floats over the tab where Ctrl+F6 puts it.
    MemoHisto = cria<QPlainTextEdit>("MemoHisto", tbManutencao);
    MemoHisto->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoHisto->hide();
}

// The panel floats over the tab at a fixed place, outside its layout; the filled background keeps
// the controls below from showing through. It starts hidden.
void TFPrin::criaPainelExtensoes() {
    PanelEXT = painel("PanelEXT", tbManutencao);
    PanelEXT->setAutoFillBackground(true);
    PanelEXT->setGeometry(180, 40, 440, 214);
    auto* titulo = rotulo("LabelTituloEXT", QStringLiteral("Definição de Extensões"), PanelEXT);
    titulo->setAlignment(Qt::AlignCenter);
    titulo->setFixedHeight(24);
    titulo->setStyleSheet(QStringLiteral("QLabel { color: white; font-weight: bold; background: "
                                         "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #0B2F6B, "
                                         "stop:1 #5C8FD6); }"));
    auto* rotuloDoc = rotulo("LabelExtDOC", QStringLiteral("Extensões de Arquivos de Documentos"), PanelEXT);
    edtExtDOC = cria<EditMinusculas>("edtExtDOC", PanelEXT);
    auto* rotuloImg = rotulo("LabelExtIMG", QStringLiteral("Extensões de Arquivos de Imagens"), PanelEXT);
    edtExtIMG = cria<EditMinusculas>("edtExtIMG", PanelEXT);
    // The same comma-separated form as ExtDOCPadrao and ExtIMGPadrao, such as "doc,docx,pdf".
    auto* observacao = rotulo(
        "LabelObsEXT", QStringLiteral("Obs.: Fazer a separação das extensões com uma virgula."), PanelEXT);
    btnVoltar = cria<QPushButton>("btnVoltar", PanelEXT, QStringLiteral("Fechar"));
    btnVoltar->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    // The stretch pushes "Fechar" to the right; the body's stretch above keeps it at the bottom.
    auto* botao = new QHBoxLayout;
    botao->addStretch();
    botao->addWidget(btnVoltar);
    auto* layout = new QVBoxLayout(PanelEXT);
    layout->setContentsMargins(2, 2, 2, 6);
    layout->setSpacing(3);
    layout->addWidget(titulo);
    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(10, 4, 10, 0);
    corpo->setSpacing(3);
    corpo->addWidget(rotuloDoc);
    corpo->addWidget(edtExtDOC);
    corpo->addSpacing(4);
    corpo->addWidget(rotuloImg);
    corpo->addWidget(edtExtIMG);
    corpo->addSpacing(4);
    corpo->addWidget(observacao);
    corpo->addStretch();
    corpo->addLayout(botao);
    layout->addLayout(corpo, 1);
    PanelEXT->hide();
}

void TFPrin::criaRodape() {
    PanelRodape = painel("PanelRodape", centralWidget());
    PanelRodape->setFixedHeight(43);
    // Bold here reaches every footer child that has no font of its own.
    negrito(PanelRodape);
    btnImprimir = cria<QPushButton>("btnImprimir", PanelRodape, QStringLiteral("&Imprimir"));
    btnImprimir->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    Label3 = rotulo("Label3", QStringLiteral("Tipo de Impressão"), PanelRodape);
    ComboImpre = cria<QComboBox>("ComboImpre", PanelRodape);
    // Each pair is the shown text and the item data: index 1 shows "Com Erro" and carries "ERRO",
    // the TIPO_LOG value Corrections uses. The u"" literals are UTF-16, read as such, so accented
    // texts come through as written.
    const std::pair<const char16_t*, const char16_t*> tipos[] = {
        {u"Todos", u"TODOS"},
        {u"Com Erro", u"ERRO"},
        {u"Feito com Sucesso", u"SUCESSO"},
        {u"Com Advertência", u"ADVERTENCIA"},
        {u"Tabela sem Anexos", u"VAZIO"},
    };
    for (const auto& [texto, valor] : tipos) {
        ComboImpre->addItem(QString::fromUtf16(texto), QString::fromUtf16(valor));
    }
    ComboImpre->setCurrentIndex(0);
    btnErros = cria<QPushButton>("btnErros", PanelRodape, QStringLiteral("&Corrigir Erros"));
    btnErros->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
    BtnConfirma = cria<QPushButton>("BtnConfirma", PanelRodape, QStringLiteral("&Importar"));
    BtnConfirma->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    BtnSair = cria<QPushButton>("BtnSair", PanelRodape, QStringLiteral("&Sair"));
    BtnSair->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    for (auto* botao : {btnImprimir, btnErros, BtnConfirma, BtnSair}) {
        botao->setMinimumSize(100, 30);
    }

    auto* layout = new QHBoxLayout(PanelRodape);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(6);
    layout->addWidget(btnImprimir);
    layout->addSpacing(6);
    layout->addWidget(Label3);
    layout->addWidget(ComboImpre);
    // The stretch keeps the print controls left and the three action buttons right.
    layout->addStretch(1);
    layout->addWidget(btnErros);
    layout->addWidget(BtnConfirma);
    layout->addWidget(BtnSair);
}

void TFPrin::criaStatusECarregando() {
    // The two panels take "StatusBar1Painel0" and "StatusBar1Painel1" as object names, not their
    // field names; textoStatus reads panel 0 as the operator and 1 as the source folder.
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    StatusPainel0 = cria<QLabel>("StatusBar1Painel0", statusBar());
    StatusPainel0->setFixedWidth(200);
    StatusPainel1 = cria<QLabel>("StatusBar1Painel1", statusBar(), QStringLiteral("Destino: "));
    StatusPainel1->setMinimumWidth(50);
    statusBar()->addWidget(StatusPainel0);
    // Panel 0 stays 200 pixels wide; panel 1, stretch 1, takes the rest.
    statusBar()->addWidget(StatusPainel1, 1);
    statusBar()->setSizeGripEnabled(false);

    // A child of the window itself, outside every layout, at a fixed place over the centre area;
    // created after the central widget, it is stacked above it. It starts hidden.
    PCarregando = painel("PCarregando", this, QFrame::Sunken);
    PCarregando->setAutoFillBackground(true);
    PCarregando->setGeometry(324, 242, 185, 77);
    RxGIFAnimator1 = cria<AnimacaoCarregando>("RxGIFAnimator1", PCarregando);
    auto* layout = new QVBoxLayout(PCarregando);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(RxGIFAnimator1);
    PCarregando->hide();

    // Only the 100-millisecond interval is set here; nothing in this code starts the timer.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
}
