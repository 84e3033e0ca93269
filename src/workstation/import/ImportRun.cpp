/*
 * Runs one whole attachment import for the "&Importar" button. It first probes the archive
 * database and the folders. It then resets the screen, the counters and the error-log file, and
 * passes the fifteen fixed sources and then the five photo sources to SourceImport. Last it writes
 * the summary. A failure inside the run becomes a dialog and a closing line instead of the
 * summary. Whatever happens there, the in-memory error log is written back to the file and
 * Importar is enabled again.
 */
#include "ImportRun.h"

#include "SourceCatalogue.h"
#include "workstation/TextoErro.h"

#include "database/OperatorContext.h"
#include "database/SharedText.h"
#include "database/UDM.h"
#include "database/UDMArquivos.h"
#include "platform/LocalPath.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

namespace {

using platform::DialogIcon;
using platform::DialogKind;

const QColor kBlack(0, 0, 0);
const QString kConfigure =
    QStringLiteral("\r\rPara configurá-lo acesse o Módulo Principal, menu Parâmetros, opção 4.2 - "
                   "Gerais \r");
// A line of 54 '=' characters that separates the body of the result log from its ending.
const QString kRule = QString(54, QLatin1Char('='));

// An empty name is rejected without touching the file system; any other name is mapped by
// platform::localPath before the directory test.
bool folderExists(const QString& folder) {
    return !folder.isEmpty() && QFileInfo(platform::localPath(folder)).isDir();
}

} // namespace

// Gives the short date, with the long time only when the time is not exactly 00:00:00, so a value
// at midnight shows as the date alone.
QString DataHoraGeral(const QDateTime& quando) {
    const QLocale locale = QLocale::system();
    QString text = locale.toString(quando.date(), QLocale::ShortFormat);
    if (quando.time() != QTime(0, 0)) {
        // The long time of the system without the time zone that Qt adds.
        QString format = locale.timeFormat(QLocale::LongFormat);
        // Removes each run of 't' (the time-zone field) together with the blanks around it, e.g.
        // "HH:mm:ss t" becomes "HH:mm:ss".
        format.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*")));
        text += QLatin1Char(' ') + quando.time().toString(format.trimmed());
    }
    return text;
}

ImportRun::ImportRun(Tdm& dados, TDMArq& arquivos, const OperatorContext& contexto, ResultLog& log,
                     ResultLogView& view, platform::data::MemoryTable& cdsLog, ImportRunScreen& screen,
                     platform::EventPump pump)
    : m_dm(dados), m_dmArq(arquivos), m_contexto(contexto), m_log(log), m_view(view), m_cdsLog(cdsLog),
      m_screen(screen), m_pump(pump), m_import(dados, arquivos, contexto, log, screen, pump) {}

// The checks run in order and only the first failure is reported. The message joins its first
// text, kConfigure and its last text. Each failure re-enables Importar so the operator can try
// again.
bool ImportRun::verificaPastas() {
    auto inform = [this](const QString& first, const QString& last) {
        m_dm.msg.inform(DialogKind::MessageComponent, QStringLiteral("Informação"), first + kConfigure + last,
                        DialogIcon::Information);
        m_screen.habilitaImportar(true);
        return false;
    };
    // A path that RemoveEspacos leaves empty counts as not configured; the existence test below
    // uses the path as typed.
    if (RemoveEspacos(m_screen.pathOrigem()).isEmpty()) {
        return inform(QStringLiteral("O Diretório onde estão salvos os arquivos não está configurado."),
                      QStringLiteral("e informe o [Diretório onde serão armazenados os arquivos]."));
    }
    if (!folderExists(m_screen.pathOrigem())) {
        return inform(
            QStringLiteral("O Diretório onde estão os arquivos anexos não foi encontrado."),
            QStringLiteral("e informe o [Diretório no Servidor onde serão armazenados os arquivos]."));
    }
    // An empty temporary folder also fails here, through folderExists.
    if (!folderExists(m_contexto.vDirTemp)) {
        return inform(
            QStringLiteral("O Diretório onde serão salvos os arquivos temporários não está configurado."),
            QStringLiteral("e informe o [Diretório onde serão armazenados os arquivos TEMPORARIOS]."));
    }
    return true;
}

void ImportRun::BtnConfirmaClick() {
    // Hidden at each start; only resumo shows it again, when something is left pending.
    m_screen.mostraCorrigirErros(false);
    try {
        // Open and close serve only as a probe. A failure returns before the folder checks and
        // before Importar is disabled.
        m_dmArq.ConARQ.open();
        m_dmArq.ConARQ.close();
    } catch (const std::exception&) {
        m_dmArq.ConARQ.close();
        m_dm.msg.inform(
            DialogKind::StandardDialog, QStringLiteral("Aviso"),
            QStringLiteral("Banco de dados de Arquivos não foi encontrado. Contate o suporte para "
                           "Orientações!\r\rProcesso Cancelado!"),
            DialogIcon::Warning);
        return;
    }
    if (!verificaPastas()) {
        return;
    }

    m_screen.limpaHistorico();
    m_log.zeraContadores();
    // Twenty parts: the fifteen sources of fontesFixas plus the five of fontesFotos.
    m_screen.iniciaProgressoTabelas(20);
    if (m_pump) {
        m_pump();
    }
    // Creating the log here writes an empty file, so an earlier run's errors are gone even if this
    // run fails.
    m_log.CriaLog(m_contexto.vArquivoLog);
    m_screen.habilitaImportar(false);
    m_screen.limpaResultado();
    if (m_pump) {
        m_pump();
    }

    try {
        m_view.appendLine(QStringLiteral("Data de Inicio: ") + DataHoraGeral(QDateTime::currentDateTime()),
                          kBlack, false);
        m_view.appendLine(QStringLiteral(" "), kBlack, false);
        // Fixed sources first, then the photo sources. An exception from any of them skips the
        // rest and the summary.
        for (const Fonte& fonte : fontesFixas(m_contexto.vDirTemp)) {
            m_import.ImportaTabela(fonte.sql, fonte.titulo);
        }
        ImportaFotos();
        resumo();
    } catch (const ExecucaoInterrompida&) {
        // Stopped between two attachments: nothing to report.
    } catch (...) {
        // Any other failure is shown with its text, and the log is closed without a summary.
        m_dm.msg.inform(DialogKind::StandardDialog, QStringLiteral("Erro"),
                        QStringLiteral("Erro no Processo! \r Erro: ") + TextoErro(std::current_exception()),
                        DialogIcon::Error);
        m_view.appendLine(kRule, kBlack, false);
        m_view.appendLine(QStringLiteral("Importação Finalizada mais com erros!"), kBlack, false);
    }

    m_view.scrollToEnd();
    // The save follows both the normal and the failed path. If the save itself throws, the aux
    // datasets are closed and Importar is enabled before the exception goes on to the caller.
    try {
        m_cdsLog.saveToFile(m_contexto.vArquivoLog);
        m_dm.fechaCdsAux();
    } catch (...) {
        m_dm.fechaCdsAux();
        m_screen.habilitaImportar(true);
        throw;
    }
    m_screen.habilitaImportar(true);
}

void ImportRun::ImportaFotos() {
    for (const Fonte& fonte : fontesFotos(m_contexto.vDirTemp)) {
        m_import.ImportaTabela(fonte.sql, fonte.titulo);
    }
}

void ImportRun::resumo() {
    m_view.appendLine(QStringLiteral(" "), kBlack, false);
    m_view.appendLine(kRule, kBlack, false);
    // Pending means errors plus unresolved warnings, as ResultLog counts them. Only a run with
    // none sets ABRE_ANEXO_EMP to 'S', and only where it is still NULL.
    if (m_log.vQtdPendente == 0) {
        m_view.appendLine(QStringLiteral("Importação Finalizada sem Erros!"), kBlack, false);
        m_dm.ExecSQLPrin(
            QStringLiteral("UPDATE GR_CAD_EMPRESA SET ABRE_ANEXO_EMP = 'S' WHERE ABRE_ANEXO_EMP IS NULL "));
    } else {
        m_view.appendLine(QStringLiteral("Importação Finalizada com Inconsistências!"), kBlack, false);
        m_screen.mostraCorrigirErros(true);
    }
    m_view.appendLine(QStringLiteral(" "), kBlack, false);
    auto bold = [this](const QString& line) {
        m_view.appendLine(line, kBlack, true);
    };
    auto count = [](int n) {
        // Each count is right-aligned in ten characters so the numbers line up under the labels.
        return AlinhaDireita(QString::number(n), 10);
    };
    bold(QStringLiteral("########### RESUMO DA IMPORTAÇÃO DOS ANEXOS ########### "));
    bold(QStringLiteral("Total de Tabelas Analisadas......: ") + count(m_log.vQtdTabelas));
    bold(QStringLiteral("Tabelas SEM Registros p/ Importar: ") + count(m_log.vQtdTabVazias));
    // Derived, e.g. 20 tables analysed with 12 empty gives 8.
    bold(QStringLiteral("Tabelas COM Registros p/ Analisar: ") +
         count(m_log.vQtdTabelas - m_log.vQtdTabVazias));
    bold(QStringLiteral("---------------- Analisar Lista Abaixo ---------------- "));
    bold(QStringLiteral("Registro Importado com Sucesso...: ") + count(m_log.vQtdSucesso));
    bold(QStringLiteral("Registro com Advertência.........: ") + count(m_log.vQtdAdvertencia));
    bold(QStringLiteral("Registro com Erro................: ") + count(m_log.vQtdErro));
    bold(QStringLiteral(" "));
    bold(QStringLiteral("Data de Finalização: ") + DataHoraGeral(QDateTime::currentDateTime()));
}
