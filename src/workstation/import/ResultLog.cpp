/*
 * Writes the coloured result-log lines of an import run and keeps its counters. It also fills the
 * in-memory error log: one row per error line. AdicionaLog picks colour and prefix from the code
 * and passes every code except "T" and record lines to RegistraLog. RegistraLog counts by first
 * letter, and for errors it copies fields of the row given to setCurrentRow. zeraContadores and
 * CriaLog are needed before a run; ImportRun::resumo reads the counters afterwards.
 */
#include "ResultLog.h"

#include "platform/LocalPath.h"

#include <QDate>
#include <QLocale>

namespace {

const QColor kBlack(0, 0, 0);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 128, 0);
const QColor kBlue(0, 0, 255);
const QString kEmptySource = QStringLiteral("==> TUDO OK! Sem anexos para Importar.");

} // namespace

ResultLog::ResultLog(ResultLogView& view, platform::data::MemoryTable& CdsLog)
    : m_view(view), m_log(CdsLog) {}

void ResultLog::defineCdsLog(platform::data::MemoryTable& table) {
    // TIPO_LOG and DAT_LOG are 20 characters wide; the other ten fields are 250.
    const int wide = 250;
    table.defineFields({{QStringLiteral("TIPO_LOG"), 20},
                        {QStringLiteral("FORM_LOG"), wide},
                        {QStringLiteral("REG_LOG"), wide},
                        {QStringLiteral("MSG_LOG"), wide},
                        {QStringLiteral("DAT_LOG"), 20},
                        {QStringLiteral("TAB_PAI_LOG"), wide},
                        {QStringLiteral("CHV_PAI_LOG"), wide},
                        {QStringLiteral("REG_PAI_LOG"), wide},
                        {QStringLiteral("TAB_FIL_LOG"), wide},
                        {QStringLiteral("CHV_FIL_LOG"), wide},
                        {QStringLiteral("REG_FIL_LOG"), wide},
                        {QStringLiteral("PATH_LOG"), wide}});
    table.addIndex(QStringLiteral("CdsLogIndex1"), QStringLiteral("TIPO_LOG;FORM_LOG"));
    table.addIndex(QStringLiteral("CdsLogIndex2"), QStringLiteral("FORM_LOG;REG_LOG"));
}

// Defines, creates and orders the table, writes it to the file while it is still empty, then
// empties it for this run.
void ResultLog::CriaLog(const QString& vArquivoLog) {
    defineCdsLog(m_log);
    m_log.createDataSet();
    m_log.setIndexName(QStringLiteral("CdsLogIndex1"));
    m_log.saveToFile(vArquivoLog);
    m_log.emptyDataSet();
}

void ResultLog::zeraContadores() {
    vQtdTabelas = 0;
    vQtdTabVazias = 0;
    vQtdSucesso = 0;
    vQtdAdvertencia = 0;
    vQtdErro = 0;
    vQtdPendente = 0;
}

void ResultLog::AdicionaLog(const QString& Codigo, const QString& Texto) {
    const QString prefix = QStringLiteral("==> ");
    if (Codigo == QStringLiteral("T")) {
        // With 0 or 1 lines in the view no blank separator is written before the title.
        if (m_view.lineCount() > 1) {
            m_view.appendLine(QStringLiteral(" "), kBlack, false);
        }
        m_view.appendLine(QStringLiteral("########> TABELA ") + Texto, kBlack, true);
    } else if (Codigo == QStringLiteral("E")) {
        m_view.appendLine(prefix + QStringLiteral("ERRO: ") + Texto, kRed, false);
        RegistraLog(QStringLiteral("ERRO"), Texto);
    } else if (Codigo == QStringLiteral("S")) {
        m_view.appendLine(prefix + QStringLiteral("SUCESSO: ") + Texto, kGreen, false);
        RegistraLog(QStringLiteral("SUCESSO"), Texto);
    } else if (Codigo == QStringLiteral("A")) {
        m_view.appendLine(prefix + QStringLiteral("ADVERTENCIA: ") + Texto, kBlue, false);
        RegistraLog(QStringLiteral("ADVERTENCIA"), Texto);
    } else if (Codigo == QStringLiteral("V")) {
        m_view.appendLine(kEmptySource, kGreen, false);
        RegistraLog(QStringLiteral("VAZIO"), kEmptySource);
    } else {
        // Any other code, including "", is a plain record line. It becomes vRegistroAtual, which
        // later error rows store in REG_LOG.
        m_view.appendLine(Texto, kBlack, false);
        vRegistroAtual = Texto;
    }
    m_view.scrollToEnd();
}

// Only a type beginning with 'E' adds an error-log row. Without a current row each copied column
// is an empty string.
void ResultLog::RegistraLog(const QString& Tipo, const QString& Mensagem) {
    if (Tipo.startsWith(QLatin1Char('E'))) {
        auto column = [this](const char* name) {
            return m_row ? m_row->value(QLatin1String(name)).toString() : QString();
        };
        auto keyExpression = [](QString list) {
            // Turns a key-name list into SQL concatenation, e.g. "COD_A|COD_B" becomes
            // "COD_A||'|'||COD_B".
            return list.replace(QLatin1Char('|'), QStringLiteral("||'|'||"));
        };
        const QString caminho = column("CAMINHO_ANT");
        m_log.append({
            {QStringLiteral("TIPO_LOG"), Tipo},
            {QStringLiteral("FORM_LOG"), column("DESCR_FORM")},
            {QStringLiteral("REG_LOG"), vRegistroAtual},
            {QStringLiteral("MSG_LOG"), Mensagem},
            {QStringLiteral("DAT_LOG"),
             QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat)},
            {QStringLiteral("TAB_PAI_LOG"), column("TABELA_PAI")},
            {QStringLiteral("CHV_PAI_LOG"), keyExpression(column("CHAVE_PAI"))},
            {QStringLiteral("REG_PAI_LOG"), column("REGISTRO_PAI")},
            {QStringLiteral("TAB_FIL_LOG"), column("TABELA_FILHO")},
            {QStringLiteral("CHV_FIL_LOG"), keyExpression(column("CHAVE_FILHO"))},
            {QStringLiteral("REG_FIL_LOG"), column("REGISTRO_FILHO")},
            {QStringLiteral("PATH_LOG"), caminho.left(platform::lastDataSeparator(caminho) + 1)},
        });
    }
    // An empty type maps to '\0' and falls to the default, counting nothing.
    const char16_t first = Tipo.isEmpty() ? u'\0' : Tipo.at(0).unicode();
    switch (first) {
    case u'E':
        ++vQtdErro;
        ++vQtdPendente;
        break;
    case u'S':
        ++vQtdSucesso;
        break;
    case u'A':
        ++vQtdAdvertencia;
        // Read at each warning. With no callback set, or one returning false, the warning stays
        // pending.
        if (!(m_checkResolve && m_checkResolve())) {
            ++vQtdPendente;
        }
        break;
    case u'V':
        // Empty sources are counted here. vQtdTabelas is not changed in this class.
        ++vQtdTabVazias;
        break;
    default:
        break;
    }
}
