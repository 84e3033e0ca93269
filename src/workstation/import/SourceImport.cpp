#include "SourceImport.h"

#include "archive/UClasse_Arquivos.h"
#include "database/OperatorContext.h"
#include "database/SharedText.h"
#include "database/UDM.h"
#include "platform/LocalPath.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace {

const QString kProcessos = QStringLiteral("FI_DVAT_PROCESSO");

ImportStepTimes* stepTimes = nullptr;

// Adds the time of its scope to one step, when step times are being taken.
class StepTimer {
public:
    explicit StepTimer(qint64 ImportStepTimes::*step) : m_step(stepTimes ? step : nullptr) {
        if (m_step) {
            m_start = std::chrono::steady_clock::now();
        }
    }
    StepTimer(const StepTimer&) = delete;
    StepTimer& operator=(const StepTimer&) = delete;
    ~StepTimer() {
        if (m_step && stepTimes) {
            stepTimes->*m_step += std::chrono::duration_cast<std::chrono::nanoseconds>(
                                      std::chrono::steady_clock::now() - m_start)
                                      .count();
        }
    }

private:
    qint64 ImportStepTimes::*m_step;
    std::chrono::steady_clock::time_point m_start;
};

QString quoted(const QString& value) {
    QString inner = value;
    inner.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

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

void setImportStepTimes(ImportStepTimes* times) {
    stepTimes = times;
}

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
        out += QStringLiteral("  AND ") + names[i] + QStringLiteral(" = ") + quoted(values[i]);
    }
    return out;
}

SourceImport::SourceImport(Tdm& dados, TDMArq& arquivos, const OperatorContext& contexto, ResultLog& log,
                           ImportScreen& screen, platform::EventPump pump)
    : m_dm(dados), m_dmArq(arquivos), m_contexto(contexto), m_log(log), m_screen(screen),
      m_pump(std::move(pump)) {}

void SourceImport::registra(const QString& codigo, const QString& texto) {
    const StepTimer timer(&ImportStepTimes::log);
    m_log.AdicionaLog(codigo, texto);
}

void SourceImport::bombeia() {
    const StepTimer timer(&ImportStepTimes::pump);
    if (m_pump) {
        m_pump();
    }
}

void SourceImport::AbreOrigem(const QString& SQL) {
    m_log.setCurrentRow(nullptr);
    m_dm.fechaCdsAux();
    m_dm.sqlAUXCommandText = SQL;
    {
        const StepTimer timer(&ImportStepTimes::open);
        m_dm.abreCdsAux();
    }
    m_screen.progressoRegistros(static_cast<int>(m_dm.cdsAux.size()), 0);
    m_log.vQtdRegistro = 0;
    bombeia();
}

void SourceImport::ImportaTabela(const QString& SQL, const QString& Titulo) {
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
        m_log.setCurrentRow(&row);
        const QString pai = text(row, "REGISTRO_PAI");
        // All rows of a parent come together; a new parent starts without
        // archive indices of its own.
        if (first || pai != paiAnterior) {
            indiceImg = 0;
            indiceDoc = 0;
            paiAnterior = pai;
            first = false;
        }
        if (stepTimes) {
            ++stepTimes->rows;
        }
        importaRegistro(row, indiceImg, indiceDoc);
    }
    m_log.setCurrentRow(nullptr);
    ++m_log.vQtdTabelas;
    m_screen.progressoTabelas(m_log.vQtdTabelas);
    bombeia();
}

void SourceImport::importaRegistro(const platform::fb::Row& row, int& indiceImg, int& indiceDoc) {
    std::optional<StepTimer> resolveTimer(std::in_place, &ImportStepTimes::resolve);
    // 1 to 3: the file name, its extension and the old folder.
    const QString nomeArq = text(row, "NOME_ARQ");
    const QString nome =
        RemoveEspacosEsq(RemoveEspacosDir(nomeArq.mid(platform::lastSeparator(nomeArq, true) + 1)));
    const qsizetype dot = nome.lastIndexOf(QLatin1Char('.'));
    const QString extensao = dot < 0 ? QString() : nome.mid(dot).toLower().remove(QLatin1Char('.')).toUpper();
    const QString caminhoAnt = text(row, "CAMINHO_ANT");
    const QString pastaAntiga =
        RemoveEspacosEsq(RemoveEspacosDir(caminhoAnt.left(platform::lastSeparator(caminhoAnt, true) + 1)));
    const QString tabelaPai = text(row, "TABELA_PAI");

    // 4. Where the file is: a picture column saved to a temporary copy, the
    // process folder, or the source folder.
    QString caminho;
    bool copiaTemporaria = false;
    const platform::fb::Value& imagem = row.value(QLatin1String("IMG_DOC"));
    const QByteArray conteudo = imagem.isNull() ? QByteArray() : imagem.toByteArray();
    if (!conteudo.isEmpty()) {
        caminho = m_contexto.vDirTemp + QStringLiteral("ARQ_TEMP.") + extensao;
        QFile temp(platform::localPath(caminho));
        if (!temp.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            temp.write(conteudo) != conteudo.size()) {
            throw std::runtime_error(QStringLiteral("Cannot create file \"%1\". %2")
                                         .arg(caminho, temp.errorString())
                                         .toStdString());
        }
        copiaTemporaria = true;
    } else if (tabelaPai == kProcessos && m_screen.origemDoSistema()) {
        caminho = m_contexto.vPastaDigital + nome;
    } else {
        caminho = m_screen.pathOrigem() + nome;
    }

    const QString registroPai = text(row, "REGISTRO_PAI");
    resolveTimer.reset();
    registra(QString(),
             QStringLiteral("Registro nº: ") + registroPai + QStringLiteral(" - Nome do Arquivo: ") + nome);
    resolveTimer.emplace(&ImportStepTimes::resolve);

    auto fimDoRegistro = [&] {
        if (copiaTemporaria) {
            const StepTimer timer(&ImportStepTimes::resolve);
            if (fileExists(caminho)) {
                QFile::remove(platform::localPath(caminho));
            }
        }
        ++m_log.vQtdRegistro;
        const StepTimer timer(&ImportStepTimes::pump);
        m_screen.progressoRegistros(static_cast<int>(m_dm.cdsAux.size()), m_log.vQtdRegistro);
        if (m_pump) {
            m_pump();
        }
    };

    if (extensao.isEmpty() || extensao.size() > 4) {
        resolveTimer.reset();
        registra(QStringLiteral("A"), QStringLiteral("Este Campo não contem informações de arquivo!"));
        fimDoRegistro();
        return;
    }
    if (!fileExists(caminho)) {
        if (fileExists(pastaAntiga + nome)) {
            caminho = pastaAntiga + nome;
        } else {
            resolveTimer.reset();
            registra(QStringLiteral("E"), QStringLiteral("Arquivo não encontrado na Pasta Origem!"));
            fimDoRegistro();
            return;
        }
    }

    // 11. Court-submission values travel only with process attachments.
    QStringList juridico(9);
    if (tabelaPai == kProcessos) {
        juridico = {
            text(row, "ENVIA_JUR"),      text(row, "ENVIADO_JUR"),        text(row, "LOGIN_ENVIO_JUR"),
            text(row, "DTA_ENVIO_JUR"),  text(row, "SITUACAO_JUR"),       text(row, "DETSITUACAO_JUR"),
            text(row, "COD_CNTPET_JUR"), text(row, "PROTOCOLO_TJSP_JUR"), text(row, "TIPODOC_JUR")};
    }

    int indice = 0;
    // 12. Classification; the lists are read as they stand now, so an
    // edit made during the run applies to the rows that follow.
    const bool ehImagem = m_screen.extensoesImagem().toUpper().contains(extensao);
    const bool ehDocumento = !ehImagem && m_screen.extensoesDocumento().toUpper().contains(extensao);
    resolveTimer.reset();
    if (!ehImagem && !ehDocumento) {
        registra(QStringLiteral("A"), QStringLiteral("A Extensão \"") + extensao +
                                          QStringLiteral("\" do Arquivo não foi parametrizada!"));
    } else {
        TArquivos store(m_dm, m_dmArq, m_contexto);
        int resultado = 0;
        std::optional<StepTimer> storeTimer(std::in_place, &ImportStepTimes::store);
        if (ehImagem) {
            TArquivos::DadosImagem d;
            d.INDICE_IMG = indiceImg;
            d.CHAVE_KVR_IMG = registroPai;
            d.VAR_MODULO = text(row, "MODULO");
            d.FORM_IMG = text(row, "NOME_FORM");
            d.DESCRFORM_IMG = text(row, "DESCR_FORM");
            d.DESCRICAO_IMG = text(row, "DESCRICAO_IMG");
            const platform::fb::Value& observacao = row.value(QLatin1String("OBSERVACAO"));
            d.OBSERV_IMG = observacao.isNull() ? QVariant() : QVariant(observacao.toString());
            d.NOME_ARQ_IMG = nome;
            d.EXTENSAO_IMG = extensao;
            d.CAMINHO_IMG = pastaAntiga;
            d.ENVIA_IMG = juridico[0];
            d.ENVIADO_IMG = juridico[1];
            d.LOGIN_ENVIO_IMG = juridico[2];
            d.DTA_ENVIO_IMG = juridico[3];
            d.SITUACAO_IMG = juridico[4];
            d.DETSITUACAO_IMG = juridico[5];
            d.COD_CNTPET_IMG = juridico[6];
            d.PROTOCOLO_TJSP_IMG = juridico[7];
            d.TIPODOC_IMG = juridico[8];
            d.PATH_SAVE_IMG = caminho;
            resultado = store.InsereFT_IMAGENS(d);
            if (resultado == 0) {
                indice = indexOf(store.vIndice_IMG);
                indiceImg = indice;
            }
        } else {
            TArquivos::DadosDocumento d;
            d.INDICE_DOC = indiceDoc;
            d.CHAVE_KVR_DOC = registroPai;
            d.VAR_MODULO = text(row, "MODULO");
            d.FORM_DOC = text(row, "NOME_FORM");
            d.DESCRFORM_DOC = text(row, "DESCR_FORM");
            d.TIPODOC_DOC = text(row, "TIPO_DOC");
            d.OBSERV_DOC = text(row, "OBSERVACAO");
            d.NOME_ARQ_DOC = nome;
            d.EXTENSAO_DOC = extensao;
            d.CAMINHO_DOC = pastaAntiga;
            d.ENVIA_DOC = juridico[0];
            d.ENVIADO_DOC = juridico[1];
            d.LOGIN_ENVIO_DOC = juridico[2];
            d.DTA_ENVIO_DOC = juridico[3];
            d.SITUACAO_DOC = juridico[4];
            d.DETSITUACAO_DOC = juridico[5];
            d.COD_CNTPET_DOC = juridico[6];
            d.PROTOCOLO_TJSP_DOC = juridico[7];
            d.PATH_SAVE_DOC = caminho;
            resultado = store.InsereFT_DOCUMENTOS(d);
            if (resultado == 0) {
                indice = indexOf(store.vIndice_DOC);
                indiceDoc = indice;
            }
        }
        storeTimer.reset();
        // An attachment the archive did not take must not pass unnoticed:
        // it is an error of the run, and the corrections can resolve it.
        if (resultado != 0 || indice <= 0) {
            registra(QStringLiteral("E"), QStringLiteral("Erro ao gravar o anexo no Banco de Anexos!"));
        }
    }

    if (indice > 0) {
        gravaRetorno(row, indice, indiceImg, indiceDoc);
    }
    fimDoRegistro();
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
    // The two statements are independent: a failed child still lets the
    // parent be written, each with its own line.
    auto grava = [this](const QString& sql) {
        const StepTimer timer(&ImportStepTimes::writeBack);
        return m_dm.ExecSQLPrin(sql);
    };
    if (grava(SqlRetornoFilho(text(row, "TABELA_FILHO"), text(row, "CHAVE_FILHO"),
                              text(row, "REGISTRO_FILHO"), indice))) {
        registra(QStringLiteral("S"), QStringLiteral("Registro FILHO OK!"));
    } else {
        registra(QStringLiteral("E"),
                 QStringLiteral("Erro na gravação do registro FILHO da confirmação na tabela do KVR!"));
    }
    if (grava(SqlRetornoPai(text(row, "TABELA_PAI"), text(row, "CHAVE_PAI"), text(row, "REGISTRO_PAI"),
                            indiceImg, indiceDoc))) {
        registra(QStringLiteral("S"), QStringLiteral("Registro PAI OK!"));
    } else {
        registra(QStringLiteral("E"), QStringLiteral("Erro na gravação da confirmação na tabela do KVR!"));
    }
}
