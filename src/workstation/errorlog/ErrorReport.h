#pragma once

#include "platform/Dialogs.h"
#include "platform/OpenFolder.h"
#include "platform/datasets/MemoryTable.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace platform::report {
class PreparedReport;
}

// The work behind "&Imprimir": the error log chosen by the report type,
// laid out afresh and shown in the modal preview, and the PDF export that
// the preview starts.
class ErrorReport {
public:
    using ExportaPdf = std::function<void(const platform::report::PreparedReport&)>;
    // Shows the prepared report modally; its export button calls the handler.
    using MostraPrevia = std::function<void(const platform::report::PreparedReport&, ExportaPdf)>;

    // The log path and the program folder are as the system keeps them; the
    // folder ends with its separator.
    ErrorReport(platform::Dialogs& msg, platform::data::MemoryTable& CdsLog, QString vArquivoLog,
                QString vUsuario, QString pastaPrograma, platform::FolderOpener abrePasta,
                MostraPrevia mostraPrevia);

    // The date and time of printing (the clock by default).
    void defineRelogio(std::function<QDateTime()> relogio) { m_relogio = std::move(relogio); }

    // indice and valor: the item of ComboImpre ("Todos" is 0, "TODOS").
    // The order and filter it sets stay on the log.
    void btnImprimirClick(int indice, const QString& valor);

    // The file the export writes: the program folder and
    // "RELATORIO_ERROS_IMPORTA.PDF".
    QString PDFExportBeginExport() const;
    // Writes the whole PDF beside the older one and puts it in its place;
    // only then offers to open the folder. On failure the error box tells
    // why and the older file stays. True when the file was written.
    bool exportaPdf(const platform::report::PreparedReport& relatorio);

private:
    platform::Dialogs& m_msg;
    platform::data::MemoryTable& m_log;
    QString m_arquivoLog;
    QString m_usuario;
    QString m_pastaPrograma;
    platform::FolderOpener m_abrePasta;
    MostraPrevia m_mostraPrevia;
    std::function<QDateTime()> m_relogio = &QDateTime::currentDateTime;
};
