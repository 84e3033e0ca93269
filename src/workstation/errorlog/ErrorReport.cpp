/*
 * Prints the error log and exports it as a PDF. btnImprimirClick loads the log from its file when
 * it is not open, orders it by CdsLogIndex1, and for any report type but index 0 keeps only the
 * rows whose TIPO_LOG equals the chosen value. It then builds the layout and totals from that view
 * and hands them to the preview. The preview's export button calls back into exportaPdf, which
 * writes the file into the program folder and then offers to open that folder. The order and
 * filter stay on the shared log, so the grid model that reads the same table sees them afterwards.
 */
#include "ErrorReport.h"

#include "DBDados.h"
#include "RelatorioErros.h"

#include "platform/LocalPath.h"
#include "platform/report/BandReport.h"
#include "platform/report/ReportPdf.h"

#include <QFileInfo>
#include <QSaveFile>

using platform::DialogButton;
using platform::DialogIcon;
using platform::DialogKind;

ErrorReport::ErrorReport(platform::Dialogs& msg, platform::data::MemoryTable& CdsLog, QString vArquivoLog,
                         QString vUsuario, QString pastaPrograma, platform::FolderOpener abrePasta,
                         MostraPrevia mostraPrevia)
    : m_msg(msg), m_log(CdsLog), m_arquivoLog(std::move(vArquivoLog)), m_usuario(std::move(vUsuario)),
      m_pastaPrograma(std::move(pastaPrograma)), m_abrePasta(std::move(abrePasta)),
      m_mostraPrevia(std::move(mostraPrevia)) {}

void ErrorReport::btnImprimirClick(int indice, const QString& valor) {
    // Without a log file on disk there is nothing to print, and no message is shown.
    if (!QFileInfo::exists(platform::localPath(m_arquivoLog))) {
        return;
    }
    if (!m_log.isOpen()) {
        m_log.close();
        m_log.loadFromFile(m_arquivoLog);
    }
    m_log.setIndexName(QStringLiteral("CdsLogIndex1"));
    m_log.setFiltered(false);
    if (indice != 0) {
        // " TIPO_LOG = '<valor>'"
        m_log.setFilter([valor](const platform::data::MemoryTable& tabela,
                                const platform::data::MemoryTable::Row& linha) {
            // If the log has no TIPO_LOG field, a type filter shows no rows rather than failing.
            const int campo = tabela.fieldIndex(QStringLiteral("TIPO_LOG"));
            return campo >= 0 && linha[static_cast<std::size_t>(campo)] == valor;
        });
        m_log.setFiltered(true);
    }
    const DBDados dados(m_log);
    // The totals are counted over the same filtered view the report prints, so with ERRO chosen
    // the warnings and successes totals are 0. The clock is read once here, so every page shows
    // the same time.
    const platform::report::PreparedReport relatorio(Relatorio(m_usuario, m_relogio(), ContaTotais(dados)),
                                                     dados);
    m_mostraPrevia(relatorio, [this](const platform::report::PreparedReport& r) { exportaPdf(r); });
}

QString ErrorReport::PDFExportBeginExport() const {
    return m_pastaPrograma + QStringLiteral("RELATORIO_ERROS_IMPORTA.PDF");
}

bool ErrorReport::exportaPdf(const platform::report::PreparedReport& relatorio) {
    const QString caminho = PDFExportBeginExport();
    // The new report is written whole under a temporary name in the same
    // folder and only then takes the old one's place, so a folder that
    // cannot be written or a file held open by a viewer leaves the older
    // report as it was and is not reported as a success.
    QSaveFile arquivo(platform::localPath(caminho));
    const bool gravado = arquivo.open(QIODevice::WriteOnly) &&
                         platform::report::writePdf(relatorio, arquivo) && arquivo.commit();
    if (!gravado) {
        // The reason is read before cancelWriting, which discards the temporary file.
        const QString motivo = arquivo.errorString();
        arquivo.cancelWriting();
        m_msg.show({DialogKind::ErrorBox, QStringLiteral("CargaAnexos"), DialogIcon::Error,
                    QStringLiteral("Não foi possível salvar o Relatório em: \"") + caminho +
                        QStringLiteral("\"\r\r") + motivo,
                    platform::only(DialogButton::Ok), DialogButton::Ok});
        return false;
    }
    const QString pergunta = QStringLiteral("Relatorio salvo com Sucesso na Pasta: \"") + caminho +
                             QStringLiteral("\"\r\rDeseja abrir a pasta onde o Relatório foi salvo?");
    if (m_msg.ask(DialogKind::MessageComponent, QStringLiteral("Confirmação"), pergunta,
                  DialogButton::Yes | DialogButton::No, DialogButton::Yes) == DialogButton::Yes) {
        m_abrePasta(m_pastaPrograma);
    }
    return true;
}
