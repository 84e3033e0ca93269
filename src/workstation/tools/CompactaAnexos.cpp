#include "CompactaAnexos.h"

#include "archive/UClasse_Arquivos.h"
#include "database/PercursoCadeia.h"
#include "database/SharedFiles.h"
#include "database/SharedText.h"
#include "database/UDM.h"
#include "database/UDMArquivos.h"
#include "database/funcoes.h"
#include "platform/LocalPath.h"

#include <QBuffer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryFile>

#include <future>
#include <optional>
#include <utility>
#include <vector>

using platform::DialogIcon;
using platform::DialogKind;

namespace {

const QString kSelecao = QStringLiteral("SELECT   * FROM   FT_IMAGENS WHERE   COMPACTA_IMG IS NULL ");

// The stored image into the work file, replacing it.
void gravaArquivoDeTrabalho(const QByteArray& imagem, const QString& caminho) {
    QFile arquivo(platform::localPath(caminho));
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate) || arquivo.write(imagem) != imagem.size() ||
        !arquivo.flush()) {
        throw ErroTexto(
            QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(caminho, arquivo.errorString()));
    }
}

// The recompressed image. One that cannot be read ends the run, as loading
// it into the row would.
QByteArray leSubstituto(const QString& caminho) {
    QFile arquivo(platform::localPath(caminho));
    if (!arquivo.open(QIODevice::ReadOnly)) {
        throw ErroTexto(
            QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(caminho, arquivo.errorString()));
    }
    QByteArray conteudo = arquivo.readAll();
    // An empty file still replaces the image, as loading it would.
    if (conteudo.isNull()) {
        conteudo = QByteArray("");
    }
    return conteudo;
}

// The values of the buffer's only row.
std::vector<QVariant> valoresDaLinha(const platform::data::ChangeBuffer& buffer) {
    std::vector<QVariant> valores;
    for (const auto& campo : buffer.fields()) {
        valores.push_back(buffer.value(0, campo.name));
    }
    return valores;
}

// Only a size given in MB or GB qualifies: the file is above 1,048,576 bytes.
bool acimaDeUmMega(const QString& caminho) {
    const QString unidade = RemoveEspacos(SoLetras(TamanhoArquivo(caminho)));
    return !unidade.isEmpty() && QStringLiteral("MB,GB").contains(unidade);
}

} // namespace

CompactaAnexos::CompactaAnexos(Tdm& dados, TDMArq& arquivos, const OperatorContext& contexto,
                               platform::Dialogs& dialogos, platform::EventPump bomba, QString dirTemp,
                               Progresso progresso, Carregando carregando)
    : m_dm(dados), m_dmArq(arquivos), m_contexto(contexto), m_dialogos(dialogos), m_bomba(std::move(bomba)),
      m_dirTemp(std::move(dirTemp)), m_progresso(std::move(progresso)), m_carregando(std::move(carregando)) {}

std::unique_ptr<TArquivos> CompactaAnexos::criaArquivos() {
    return std::make_unique<TArquivos>(m_dm, m_dmArq, m_contexto);
}

void CompactaAnexos::executa() {
    if (!compressaoLigada()) {
        m_dialogos.inform(DialogKind::StandardDialog, QStringLiteral("Aviso"),
                          QStringLiteral("Esta entidade não foi parametrizada para compactar as Imagens.\r"
                                         "Verifique a opção no Modulo Principal - Cadastro de Empresa - Aba "
                                         "Anexos!"),
                          DialogIcon::Warning);
        return;
    }
    percorre();
    m_dialogos.inform(DialogKind::SimpleMessageBox, QStringLiteral("CargaAnexos"), QStringLiteral("Feito!"),
                      DialogIcon::None);
}

bool CompactaAnexos::compressaoLigada() {
    const auto linhas = m_dm.Conexao.select(
        QStringLiteral("SELECT COALESCE(COMPACTA_IMG_EMP, 'N') as COMPACTA_IMG_EMP FROM GR_CAD_EMPRESA"));
    // No company row at all lets the tool run.
    return linhas.isEmpty() ||
           linhas.first()[QStringLiteral("COMPACTA_IMG_EMP")].toString() != QStringLiteral("N");
}

void CompactaAnexos::percorre() {
    const std::unique_ptr<TArquivos> loja = criaArquivos();
    m_carregando(true);
    const QString textoProprio = m_dmArq.FT_IMAGENS;
    m_dmArq.FT_IMAGENS = kSelecao;
    // However the run ends, nothing of it stays pending, the chain is closed
    // and keeps its own query (a later insert must open an empty set), and
    // the busy panel goes away.
    const auto fim = qScopeGuard([&] {
        m_dmArq.ConARQ.rollback();
        m_dmArq.cdsFT_IMAGENS.close();
        m_dmArq.FT_IMAGENS = textoProprio;
        m_carregando(false);
    });

    auto& buffer = m_dmArq.cdsFT_IMAGENS;
    m_dmArq.ConARQ.startTransaction();
    auto& transacao = *m_dmArq.ConARQ.activeTransaction();
    const int total = PercursoCadeia::conta(transacao, m_dmArq.FT_IMAGENS);
    PercursoCadeia percurso(transacao, buffer, m_dmArq.FT_IMAGENS);
    m_progresso(0, total);
    if (m_bomba) {
        m_bomba();
    }

    // The re-encoding of one image runs beside the walk: while it works,
    // the next rows are read from the archive and the previous replacement
    // is written. It reads a copy of its own, so the work file can take the
    // next rows meanwhile; its result has a fixed name, so the next one
    // starts only once that result is read. At most two stored images and
    // one replacement are held at once.
    QTemporaryFile copia(m_dirTemp + QStringLiteral("TEMP_ANX_XXXXXX"));
    if (!copia.open()) {
        throw ErroTexto(QStringLiteral("Não foi possível criar o arquivo %1: %2")
                            .arg(copia.fileTemplate(), copia.errorString()));
    }
    struct EmCurso {
        std::vector<QVariant> valores; // the row, to edit once its image is back
        std::future<QString> compressao;
    };
    std::optional<EmCurso> emCurso;
    int feitos = 0;
    int recusadas = 0;
    auto contaFeita = [&] {
        ++feitos;
        m_progresso(feitos, total);
        if (m_bomba) {
            m_bomba();
        }
    };
    // The replacement into its row, written at once in the run's transaction.
    auto aplica = [&](const std::vector<QVariant>& valores, const QByteArray& substituto) {
        if (!substituto.isNull()) {
            buffer.open({valores});
            buffer.edit(0);
            buffer.setValue(QStringLiteral("IMAGEM_IMG"), substituto);
            buffer.setValue(QStringLiteral("COMPACTA_IMG"), QStringLiteral("S"));
            buffer.post();
            recusadas += m_dmArq.aplicaFT_IMAGENS();
        }
        contaFeita();
    };
    // Waits for the running re-encoding and takes its row and its result.
    auto recolhe = [&]() -> std::optional<std::pair<std::vector<QVariant>, QByteArray>> {
        if (!emCurso) {
            return std::nullopt;
        }
        const QString novo = emCurso->compressao.get();
        auto feito = std::make_pair(std::move(emCurso->valores),
                                    EstaEmBranco(novo) ? QByteArray() : leSubstituto(novo));
        emCurso.reset();
        return feito;
    };

    while (percurso.proximo()) {
        paraSePedido(m_interrupcao);
        std::vector<QVariant> valores = valoresDaLinha(buffer);
        const QVariant extensao = buffer.value(0, QStringLiteral("EXTENSAO_IMG"));
        const QString trabalho =
            m_dirTemp + QStringLiteral("TEMP_ANX.") + (extensao.isNull() ? QString() : extensao.toString());
        QBuffer imagem;
        imagem.open(QIODevice::WriteOnly);
        percurso.copiaBlob(QStringLiteral("IMAGEM_IMG"), imagem);
        gravaArquivoDeTrabalho(imagem.data(), trabalho);
        if (!acimaDeUmMega(trabalho)) {
            contaFeita();
            continue;
        }
        const auto anterior = recolhe();
        gravaArquivoDeTrabalho(imagem.data(), copia.fileName());
        imagem.close();
        imagem.setData(QByteArray());
        const QString tipo = MaiusculasAscii(extensao.toString());
        emCurso = EmCurso{std::move(valores), std::async(std::launch::async, [&loja, &copia, tipo] {
                              return loja->CompactaImagem(copia.fileName(), tipo, 50);
                          })};
        if (anterior) {
            aplica(anterior->first, anterior->second);
        }
    }
    if (const auto ultimo = recolhe()) {
        aplica(ultimo->first, ultimo->second);
    }

    if (recusadas == 0) {
        loja->CommitaIMG();
    } else {
        // A refused row undoes the whole run, as a refused apply at the end does.
        m_dmArq.ConARQ.rollback();
        m_dialogos.inform(DialogKind::MessageComponent, QStringLiteral("Erro"),
                          QStringLiteral("Erro ao gravar o Registro no Banco de Arquivos!"),
                          DialogIcon::Error);
    }
}
