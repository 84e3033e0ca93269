// The system asks the program to end (SIGTERM) while one of the runs that
// hold the window's thread from start to end is in progress: "Resolver
// Erros" row by row and grouped, "Ajustar Indices", and the two Base64
// tools. They pump no window events, so the request must reach them through
// the check they make between their rows: the run stops at its next row,
// what it committed is whole, the process ends in order, and the next run
// completes the rest.

#include "ProgramaReal.h"

#include "fixtures/PedidosDeServico.h"
#include "fixtures/ProductEnvironment.h"
#include "platform/datasets/MemoryTable.h"
#include "platform/firebird/Transaction.h"
#include "workstation/import/ResultLog.h"
#include "workstation/tools/Base64Anexos.h"
#include "workstation/tools/Base64EmLinhas.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLockFile>
#include <QSet>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <optional>
#include <ostream>

using apptest::ProgramaReal;
using fixtures::ProductEnvironment;
using testsupport::base64EmLinhas;

namespace {

// How much of a run's work is done, out of how much there is.
struct Andamento {
    int feitos = 0;
    int total = 0;
};

int conta(platform::fb::Connection& banco, const QString& sql) {
    return banco.select(sql).first()[0].toInt();
}

QByteArray le(const QString& caminho) {
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

// The Base64 tools work in a fixed folder of the machine, which the program
// never creates. The test makes what is missing and removes what it made,
// the files the runs wrote included, whatever happens. Another test may
// want the folder at the same time: they take turns by a lock file in a
// folder that always exists.
class PastaBase64Fixa {
public:
    // The documents of these tests carry this extension, so that their
    // files are told from anything else in the folder.
    static inline const QString kExtensao = QStringLiteral("sinal");

    PastaBase64Fixa() : m_trava(QStringLiteral("/var/tmp/CargaAnexos-Base64.lock")) {
        // Only a holder that died leaves its lock to be taken over, however
        // long a living one keeps it.
        m_trava.setStaleLockTime(0);
        m_travada = m_trava.tryLock(300000);
        EXPECT_TRUE(m_travada) << "the Base64 folder stayed locked: " << m_trava.error();
        if (!m_travada) {
            return;
        }
        QStringList faltam; // the outermost first
        for (QString pasta = QDir::cleanPath(ret()); !QDir(pasta).exists();
             pasta = QDir::cleanPath(pasta + QStringLiteral("/.."))) {
            faltam.prepend(pasta);
        }
        for (const QString& pasta : faltam) {
            EXPECT_TRUE(QDir().mkdir(pasta)) << pasta.toStdString();
            m_criadas.prepend(pasta);
        }
        for (const QString& pasta : {PastaBase64, ret()}) {
            for (const QString& nome : QDir(pasta).entryList(QDir::Files)) {
                // Left by a run of this test that was killed before it could
                // clean up: they would pass for this run's work.
                if (nome.endsWith(QLatin1Char('.') + kExtensao)) {
                    QFile::remove(pasta + nome);
                } else {
                    m_antes.insert(pasta + nome);
                }
            }
        }
    }
    ~PastaBase64Fixa() {
        if (!m_travada) {
            return;
        }
        for (const QString& pasta : {ret(), PastaBase64}) {
            for (const QString& nome : QDir(pasta).entryList(QDir::Files)) {
                if (!m_antes.contains(pasta + nome)) {
                    QFile::remove(pasta + nome);
                }
            }
        }
        for (const QString& pasta : m_criadas) {
            QDir().rmdir(pasta);
        }
        m_trava.unlock();
    }
    PastaBase64Fixa(const PastaBase64Fixa&) = delete;
    PastaBase64Fixa& operator=(const PastaBase64Fixa&) = delete;

    bool pronta() const { return m_travada; }
    static QString ret() { return PastaBase64 + QStringLiteral("ret/"); }

private:
    QLockFile m_trava;
    bool m_travada = false;
    QStringList m_criadas; // the innermost first
    QSet<QString> m_antes; // files that were there before
};

// --- Corrections ----------------------------------------------------------

// Service requests, each with two attachments whose files were missing; the
// error log lists every attachment.
constexpr int kAnexosPorPedido = 2;
constexpr int kLoteAgrupado = 100; // rows of one statement pair in the grouped mode

void preparaCorrecoes(ProductEnvironment& env, int pedidos) {
    fixtures::pedidosDeServico(env.main(), pedidos, kAnexosPorPedido);
    platform::data::MemoryTable log;
    ResultLog::defineCdsLog(log);
    log.createDataSet();
    for (int r = 1; r <= pedidos; ++r) {
        for (int a = 1; a <= kAnexosPorPedido; ++a) {
            log.append(
                {{QStringLiteral("TIPO_LOG"), QStringLiteral("ERRO")},
                 {QStringLiteral("FORM_LOG"), QStringLiteral("Solicitação de Serviços")},
                 {QStringLiteral("REG_LOG"),
                  QStringLiteral("Registro nº: %1 - %2").arg(r, 4, 10, QLatin1Char('0')).arg(a)},
                 {QStringLiteral("MSG_LOG"), QStringLiteral("Arquivo não encontrado na Pasta Origem!")},
                 {QStringLiteral("TAB_FIL_LOG"), QStringLiteral("AG_ANEXOS_SS")},
                 {QStringLiteral("CHV_FIL_LOG"),
                  QStringLiteral("COD_EMP_ANS||'|'||COD_SS_ANS||'|'||EXERC_SS_ANS||'|'||COD_ANS")},
                 {QStringLiteral("REG_FIL_LOG"), QStringLiteral("1|%1|2024|%2").arg(r).arg(a)},
                 {QStringLiteral("TAB_PAI_LOG"), QStringLiteral("AG_CADSS")},
                 {QStringLiteral("CHV_PAI_LOG"), QStringLiteral("COD_EMP_CSS||'|'||COD_CSS||'|'||EXERC_CSS")},
                 {QStringLiteral("REG_PAI_LOG"), QStringLiteral("1|%1|2024").arg(r)},
                 {QStringLiteral("PATH_LOG"), QStringLiteral("falta.pdf")}});
        }
    }
    log.saveToFile(env.root() + QStringLiteral("LOG_ERROS_IMP_ARQ.XML"));
}

int correcoesFeitas(ProductEnvironment& env, int) {
    return conta(env.main(), QStringLiteral("SELECT COUNT(*) FROM AG_ANEXOS_SS WHERE COD_IMP_ARQ = 999999"));
}

// An attachment is marked together with its request, in the same row or
// batch: no marked attachment under an unmarked request, no request marked
// alone.
Andamento confereCorrecoes(ProductEnvironment& env, int pedidos) {
    EXPECT_EQ(
        conta(env.main(), QStringLiteral("SELECT COUNT(*) FROM AG_ANEXOS_SS A JOIN AG_CADSS P ON "
                                         "P.COD_EMP_CSS = A.COD_EMP_ANS AND P.COD_CSS = A.COD_SS_ANS AND "
                                         "P.EXERC_CSS = A.EXERC_SS_ANS WHERE A.COD_IMP_ARQ = 999999 AND "
                                         "P.COD_IMP_ARQ IS NULL")),
        0)
        << "an attachment was marked without its request";
    EXPECT_EQ(
        conta(env.main(), QStringLiteral("SELECT COUNT(*) FROM AG_CADSS P WHERE P.COD_IMP_ARQ = 999999 AND "
                                         "NOT EXISTS (SELECT 1 FROM AG_ANEXOS_SS A WHERE A.COD_EMP_ANS = "
                                         "P.COD_EMP_CSS AND A.COD_SS_ANS = P.COD_CSS AND A.EXERC_SS_ANS = "
                                         "P.EXERC_CSS AND A.COD_IMP_ARQ = 999999)")),
        0)
        << "a request was marked without any of its attachments";
    return {correcoesFeitas(env, pedidos), pedidos * kAnexosPorPedido};
}

Andamento confereCorrecoesAgrupadas(ProductEnvironment& env, int pedidos) {
    const Andamento andamento = confereCorrecoes(env, pedidos);
    EXPECT_EQ(andamento.feitos % kLoteAgrupado, 0) << "a batch was left half done";
    return andamento;
}

// --- Index adjustment -----------------------------------------------------

// Pairs of business records whose one image index holds the rows of both:
// one record of each pair gets an index of its own, drawn from the
// generator above every index the records hold now.
constexpr int kPrimeiroIndiceNovo = 100000;

void preparaAjuste(ProductEnvironment& env, int pares) {
    env.main().execute(
        QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= %1) DO BEGIN "
                       "INSERT INTO LI_MOBIL (COD_EMP_MBL, COD_MBL, INDICE_IMG_MBL) VALUES "
                       "(1, 2 * :i, :i); "
                       "INSERT INTO LI_MOBIL (COD_EMP_MBL, COD_MBL, INDICE_IMG_MBL) VALUES "
                       "(1, 2 * :i + 1, :i); i = i + 1; END END")
            .arg(pares));
    env.archive().execute(
        QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= %1) DO BEGIN "
                       "INSERT INTO FT_IMAGENS (INDICE_IMG, SEQ_IMG, CHAVE_KVR_IMG, FORM_IMG) "
                       "VALUES (:i, 1, '1|' || (2 * :i), 'FCadEmpre'); "
                       "INSERT INTO FT_IMAGENS (INDICE_IMG, SEQ_IMG, CHAVE_KVR_IMG, FORM_IMG) "
                       "VALUES (:i, 2, '1|' || (2 * :i + 1), 'FCadEmpre'); i = i + 1; END END")
            .arg(pares));
    env.archive().execute(
        QStringLiteral("ALTER SEQUENCE GEN_FT_IMAGENS_ID RESTART WITH %1").arg(kPrimeiroIndiceNovo));
}

int ajustesFeitos(ProductEnvironment& env, int) {
    return conta(
        env.main(),
        QStringLiteral("SELECT COUNT(*) FROM LI_MOBIL WHERE INDICE_IMG_MBL >= %1").arg(kPrimeiroIndiceNovo));
}

// Every business record's rows lie under the index it registers, with their
// sequences; of each pair at most one record moved, the other kept the
// pair's index, and no two records share a new one.
Andamento confereAjuste(ProductEnvironment& env, int pares) {
    QHash<QString, qint64> registrado;
    for (const auto& registro :
         env.main().select(QStringLiteral("SELECT COD_MBL, INDICE_IMG_MBL FROM LI_MOBIL"))) {
        registrado.insert(QStringLiteral("1|") + registro[0].toString(), registro[1].toInt64());
    }
    EXPECT_EQ(registrado.size(), 2 * pares);
    const auto linhas = env.archive().select(QStringLiteral(
        "SELECT CHAVE_KVR_IMG, INDICE_IMG, SEQ_IMG FROM FT_IMAGENS WHERE FORM_IMG = 'FCadEmpre'"));
    EXPECT_EQ(linhas.size(), 2 * pares);
    for (const auto& linha : linhas) {
        const QString chave = linha[0].toString();
        EXPECT_EQ(linha[1].toInt64(), registrado.value(chave, -1))
            << chave.toStdString() << " lies elsewhere";
        EXPECT_EQ(linha[2].toInt(), chave.section(QLatin1Char('|'), 1).toInt() % 2 + 1)
            << chave.toStdString();
    }
    QSet<qint64> novos;
    for (int i = 1; i <= pares; ++i) {
        const qint64 par = registrado.value(QStringLiteral("1|%1").arg(2 * i));
        const qint64 impar = registrado.value(QStringLiteral("1|%1").arg(2 * i + 1));
        EXPECT_TRUE(par == i || impar == i) << "pair " << i << ": " << par << ", " << impar;
        for (const qint64 indice : {par, impar}) {
            if (indice >= kPrimeiroIndiceNovo) {
                novos.insert(indice);
            }
        }
    }
    const int feitos = ajustesFeitos(env, pares);
    EXPECT_EQ(novos.size(), feitos) << "two records share a new index";
    return {feitos, pares};
}

// --- Base64 tools ---------------------------------------------------------

// The stored document of row `indice`-1, different for every row.
QByteArray documento(int indice) {
    return QStringLiteral("documento %1; ").arg(indice).toLatin1().repeated(1000);
}

QString arquivoDoDocumento(const QString& pasta, int indice, const QString& sufixo = {}) {
    return pasta + QStringLiteral("%1-1%2.").arg(indice).arg(sufixo) + PastaBase64Fixa::kExtensao;
}

// As an encode run leaves them when `codificados`, else as stored.
void guardaDocumentos(ProductEnvironment& env, int documentos, bool codificados) {
    platform::fb::Transaction carga(env.archive());
    for (int i = 1; i <= documentos; ++i) {
        const QByteArray conteudo = codificados ? base64EmLinhas(documento(i)) : documento(i);
        carga.execute(
            QStringLiteral(
                "INSERT INTO FT_DOCUMENTOS (INDICE_DOC, SEQ_DOC, CHAVE_KVR_DOC, FORM_DOC, EXTENSAO_DOC, "
                "DOCUMENTO_DOC, OBSERV_DOC, COD_CNTPET_DOC) VALUES (?, 1, ?, 'FCadAJProcessos', ?, ?, ?, ?)"),
            {i, QStringLiteral("1|%1|2024").arg(i), PastaBase64Fixa::kExtensao, conteudo,
             codificados ? platform::fb::Value(QString::fromLatin1(conteudo)) : platform::fb::Value(),
             codificados ? platform::fb::Value(QStringLiteral("S")) : platform::fb::Value()});
    }
    carga.commit();
}

void preparaCodificacao(ProductEnvironment& env, int documentos) {
    guardaDocumentos(env, documentos, false);
}

int codificados(ProductEnvironment& env, int) {
    return conta(env.archive(),
                 QStringLiteral("SELECT COUNT(*) FROM FT_DOCUMENTOS WHERE COD_CNTPET_DOC = 'S'"));
}

// Each document is either encoded whole, its files written and its row
// marked, or untouched and without files.
Andamento confereCodificacao(ProductEnvironment& env, int documentos) {
    const auto linhas = env.archive().select(
        QStringLiteral("SELECT INDICE_DOC, DOCUMENTO_DOC, OBSERV_DOC, COD_CNTPET_DOC FROM FT_DOCUMENTOS"));
    EXPECT_EQ(linhas.size(), documentos);
    int feitos = 0;
    for (const auto& linha : linhas) {
        const int indice = linha[0].toInt();
        const QByteArray original = documento(indice);
        const QString copia = arquivoDoDocumento(PastaBase64, indice);
        const QString novo = arquivoDoDocumento(PastaBase64, indice, QStringLiteral("-NOVO"));
        if (linha[3].isNull()) {
            EXPECT_TRUE(linha[1].toByteArray() == original) << indice << ": an unmarked row was changed";
            EXPECT_TRUE(linha[2].isNull()) << indice;
            EXPECT_FALSE(QFile::exists(copia) || QFile::exists(novo))
                << indice << ": files written for a row left unmarked";
            continue;
        }
        ++feitos;
        const QByteArray texto = base64EmLinhas(original);
        EXPECT_EQ(linha[3].toString(), QStringLiteral("S")) << indice;
        // Once: a row encoded again would hold the text of its text.
        EXPECT_TRUE(linha[1].toByteArray() == texto) << indice << ": the content is not its Base64 text";
        EXPECT_TRUE(linha[2].toString().toLatin1() == texto)
            << indice << ": the remark is not its Base64 text";
        EXPECT_TRUE(le(copia) == original) << indice;
        EXPECT_TRUE(le(novo) == texto) << indice;
    }
    return {feitos, documentos};
}

void preparaDecodificacao(ProductEnvironment& env, int documentos) {
    guardaDocumentos(env, documentos, true);
}

int decodificados(ProductEnvironment&, int documentos) {
    int feitos = 0;
    for (int i = 1; i <= documentos; ++i) {
        feitos +=
            QFile::exists(arquivoDoDocumento(PastaBase64Fixa::ret(), i, QStringLiteral("-MEMO"))) ? 1 : 0;
    }
    return feitos;
}

// Each document has its three files whole, or none; the rows stay marked.
Andamento confereDecodificacao(ProductEnvironment& env, int documentos) {
    EXPECT_EQ(codificados(env, documentos), documentos);
    int feitos = 0;
    for (int i = 1; i <= documentos; ++i) {
        const QString arquivos[] = {arquivoDoDocumento(PastaBase64Fixa::ret(), i),
                                    arquivoDoDocumento(PastaBase64Fixa::ret(), i, QStringLiteral("-NOVO")),
                                    arquivoDoDocumento(PastaBase64Fixa::ret(), i, QStringLiteral("-MEMO"))};
        int existem = 0;
        for (const QString& arquivo : arquivos) {
            existem += QFile::exists(arquivo) ? 1 : 0;
        }
        if (existem == 0) {
            continue;
        }
        EXPECT_EQ(existem, 3) << i << ": a document's files were left half written";
        ++feitos;
        const QByteArray original = documento(i);
        EXPECT_TRUE(le(arquivos[0]) == base64EmLinhas(original)) << i;
        EXPECT_TRUE(le(arquivos[1]) == original) << i;
        EXPECT_TRUE(le(arquivos[2]) == original) << i;
    }
    return {feitos, documentos};
}

// --- The table ------------------------------------------------------------

// The confirmation as the operator library reports it, on one line.
const QString kConfirmacao = QStringLiteral(
    "Este procedimento irá ignorar todos os registros marcados. Deseja Realmente prosseguir com esta "
    "Correção? Obs.: Após a execução desta rotina, volte a fazer a importação.");

// The boxes that end whole runs, given how much was left to do.
QString corrigidos(int) {
    return QStringLiteral("Os registros marcados foram corrigidos. Refaça a Importação!");
}
QString ajustados(int restantes) {
    return QStringLiteral("%1 Registros Ajustado!").arg(restantes);
}
QString codificado(int) {
    return QStringLiteral("Codificado!!!!!!");
}
QString decodificado(int) {
    return QStringLiteral("DECodificado!!!!!!");
}

struct Corrida {
    const char* nome;
    QString cliques; // the operator's clicks that start it
    bool usaPastaBase64 = false;
    // Of the run's data (requests, pairs, documents): enough for a run of
    // a few seconds, so that the signal comes well before its end.
    int tamanho = 0;
    void (*prepara)(ProductEnvironment&, int tamanho) = nullptr;
    // How much is done; cheap, asked while the program runs.
    int (*feitos)(ProductEnvironment&, int tamanho) = nullptr;
    // Checks that what is done is whole; answers how much is done.
    Andamento (*confere)(ProductEnvironment&, int tamanho) = nullptr;
    // The boxes shown before the first row (the signal comes after them),
    // and the box that ends a whole run.
    QStringList caixasAntes = {};
    QString (*caixaFinal)(int restantes) = nullptr;
};

void PrintTo(const Corrida& corrida, std::ostream* saida) {
    *saida << corrida.nome;
}

const Corrida kCorridas[] = {
    {.nome = "CorrectionsRowByRow",
     .cliques = QStringLiteral("btnErros,checkTodos,btnCorrige"),
     .tamanho = 250,
     .prepara = preparaCorrecoes,
     .feitos = correcoesFeitas,
     .confere = confereCorrecoes,
     .caixasAntes = {kConfirmacao},
     .caixaFinal = corrigidos},
    {.nome = "CorrectionsGrouped",
     .cliques = QStringLiteral("btnErros,checkTodos,CheckAgrupado,btnCorrige"),
     .tamanho = 600,
     .prepara = preparaCorrecoes,
     .feitos = correcoesFeitas,
     .confere = confereCorrecoesAgrupadas,
     .caixasAntes = {kConfirmacao},
     .caixaFinal = corrigidos},
    {.nome = "IndexAdjustment",
     .cliques = QStringLiteral("checkMBL,btnAjustaProc"),
     .tamanho = 200,
     .prepara = preparaAjuste,
     .feitos = ajustesFeitos,
     .confere = confereAjuste,
     .caixaFinal = ajustados},
    {.nome = "Base64Encode",
     .cliques = QStringLiteral("btnEncriptar"),
     .usaPastaBase64 = true,
     .tamanho = 200,
     .prepara = preparaCodificacao,
     .feitos = codificados,
     .confere = confereCodificacao,
     .caixaFinal = codificado},
    {.nome = "Base64Decode",
     .cliques = QStringLiteral("btnDecrip"),
     .usaPastaBase64 = true,
     .tamanho = 600,
     .prepara = preparaDecodificacao,
     .feitos = decodificados,
     .confere = confereDecodificacao,
     .caixaFinal = decodificado},
};

// The operator clicks, answers every box, and then leaves the program
// alone (`fica`) or closes the window as "&Sair" does.
QProcessEnvironment operador(const QString& cliques, bool fica) {
    QProcessEnvironment env;
    env.insert(QStringLiteral("CARGA_CLIQUES"), cliques);
    env.insert(QStringLiteral("CARGA_RESPONDE"), QStringLiteral("1"));
    env.insert(QStringLiteral("CARGA_FICA"), fica ? QStringLiteral("1") : QStringLiteral("0"));
    return env;
}

// The texts of the boxes the program showed, in order.
QStringList caixas(const QString& saida) {
    QStringList textos;
    for (const QString& linha : saida.split(QLatin1Char('\n'))) {
        if (linha.startsWith(QStringLiteral("caixa: "))) {
            textos.append(linha.mid(7));
        }
    }
    return textos;
}

// One program folder with both databases for all the cases: each empties
// the tables the cases fill before it fills its own.
class SinalDuranteCorrida : public ::testing::TestWithParam<Corrida> {
protected:
    static void SetUpTestSuite() { s_env = std::make_unique<ProductEnvironment>(); }
    static void TearDownTestSuite() { s_env.reset(); }

    void SetUp() override {
        for (const char* tabela : {"AG_ANEXOS_SS", "AG_CADSS", "LI_MOBIL"}) {
            s_env->main().execute(QStringLiteral("DELETE FROM ") + QLatin1String(tabela));
        }
        for (const char* tabela : {"FT_IMAGENS", "FT_DOCUMENTOS"}) {
            s_env->archive().execute(QStringLiteral("DELETE FROM ") + QLatin1String(tabela));
        }
        QFile::remove(s_env->root() + QStringLiteral("LOG_ERROS_IMP_ARQ.XML"));
    }

    static inline std::unique_ptr<ProductEnvironment> s_env;
};

} // namespace

TEST_P(SinalDuranteCorrida, StopsAtItsNextRowEndsTheProgramAndTheNextRunCompletesTheRest) {
    const Corrida& corrida = GetParam();
    ProductEnvironment& env = *s_env;
    std::optional<PastaBase64Fixa> pasta;
    if (corrida.usaPastaBase64) {
        ASSERT_TRUE(pasta.emplace().pronta());
    }
    corrida.prepara(env, corrida.tamanho);
    ASSERT_EQ(corrida.confere(env, corrida.tamanho).feitos, 0);

    {
        // Once the run returns, only the program's own answer to the signal
        // ends it.
        ProgramaReal programa(env.root(), {}, operador(corrida.cliques, true));
        ASSERT_TRUE(
            programa.esperaEnquantoRoda([&] { return corrida.feitos(env, corrida.tamanho) > 0; }, 60000))
            << programa.saida().toStdString();
        programa.sinal(SIGTERM);
        // A generous bound: the run stops at its next row.
        programa.terminouEmOrdem(20000);
        EXPECT_EQ(caixas(programa.saida()), corrida.caixasAntes) << programa.saida().toStdString();
    }
    const Andamento parcial = corrida.confere(env, corrida.tamanho);
    EXPECT_GT(parcial.feitos, 0);
    ASSERT_LT(parcial.feitos, parcial.total) << "the run went on to its end after the signal";

    {
        ProgramaReal programa(env.root(), {}, operador(corrida.cliques, false));
        programa.terminouEmOrdem(120000);
        EXPECT_EQ(caixas(programa.saida()),
                  corrida.caixasAntes + QStringList{corrida.caixaFinal(parcial.total - parcial.feitos)})
            << programa.saida().toStdString();
    }
    const Andamento final = corrida.confere(env, corrida.tamanho);
    EXPECT_EQ(final.feitos, final.total);
}

INSTANTIATE_TEST_SUITE_P(CorridasSemEventos, SinalDuranteCorrida, ::testing::ValuesIn(kCorridas),
                         [](const ::testing::TestParamInfo<Corrida>& caso) {
                             return std::string(caso.param.nome);
                         });
