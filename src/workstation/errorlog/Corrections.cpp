#include "Corrections.h"

#include "database/SharedText.h"
#include "database/UDM.h"
#include "platform/LocalPath.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <vector>

namespace {

const QString kTIPO_LOG = QStringLiteral("TIPO_LOG");
const QString kErro = QStringLiteral("ERRO");
const QString kCorrigir = QStringLiteral("CORRIGIR");
const QString kOk = QStringLiteral("OK");
const QString kFalhou = QStringLiteral("XX");
// The log's fields of the attachment row and of its record: TAB_FIL_LOG,
// CHV_FIL_LOG, REG_FIL_LOG and the same with PAI.
const QString kChild = QStringLiteral("FIL");
const QString kParent = QStringLiteral("PAI");

const QString kConfirmacao =
    QStringLiteral("Este procedimento irá ignorar todos os registros marcados.\r"
                   "Deseja Realmente prosseguir com esta Correção?\r\r"
                   "Obs.: Após a execução desta rotina, volte a fazer a importação.");
const QString kConcluido = QStringLiteral("Os registros marcados foram corrigidos.\rRefaça a Importação!");

// The marked rows that share one pair of statements.
struct Batch {
    QString childTable;
    QString parentTable;
    QStringList childConditions;
    QStringList parentConditions;
    std::vector<int> rows;
};

} // namespace

Corrections::Corrections(Tdm& dados, platform::Dialogs& dialogs, platform::data::MemoryTable& CdsLog,
                         QString vArquivoLog, BusyPanel MostraCarregando)
    : m_dm(dados), m_dialogs(dialogs), m_log(CdsLog), m_file(std::move(vArquivoLog)),
      m_busy(std::move(MostraCarregando)) {}

QString Corrections::keyCondition(const QString& expression, const QString& value) {
    return expression + QStringLiteral(" = ") + LiteralSQL(value);
}

QString Corrections::updateStatement(const QString& table, const QString& condition) {
    return QStringLiteral("UPDATE ") + table + QStringLiteral(" ") + QStringLiteral("SET ") +
           QStringLiteral("  COD_IMP_ARQ = 999999 ") + QStringLiteral("WHERE ") +
           QStringLiteral("  COD_IMP_ARQ IS NULL ") + condition;
}

QString Corrections::rowCondition(int row, const QString& side) const {
    return keyCondition(value(row, QStringLiteral("CHV_%1_LOG").arg(side)),
                        value(row, QStringLiteral("REG_%1_LOG").arg(side)));
}

QString Corrections::rowStatement(int row, const QString& side) const {
    return updateStatement(value(row, QStringLiteral("TAB_%1_LOG").arg(side)),
                           QStringLiteral("  AND ") + rowCondition(row, side));
}

QString Corrections::batchStatement(const QString& table, const QStringList& conditions) {
    return updateStatement(table, QStringLiteral("  AND (") + conditions.join(QStringLiteral("  OR ")) +
                                      QLatin1Char(')'));
}

bool Corrections::hasRows() const {
    return m_log.isOpen() && m_log.rowCount() > 0;
}

QString Corrections::value(int row, const QString& field) const {
    return m_log.value(row, field);
}

void Corrections::setStatus(int row, const QString& status) {
    m_log.setValue(row, kTIPO_LOG, status);
}

bool Corrections::btnErrosClick() {
    if (!QFileInfo::exists(platform::localPath(m_file))) {
        return false;
    }
    // The log of the last run stays as it is in memory; only a closed one
    // comes from the file.
    if (!m_log.isOpen()) {
        m_log.close();
        m_log.loadFromFile(m_file);
    }
    // The report may have left a filter on the statuses: a marked row would
    // drop out of sight, and rows that cannot be seen cannot be marked.
    m_log.setFiltered(false);
    m_log.setIndexName(QStringLiteral("CdsLogIndex2"));
    return true;
}

void Corrections::DBGrid1CellClick(int row, int column) {
    if (!hasRows() || column != 0 || row < 0 || row >= m_log.rowCount()) {
        return;
    }
    setStatus(row, value(row, kTIPO_LOG) == kErro ? kCorrigir : kErro);
}

std::optional<QString> Corrections::checkTodosClick(bool ticked) {
    if (!hasRows()) {
        return std::nullopt;
    }
    const QString status = ticked ? kCorrigir : kErro;
    m_busy(true);
    // The grid stops following the log until every row is set: one refresh
    // at the end instead of one per row.
    m_log.disableControls();
    const auto done = qScopeGuard([this] {
        m_log.enableControls();
        m_busy(false);
    });
    for (int row = 0; row < m_log.rowCount(); ++row) {
        setStatus(row, status);
    }
    return ticked ? QStringLiteral("Desmarcar Todos") : QStringLiteral("Marcar Todos");
}

void Corrections::btnCorrigeClick(bool grouped) {
    if (!hasRows()) {
        return;
    }
    const platform::DialogButton answer =
        m_dm.msg.ask(platform::DialogKind::MessageComponent, QStringLiteral("Confirmação"), kConfirmacao,
                     platform::DialogButton::Yes | platform::DialogButton::No, platform::DialogButton::Yes);
    if (answer == platform::DialogButton::No) {
        return;
    }
    if (grouped) {
        resolveGrouped();
    } else {
        resolveRowByRow();
    }
    m_dialogs.inform(platform::DialogKind::StandardDialog, QStringLiteral("Informação"), kConcluido);
}

void Corrections::resolveRowByRow() {
    for (int row = 0; row < m_log.rowCount(); ++row) {
        if (value(row, kTIPO_LOG) != kCorrigir) {
            continue;
        }
        paraSePedido(m_interrupcao);
        m_busy(true);
        // A child row that could not be marked leaves its parent alone.
        const bool ran =
            m_dm.ExecSQLPrin(rowStatement(row, kChild)) && m_dm.ExecSQLPrin(rowStatement(row, kParent));
        m_busy(false);
        setStatus(row, ran ? kOk : kFalhou);
    }
}

void Corrections::resolveGrouped() {
    const QString tabFil = QStringLiteral("TAB_FIL_LOG");
    const QString tabPai = QStringLiteral("TAB_PAI_LOG");
    Batch batch;
    auto close = [&] {
        if (!batch.rows.empty()) {
            paraSePedido(m_interrupcao);
            m_busy(true);
            const bool child = m_dm.ExecSQLPrin(batchStatement(batch.childTable, batch.childConditions));
            // The parent statement runs whatever the child one gave.
            const bool parent = m_dm.ExecSQLPrin(batchStatement(batch.parentTable, batch.parentConditions));
            m_busy(false);
            // Its rows are marked by what the statements gave, as one by
            // one: a batch that failed must not show as resolved.
            const QString status = child && parent ? kOk : kFalhou;
            for (const int row : batch.rows) {
                setStatus(row, status);
            }
        }
        batch = Batch{};
    };
    const int rows = m_log.rowCount();
    for (int row = 0; row < rows; ++row) {
        if (value(row, kTIPO_LOG) == kCorrigir) {
            batch.childTable = value(row, tabFil);
            batch.parentTable = value(row, tabPai);
            batch.childConditions.append(rowCondition(row, kChild));
            batch.parentConditions.append(rowCondition(row, kParent));
            batch.rows.push_back(row);
        }
        const int next = row + 1;
        if (next >= rows || static_cast<int>(batch.rows.size()) >= kBatchRows ||
            value(next, tabPai) != batch.parentTable || value(next, tabFil) != batch.childTable) {
            close();
        }
    }
}
