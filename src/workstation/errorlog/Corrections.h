#pragma once

#include "platform/Dialogs.h"
#include "platform/datasets/MemoryTable.h"
#include "workstation/Interrupcao.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Tdm;

// The corrections of the error log: the operator marks failed attachments,
// and resolving writes the marker 999999 into COD_IMP_ARQ of each marked
// attachment row and then of its parent row, where it is still null, so
// that later runs leave them out. Statuses of a log row (TIPO_LOG):
// "ERRO" as the import wrote it, "CORRIGIR" marked, "OK" resolved, "XX" a
// resolving statement failed. They live in memory only; the log file keeps
// what the import saved.
class Corrections {
public:
    // Shows (true) or hides (false) the busy panel.
    using BusyPanel = std::function<void(bool)>;

    static constexpr int kBatchRows = 100;

    Corrections(Tdm& dados, platform::Dialogs& dialogs, platform::data::MemoryTable& CdsLog,
                QString vArquivoLog, BusyPanel MostraCarregando);
    // Asked before every row, or batch of rows, is resolved; a stop ends the run there.
    void defineInterrupcao(Interrupcao interrupcao) { m_interrupcao = std::move(interrupcao); }

    // "&Corrigir Erros": loads the log file when the log is not open, shows
    // every row (a filter that the report left is switched off) ordered by
    // screen and record. False, with nothing done, when there is no file.
    bool btnErrosClick();
    // A click on a cell of the grid (row in the log's current order, column
    // of the grid): only the status column toggles the row.
    void DBGrid1CellClick(int row, int column);
    // "Marcar todos" once the click has ticked or cleared it: sets every
    // row and answers the box's new caption; nothing, not even a new
    // caption, when the log is closed or empty.
    std::optional<QString> checkTodosClick(bool ticked);
    // "Resolver Erros": after the operator confirms, resolves the marked
    // rows one by one, or in batches of the same tables when grouped.
    void btnCorrigeClick(bool grouped);

    // "<expression> = '<value>'", the value's quotes doubled.
    static QString keyCondition(const QString& expression, const QString& value);
    // The statement that marks the rows of a table matching the condition
    // ("  AND ..." for one row, "  AND (... OR ...)" for a batch).
    static QString updateStatement(const QString& table, const QString& condition);

private:
    bool hasRows() const;
    QString value(int row, const QString& field) const;
    // One row's key condition, and its statement, for its child ("FIL") or
    // parent ("PAI") row.
    QString rowCondition(int row, const QString& side) const;
    QString rowStatement(int row, const QString& side) const;
    static QString batchStatement(const QString& table, const QStringList& conditions);
    void setStatus(int row, const QString& status);
    void resolveRowByRow();
    void resolveGrouped();

    Tdm& m_dm;
    platform::Dialogs& m_dialogs;
    platform::data::MemoryTable& m_log;
    QString m_file;
    BusyPanel m_busy;
    Interrupcao m_interrupcao;
};
