#pragma once

#include "ImportRun.h"
#include "ResultLog.h"

#include "platform/widgets/HeldRepaints.h"

class ProgressoPartes;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;
class QWidget;

// The import run's view of the main window: the result log in MemoReg, the
// progress bars, the history, the folder and the extension lists. It finds
// the controls it needs in the window by their names.
class JanelaImportacao : public ImportRunScreen, public ResultLogView {
public:
    explicit JanelaImportacao(QWidget& janela);

    // ImportScreen
    QString pathOrigem() const override;
    bool origemDoSistema() const override;
    QString extensoesImagem() const override;
    QString extensoesDocumento() const override;
    void adicionaHistorico(const QString& sql) override;
    void progressoRegistros(int total, int feitos) override;
    void progressoTabelas(int feitas) override;
    // ImportRunScreen
    void mostraCorrigirErros(bool visivel) override;
    void habilitaImportar(bool habilitado) override;
    void limpaHistorico() override;
    void limpaResultado() override;
    void iniciaProgressoTabelas(int total) override;
    // ResultLogView
    int lineCount() const override;
    void appendLine(const QString& text, const QColor& color, bool bold) override;
    void scrollToEnd() override;

private:
    QLineEdit* PathOrigem;
    QComboBox* ComboOrigem;
    QLineEdit* edtExtIMG;
    QLineEdit* edtExtDOC;
    QPlainTextEdit* MemoHisto;
    ProgressoPartes* ProgressoTotal;
    ProgressoPartes* ProgressARQ;
    QPushButton* btnErros;
    QPushButton* BtnConfirma;
    QTextEdit* MemoReg;
    // The log and the bars change after every row; painting them that
    // often would cost the run more than its own work on the rows.
    platform::HeldRepaints m_repaints;
};
