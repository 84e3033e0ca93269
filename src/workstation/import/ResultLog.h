#pragma once

#include "platform/datasets/MemoryTable.h"
#include "platform/firebird/Row.h"

#include <QColor>
#include <QString>

#include <functional>

// Where result-log lines are shown: the window's rich-text view.
class ResultLogView {
public:
    virtual ~ResultLogView() = default;
    virtual int lineCount() const = 0;
    virtual void appendLine(const QString& text, const QColor& color, bool bold) = 0;
    virtual void scrollToEnd() = 0;
};

// The result log of an import run and its error log: coloured lines for
// the operator, one error-log row per error line (from the source row
// being imported), and the run's counters.
class ResultLog {
public:
    ResultLog(ResultLogView& view, platform::data::MemoryTable& CdsLog);

    // Codes: "T" source title, "E" error, "S" success, "A" warning,
    // "V" source without rows, "" record line.
    void AdicionaLog(const QString& Codigo, const QString& Texto);
    // Resets the error log and writes it, empty, to the file.
    void CriaLog(const QString& vArquivoLog);
    // The twelve fields and the two orders of the error log, closed.
    static void defineCdsLog(platform::data::MemoryTable& table);

    // Whether warnings count as resolved ("CheckResolve"), read at each warning.
    void setCheckResolve(std::function<bool()> checked) { m_checkResolve = std::move(checked); }
    // The source row that error lines describe.
    void setCurrentRow(const platform::fb::Row* row) { m_row = row; }

    void zeraContadores();

    int vQtdTabelas = 0;
    int vQtdTabVazias = 0;
    int vQtdSucesso = 0;
    int vQtdAdvertencia = 0;
    int vQtdErro = 0;
    int vQtdPendente = 0;
    int vQtdRegistro = 0; // rows done of the current source
    QString vRegistroAtual;

private:
    void RegistraLog(const QString& Tipo, const QString& Mensagem);

    ResultLogView& m_view;
    platform::data::MemoryTable& m_log;
    std::function<bool()> m_checkResolve;
    const platform::fb::Row* m_row = nullptr;
};
