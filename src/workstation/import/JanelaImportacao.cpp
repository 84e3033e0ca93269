/*
 * Connects the import run's screen interfaces to controls of an existing window, each found by its
 * object name. Log lines go into MemoReg as coloured, optionally bold blocks. Each change to the
 * log or to the two bars is reported to m_repaints, which covers those three widgets at an 80 ms
 * interval. habilitaImportar releases the held repaints whenever the button changes state.
 */
#include "JanelaImportacao.h"

#include "workstation/ProgressoPartes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>

#include <stdexcept>

namespace {

// Far more often than the eye follows a scrolling log.
constexpr std::chrono::milliseconds kPaintInterval(80);

// findChild searches the whole tree of children. A missing name throws, so the window cannot be
// built with a control absent.
template <typename W>
W* controle(QWidget& janela, const char* nome) {
    W* widget = janela.findChild<W*>(QLatin1String(nome));
    if (widget == nullptr) {
        throw std::logic_error(std::string("the window has no control named ") + nome);
    }
    return widget;
}

} // namespace

JanelaImportacao::JanelaImportacao(QWidget& janela)
    : PathOrigem(controle<QLineEdit>(janela, "PathOrigem")),
      ComboOrigem(controle<QComboBox>(janela, "ComboOrigem")),
      edtExtIMG(controle<QLineEdit>(janela, "edtExtIMG")),
      edtExtDOC(controle<QLineEdit>(janela, "edtExtDOC")),
      MemoHisto(controle<QPlainTextEdit>(janela, "MemoHisto")),
      ProgressoTotal(controle<ProgressoPartes>(janela, "ProgressoTotal")),
      ProgressARQ(controle<ProgressoPartes>(janela, "ProgressARQ")),
      btnErros(controle<QPushButton>(janela, "btnErros")),
      BtnConfirma(controle<QPushButton>(janela, "BtnConfirma")),
      MemoReg(controle<QTextEdit>(janela, "MemoReg")),
      m_repaints({MemoReg, ProgressoTotal, ProgressARQ}, kPaintInterval) {
    // Nobody edits the result log: an undo history would only keep every
    // appended line a second time and cost each append its record.
    MemoReg->document()->setUndoRedoEnabled(false);
}

QString JanelaImportacao::pathOrigem() const {
    return PathOrigem->text();
}
bool JanelaImportacao::origemDoSistema() const {
    // Only the first entry of the combo means the system origin; every other index gives false.
    return ComboOrigem->currentIndex() == 0;
}
QString JanelaImportacao::extensoesImagem() const {
    return edtExtIMG->text();
}
QString JanelaImportacao::extensoesDocumento() const {
    return edtExtDOC->text();
}

void JanelaImportacao::adicionaHistorico(const QString& sql) {
    MemoHisto->appendPlainText(sql);
}

// Both values are set on each call, since each source may have a different row count.
void JanelaImportacao::progressoRegistros(int total, int feitos) {
    ProgressoTotal->setTotalParts(total);
    ProgressoTotal->setPartsComplete(feitos);
    m_repaints.changed();
}

void JanelaImportacao::progressoTabelas(int feitas) {
    // The total comes from iniciaProgressoTabelas at the start of the run.
    ProgressARQ->setPartsComplete(feitas);
    m_repaints.changed();
}

void JanelaImportacao::mostraCorrigirErros(bool visivel) {
    btnErros->setVisible(visivel);
}
void JanelaImportacao::habilitaImportar(bool habilitado) {
    // The run has ended (or not yet begun): everything is shown as it stands.
    m_repaints.release();
    BtnConfirma->setEnabled(habilitado);
}
void JanelaImportacao::limpaHistorico() {
    MemoHisto->clear();
}
void JanelaImportacao::limpaResultado() {
    MemoReg->clear();
}

void JanelaImportacao::iniciaProgressoTabelas(int total) {
    ProgressARQ->setTotalParts(total);
    ProgressARQ->setPartsComplete(0);
}

int JanelaImportacao::lineCount() const {
    const QTextDocument* doc = MemoReg->document();
    // A cleared QTextDocument still holds one empty block, so an empty log is reported as 0 lines
    // instead of 1.
    return doc->isEmpty() ? 0 : doc->blockCount();
}

void JanelaImportacao::appendLine(const QString& text, const QColor& color, bool bold) {
    QTextDocument* doc = MemoReg->document();
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    // The first line goes into the existing empty block. Every later line opens a new block, so
    // the log never starts with a blank line.
    const bool first = doc->isEmpty();
    QTextCharFormat format;
    format.setForeground(color);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    // One change of the document, laid out once.
    cursor.beginEditBlock();
    if (!first) {
        cursor.insertBlock(QTextBlockFormat(), format);
    }
    cursor.insertText(text, format);
    cursor.endEditBlock();
    m_repaints.changed();
}

void JanelaImportacao::scrollToEnd() {
    QScrollBar* bar = MemoReg->verticalScrollBar();
    // Jumping to the maximum keeps the newest line in view after each append.
    bar->setValue(bar->maximum());
    m_repaints.changed();
}
