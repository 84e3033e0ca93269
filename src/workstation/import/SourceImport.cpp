#include "SourceImport.h"

#include "database/OperatorContext.h"
#include "database/SharedText.h"
#include "database/UDM.h"
#include "platform/LocalPath.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <array>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

const QString kProcessos = QStringLiteral("FI_DVAT_PROCESSO");

// Adds the time of its scope to one step, when step times are being taken.
class StepTimer {
public:
    StepTimer(ImportStepTimes* times, qint64 ImportStepTimes::*step) : m_times(times), m_step(step) {
        if (m_times) {
            m_start = std::chrono::steady_clock::now();
        }
    }
    StepTimer(const StepTimer&) = delete;
    StepTimer& operator=(const StepTimer&) = delete;
    ~StepTimer() {
        if (m_times) {
            m_times->*m_step += std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::steady_clock::now() - m_start)
                                    .count();
        }
    }

private:
    ImportStepTimes* m_times;
    qint64 ImportStepTimes::*m_step;
    std::chrono::steady_clock::time_point m_start;
};

using Anexo = TArquivos::DadosAnexo;

// The court-submission values of a process attachment and the columns of
// the source row that hold them.
const std::array<std::pair<QVariant Anexo::*, const char*>, 8> kJuridico = {{
    {&Anexo::ENVIA, "ENVIA_JUR"},
    {&Anexo::ENVIADO, "ENVIADO_JUR"},
    {&Anexo::LOGIN_ENVIO, "LOGIN_ENVIO_JUR"},
    {&Anexo::DTA_ENVIO, "DTA_ENVIO_JUR"},
    {&Anexo::SITUACAO, "SITUACAO_JUR"},
    {&Anexo::DETSITUACAO, "DETSITUACAO_JUR"},
    {&Anexo::COD_CNTPET, "COD_CNTPET_JUR"},
    {&Anexo::PROTOCOLO_TJSP, "PROTOCOLO_TJSP_JUR"},
}};

// A strict split: blanks are ordinary characters, an empty text gives no pieces.
QStringList pieces(const QString& text) {
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('|'));
}

bool fileExists(const QString& path) {
    return QFileInfo(platform::localPath(path)).isFile();
}

QString text(const platform::fb::Row& row, const char* column) {
    return row.value(QLatin1String(column)).toString();
}

int indexOf(const QVariant& indice) {
    return indice.isValid() && !indice.isNull() ? static_cast<int>(indice.toLongLong()) : 0;
}

} // namespace

QString condicoesChave(const QString& colunas, const QString& valores) {
    const QStringList names = pieces(colunas);
    const QStringList values = pieces(valores);
    QString out;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].isEmpty()) {
            continue;
        }
        if (i >= values.size()) {
            throw std::out_of_range(
                QStringLiteral("List index out of bounds (%1): %2").arg(i).arg(valores).toStdString());
        }
        out += QStringLiteral("  AND ") + names[i] + QStringLiteral(" = ") + LiteralSQL(values[i]);
    }
    return out;
}

// A write-back held on its thread until the window's thread lets it go.
class SourceImport::Retencao {
public:
    void aguarda() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_solta.wait(lock, [this] { return m_solto; });
    }
    void solta() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_solto = true;
        }
        m_solta.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_solta;
    bool m_solto = false;
};

SourceImport::SourceImport(Tdm& dados, TDMArq& arquivos, const OperatorContext& contexto, ResultLog& log,
                           ImportScreen& screen, platform::EventPump pump)
    : m_dm(dados), m_dmArq(arquivos), m_contexto(contexto), m_log(log), m_screen(screen),
      m_pump(std::move(pump)) {}

void SourceImport::registra(const QString& codigo, const QString& texto) {
    if (m_retornoPendente) {
        // Its place is after the lines of the write-back in flight.
        m_linhasAdiadas.push_back({m_linhaAtual, codigo, texto});
        return;
    }
    const StepTimer timer(m_tempos, &ImportStepTimes::log);
    m_log.AdicionaLog(codigo, texto);
}

void SourceImport::defineLinhaAtual(const platform::fb::Row* row) {
    m_linhaAtual = row;
    if (!m_retornoPendente) {
        m_log.setCurrentRow(row);
    }
}

void SourceImport::concluiRetorno() noexcept {
    // The write-back's own statements pass the gate too.
    if (m_retorno.isCurrent() || !m_retornoPendente) {
        return;
    }
    if (m_retido) {
        if (m_aoSoltar) {
            m_aoSoltar();
        }
        std::exchange(m_retido, nullptr)->solta();
    }
    {
        const StepTimer timer(m_tempos, &ImportStepTimes::writeBackWait);
        m_retorno.wait();
    }
    m_retornoPendente = false;
    std::vector<LinhaLog> linhas = std::exchange(m_linhasRetorno, {});
    for (LinhaLog& linha : m_linhasAdiadas) {
        linhas.push_back(std::move(linha));
    }
    m_linhasAdiadas.clear();
    try {
        // Timed with the step that met the gate.
        for (const LinhaLog& linha : linhas) {
            m_log.setCurrentRow(linha.row);
            m_log.AdicionaLog(linha.codigo, linha.texto);
        }
    } catch (...) {
        // Showing a line does not fail but by want of memory; the run's
        // next step meets that itself.
    }
    m_log.setCurrentRow(m_linhaAtual);
}

void SourceImport::bombeia() {
    const StepTimer timer(m_tempos, &ImportStepTimes::pump);
    if (m_pump) {
        m_pump();
    }
}

void SourceImport::AbreOrigem(const QString& SQL) {
    defineLinhaAtual(nullptr);
    m_dm.fechaCdsAux();
    m_dm.sqlAUXCommandText = SQL;
    {
        const StepTimer timer(m_tempos, &ImportStepTimes::open);
        m_dm.abreCdsAux();
    }
    m_screen.progressoRegistros(static_cast<int>(m_dm.cdsAux.size()), 0);
    m_log.vQtdRegistro = 0;
    bombeia();
}

void SourceImport::ImportaTabela(const QString& SQL, const QString& Titulo) {
    // However the source ends, its backup copies are on the disk then.
    const AguardaCopias copiasEscritas(m_copias);
    // ... and its last write-back has ended, with its lines in the log.
    m_dm.Conexao.setGate([this] { concluiRetorno(); });
    const auto semRetornoPendente = qScopeGuard([this] {
        concluiRetorno();
        m_dm.Conexao.setGate(nullptr);
    });
    paraSePedido(m_interrupcao);
    registra(QStringLiteral("T"), Titulo);
    const QString consulta = SQL + QStringLiteral(" order by 1,2,3,4 ");
    m_screen.adicionaHistorico(consulta);
    AbreOrigem(consulta);
    if (m_dm.cdsAux.isEmpty()) {
        registra(QStringLiteral("V"), QString());
    }
    int indiceImg = 0;
    int indiceDoc = 0;
    bool first = true;
    QString paiAnterior;
    for (const auto& row : m_dm.cdsAux) {
        paraSePedido(m_interrupcao);
        defineLinhaAtual(&row);
        const QString pai = text(row, "REGISTRO_PAI");
        // All rows of a parent come together; a new parent starts from the
        // groups it already holds, if any.
        if (first || pai != paiAnterior) {
            gruposDoPai(row, indiceImg, indiceDoc);
            paiAnterior = pai;
            first = false;
        }
        if (m_tempos) {
            ++m_tempos->rows;
        }
        importaRegistro(row, indiceImg, indiceDoc);
    }
    concluiRetorno();
    defineLinhaAtual(nullptr);
    ++m_log.vQtdTabelas;
    m_screen.progressoTabelas(m_log.vQtdTabelas);
    bombeia();
}

void SourceImport::gruposDoPai(const platform::fb::Row& row, int& indiceImg, int& indiceDoc) {
    const StepTimer timer(m_tempos, &ImportStepTimes::parent);
    indiceImg = 0;
    indiceDoc = 0;
    // A record imported in an earlier run holds the indices of its groups.
    // Opening new ones would take the record's only link away from the
    // earlier groups; a link that names no group of this record and screen
    // (edited by hand, or left by another screen) is not followed.
    const QString chave = text(row, "CHAVE_PAI");
    const QString registro = text(row, "REGISTRO_PAI");
    const QString sufixo = Direita(pieces(chave).value(0), 3);
    platform::fb::RowSet indices;
    try {
        indices = m_dm.Conexao.select(QStringLiteral("SELECT INDICE_IMG_") + sufixo +
                                      QStringLiteral(", INDICE_DOC_") + sufixo + QStringLiteral(" FROM ") +
                                      text(row, "TABELA_PAI") + QStringLiteral(" WHERE   1 = 1   ") +
                                      condicoesChave(chave, registro));
    } catch (const std::exception&) {
        return; // a parent table without these columns holds no groups
    }
    if (indices.isEmpty()) {
        return;
    }
    TArquivos store(m_dm, m_dmArq, m_contexto);
    const QString form = text(row, "NOME_FORM");
    auto grupo = [&](int coluna, TArquivos::Tipo tipo) {
        const platform::fb::Value& valor = indices.first().at(coluna);
        const qint64 indice = valor.isNull() ? 0 : valor.toInt64();
        return indice > 0 && indice <= std::numeric_limits<int>::max() &&
                       store.GrupoDoRegistro(tipo, indice, registro, form)
                   ? static_cast<int>(indice)
                   : 0;
    };
    indiceImg = grupo(0, TArquivos::Tipo::Imagem);
    indiceDoc = grupo(1, TArquivos::Tipo::Documento);
}

void SourceImport::importaRegistro(const platform::fb::Row& row, int& indiceImg, int& indiceDoc) {
    Arquivo arquivo = resolveArquivo(row);
    registra(QString(), QStringLiteral("Registro nº: ") + arquivo.registroPai +
                            QStringLiteral(" - Nome do Arquivo: ") + arquivo.nome);
    int indice = 0;
    if (confereArquivo(arquivo)) {
        if (const std::optional<TArquivos::Tipo> tipo = classifica(arquivo.extensao)) {
            indice = armazena(row, arquivo, *tipo, *tipo == TArquivos::Tipo::Imagem ? indiceImg : indiceDoc);
        }
    }
    if (indice > 0) {
        gravaRetorno(row, indice, indiceImg, indiceDoc);
    }
    fimDoRegistro(arquivo);
}

SourceImport::Arquivo SourceImport::resolveArquivo(const platform::fb::Row& row) {
    const StepTimer timer(m_tempos, &ImportStepTimes::resolve);
    Arquivo a;
    const QString nomeArq = text(row, "NOME_ARQ");
    a.nome = RemoveEspacosEsq(RemoveEspacosDir(nomeArq.mid(platform::lastDataSeparator(nomeArq) + 1)));
    const qsizetype dot = a.nome.lastIndexOf(QLatin1Char('.'));
    a.extensao = dot < 0 ? QString() : a.nome.mid(dot).toLower().remove(QLatin1Char('.')).toUpper();
    const QString caminhoAnt = text(row, "CAMINHO_ANT");
    a.pastaAntiga =
        RemoveEspacosEsq(RemoveEspacosDir(caminhoAnt.left(platform::lastDataSeparator(caminhoAnt) + 1)));
    a.tabelaPai = text(row, "TABELA_PAI");
    a.registroPai = text(row, "REGISTRO_PAI");

    // A picture column is saved to a temporary copy; otherwise the file is
    // in the process folder or the source folder. The picture is read from
    // the product connection only now, after the write-back in flight has
    // ended (the rows pass the connection's gate first).
    const platform::fb::Value& imagem = row.value(QLatin1String("IMG_DOC"));
    const QByteArray conteudo = imagem.isNull() ? QByteArray() : imagem.toByteArray();
    if (!conteudo.isEmpty()) {
        a.caminho = m_contexto.vDirTemp + QStringLiteral("ARQ_TEMP.") + a.extensao;
        QFile temp(platform::localPath(a.caminho));
        if (!temp.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            temp.write(conteudo) != conteudo.size()) {
            throw std::runtime_error(QStringLiteral("Cannot create file \"%1\". %2")
                                         .arg(a.caminho, temp.errorString())
                                         .toStdString());
        }
        a.copiaTemporaria = true;
    } else if (a.tabelaPai == kProcessos && m_screen.origemDoSistema()) {
        a.caminho = m_contexto.vPastaDigital + a.nome;
    } else {
        a.caminho = m_screen.pathOrigem() + a.nome;
    }
    return a;
}

bool SourceImport::confereArquivo(Arquivo& arquivo) {
    std::optional<StepTimer> timer(std::in_place, m_tempos, &ImportStepTimes::resolve);
    if (arquivo.extensao.isEmpty() || arquivo.extensao.size() > 4) {
        timer.reset();
        registra(QStringLiteral("A"), QStringLiteral("Este Campo não contem informações de arquivo!"));
        return false;
    }
    if (!fileExists(arquivo.caminho)) {
        if (!fileExists(arquivo.pastaAntiga + arquivo.nome)) {
            timer.reset();
            registra(QStringLiteral("E"), QStringLiteral("Arquivo não encontrado na Pasta Origem!"));
            return false;
        }
        arquivo.caminho = arquivo.pastaAntiga + arquivo.nome;
    }
    return true;
}

std::optional<TArquivos::Tipo> SourceImport::classifica(const QString& extensao) {
    bool ehImagem = false;
    bool ehDocumento = false;
    {
        // The lists are read as they stand now, so an edit made during the
        // run applies to the rows that follow.
        const StepTimer timer(m_tempos, &ImportStepTimes::resolve);
        ehImagem = m_screen.extensoesImagem().toUpper().contains(extensao);
        ehDocumento = !ehImagem && m_screen.extensoesDocumento().toUpper().contains(extensao);
    }
    if (ehImagem) {
        return TArquivos::Tipo::Imagem;
    }
    if (ehDocumento) {
        return TArquivos::Tipo::Documento;
    }
    registra(QStringLiteral("A"), QStringLiteral("A Extensão \"") + extensao +
                                      QStringLiteral("\" do Arquivo não foi parametrizada!"));
    return std::nullopt;
}

int SourceImport::armazena(const platform::fb::Row& row, const Arquivo& arquivo, TArquivos::Tipo tipo,
                           int& indiceGrupo) {
    const bool imagem = tipo == TArquivos::Tipo::Imagem;
    int indice = 0;
    int resultado = 0;
    {
        const StepTimer timer(m_tempos, &ImportStepTimes::store);
        Anexo d;
        d.INDICE = indiceGrupo;
        d.CHAVE_KVR = arquivo.registroPai;
        d.VAR_MODULO = text(row, "MODULO");
        d.FORM = text(row, "NOME_FORM");
        d.DESCRFORM = text(row, "DESCR_FORM");
        if (imagem) {
            d.DESCRICAO = text(row, "DESCRICAO_IMG");
            const platform::fb::Value& observacao = row.value(QLatin1String("OBSERVACAO"));
            d.OBSERV = observacao.isNull() ? QVariant() : QVariant(observacao.toString());
        } else {
            d.TIPODOC = text(row, "TIPO_DOC");
            d.OBSERV = text(row, "OBSERVACAO");
        }
        d.NOME_ARQ = arquivo.nome;
        d.EXTENSAO = arquivo.extensao;
        d.CAMINHO = arquivo.pastaAntiga;
        // Court-submission values travel only with process attachments.
        const bool processo = arquivo.tabelaPai == kProcessos;
        for (const auto& [campo, coluna] : kJuridico) {
            d.*campo = processo ? text(row, coluna) : QString();
        }
        if (imagem) {
            d.TIPODOC = processo ? text(row, "TIPODOC_JUR") : QString();
        }
        d.PATH_SAVE = arquivo.caminho;

        // The previous copy may read a file this store replaces (the
        // recompressed picture of the temporary folder).
        m_copias.aguarda();
        TArquivos store(m_dm, m_dmArq, m_contexto);
        store.copiasEmSegundoPlano(&m_copias);
        store.conteudoAntecipado(&m_compactava);
        resultado = imagem ? store.InsereFT_IMAGENS(d) : store.InsereFT_DOCUMENTOS(d);
        if (resultado == 0) {
            indice = indexOf(store.vIndice(tipo));
            indiceGrupo = indice;
        }
    }
    // An attachment the archive did not take must not pass unnoticed: it is
    // an error of the run, and the corrections can resolve it.
    if (resultado != 0 || indice <= 0) {
        registra(QStringLiteral("E"), QStringLiteral("Erro ao gravar o anexo no Banco de Anexos!"));
    }
    return indice;
}

void SourceImport::fimDoRegistro(const Arquivo& arquivo) {
    if (arquivo.copiaTemporaria) {
        const StepTimer timer(m_tempos, &ImportStepTimes::resolve);
        // The picture's backup copy is taken from this file.
        m_copias.aguarda();
        if (fileExists(arquivo.caminho)) {
            QFile::remove(platform::localPath(arquivo.caminho));
        }
    }
    ++m_log.vQtdRegistro;
    const StepTimer timer(m_tempos, &ImportStepTimes::pump);
    m_screen.progressoRegistros(static_cast<int>(m_dm.cdsAux.size()), m_log.vQtdRegistro);
    if (m_pump) {
        m_pump();
    }
}

QString SqlRetornoFilho(const QString& tabela, const QString& chave, const QString& registro, int indice) {
    return QStringLiteral("UPDATE ") + tabela + QStringLiteral(" ") + QStringLiteral("SET ") +
           QStringLiteral("  COD_IMP_ARQ = ") + QString::number(indice) + QStringLiteral(" ") +
           QStringLiteral("WHERE ") + QStringLiteral("  COD_IMP_ARQ IS NULL ") + QStringLiteral(" ") +
           condicoesChave(chave, registro);
}

QString SqlRetornoPai(const QString& tabela, const QString& chave, const QString& registro, int indiceImg,
                      int indiceDoc) {
    // The table suffix: the last three characters of the first key column.
    const QString sufixo = Direita(pieces(chave).value(0), 3);
    QString set;
    if (indiceImg != 0) {
        set = QStringLiteral("  INDICE_IMG_") + sufixo + QStringLiteral(" = ") + QString::number(indiceImg);
    }
    if (indiceDoc != 0) {
        const QString doc =
            QStringLiteral("  INDICE_DOC_") + sufixo + QStringLiteral(" = ") + QString::number(indiceDoc);
        set = set.isEmpty() ? doc : set + QLatin1Char(',') + doc;
    }
    return QStringLiteral("UPDATE ") + tabela + QStringLiteral(" ") + QStringLiteral("SET ") + set +
           QStringLiteral(" ") + QStringLiteral("WHERE ") + QStringLiteral("  1 = 1 ") +
           QStringLiteral("  ") + condicoesChave(chave, registro);
}

void SourceImport::gravaRetorno(const platform::fb::Row& row, int indice, int indiceImg, int indiceDoc) {
    const QString filho = SqlRetornoFilho(text(row, "TABELA_FILHO"), text(row, "CHAVE_FILHO"),
                                          text(row, "REGISTRO_FILHO"), indice);
    concluiRetorno(); // one at a time
    // Sent while the window goes on to the next attachment: the product
    // connection's gate holds its next use until these have ended, and the
    // lines given meanwhile wait for these ones.
    m_retornoPendente = true;
    if (m_aoSoltar) {
        m_retido = std::make_shared<Retencao>();
    }
    // The two statements are independent: a failed child still lets the
    // parent be written, each with its own line.
    auto grava = [this, linha = &row, retido = m_retido](const QString& sql, const QString& ok,
                                                         const QString& erro) {
        if (retido) {
            retido->aguarda();
        }
        const StepTimer timer(m_tempos, &ImportStepTimes::writeBack);
        if (m_dm.ExecSQLPrin(sql)) {
            m_linhasRetorno.push_back({linha, QStringLiteral("S"), ok});
        } else {
            m_linhasRetorno.push_back({linha, QStringLiteral("E"), erro});
        }
    };
    m_retorno.run([grava, filho] {
        grava(filho, QStringLiteral("Registro FILHO OK!"),
              QStringLiteral("Erro na gravação do registro FILHO da confirmação na tabela do KVR!"));
    });
    // Built only once the child's is on its way: a parent key that cannot
    // be built ends the run, but the child row is marked first, so later
    // runs do not store the attachment again.
    const QString pai = SqlRetornoPai(text(row, "TABELA_PAI"), text(row, "CHAVE_PAI"),
                                      text(row, "REGISTRO_PAI"), indiceImg, indiceDoc);
    m_retorno.run([grava, pai] {
        grava(pai, QStringLiteral("Registro PAI OK!"),
              QStringLiteral("Erro na gravação da confirmação na tabela do KVR!"));
    });
}
