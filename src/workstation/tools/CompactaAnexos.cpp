#include "CompactaAnexos.h"

#include "archive/UClasse_Arquivos.h"
#include "database/PercursoCadeia.h"
#include "database/SharedFiles.h"
#include "database/SharedText.h"
#include "database/UDM.h"
#include "database/UDMArquivos.h"
#include "database/funcoes.h"
#include "platform/LocalPath.h"

#include <QFile>
#include <QScopeGuard>

using platform::DialogIcon;
using platform::DialogKind;

namespace {

const QString kSelecao = QStringLiteral("SELECT   * FROM   FT_IMAGENS WHERE   COMPACTA_IMG IS NULL ");

// The stored image into the work file, replacing it.
void gravaArquivoDeTrabalho(PercursoCadeia& percurso, const QString& caminho) {
    QFile arquivo(platform::localPath(caminho));
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw ErroTexto(
            QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(caminho, arquivo.errorString()));
    }
    percurso.copiaBlob(QStringLiteral("IMAGEM_IMG"), arquivo);
    if (!arquivo.flush()) {
        throw ErroTexto(
            QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(caminho, arquivo.errorString()));
    }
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

    int feitos = 0;
    int recusadas = 0;
    while (percurso.proximo()) {
        const QVariant extensao = buffer.value(0, QStringLiteral("EXTENSAO_IMG"));
        const QString trabalho =
            m_dirTemp + QStringLiteral("TEMP_ANX.") + (extensao.isNull() ? QString() : extensao.toString());
        gravaArquivoDeTrabalho(percurso, trabalho);
        if (acimaDeUmMega(trabalho)) {
            const QString novo = loja->CompactaImagem(trabalho, MaiusculasAscii(extensao.toString()), 50);
            if (!EstaEmBranco(novo)) {
                // A replacement that cannot be read ends the run here, as
                // loading it into the row would.
                QFile substituto(platform::localPath(novo));
                if (!substituto.open(QIODevice::ReadOnly)) {
                    throw ErroTexto(QStringLiteral("Não foi possível abrir o arquivo %1: %2")
                                        .arg(novo, substituto.errorString()));
                }
                buffer.edit(0);
                buffer.setValue(QStringLiteral("IMAGEM_IMG"),
                                QVariant::fromValue(platform::data::BlobFile{novo}));
                buffer.setValue(QStringLiteral("COMPACTA_IMG"), QStringLiteral("S"));
                buffer.post();
                // Written now, inside the run's transaction: the next image
                // of this type replaces the recompressed file.
                recusadas += m_dmArq.aplicaFT_IMAGENS();
            }
        }
        ++feitos;
        m_progresso(feitos, total);
        if (m_bomba) {
            m_bomba();
        }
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
