#include "JanelaImportacao.h"

#include "workstation/ProgressoPartes.h"
#include "workstation/UPrin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>

QString JanelaImportacao::pathOrigem() const {
    return m_janela.PathOrigem->text();
}
bool JanelaImportacao::origemDoSistema() const {
    return m_janela.ComboOrigem->currentIndex() == 0;
}
QString JanelaImportacao::extensoesImagem() const {
    return m_janela.edtExtIMG->text();
}
QString JanelaImportacao::extensoesDocumento() const {
    return m_janela.edtExtDOC->text();
}

void JanelaImportacao::adicionaHistorico(const QString& sql) {
    m_janela.MemoHisto->appendPlainText(sql);
}

void JanelaImportacao::progressoRegistros(int total, int feitos) {
    m_janela.ProgressoTotal->setTotalParts(total);
    m_janela.ProgressoTotal->setPartsComplete(feitos);
}

void JanelaImportacao::progressoTabelas(int feitas) {
    m_janela.ProgressARQ->setPartsComplete(feitas);
}

void JanelaImportacao::mostraCorrigirErros(bool visivel) {
    m_janela.btnErros->setVisible(visivel);
}
void JanelaImportacao::habilitaImportar(bool habilitado) {
    m_janela.BtnConfirma->setEnabled(habilitado);
}
void JanelaImportacao::limpaHistorico() {
    m_janela.MemoHisto->clear();
}
void JanelaImportacao::limpaResultado() {
    m_janela.MemoReg->clear();
}

void JanelaImportacao::iniciaProgressoTabelas(int total) {
    m_janela.ProgressARQ->setTotalParts(total);
    m_janela.ProgressARQ->setPartsComplete(0);
}

int JanelaImportacao::lineCount() const {
    const QTextDocument* doc = m_janela.MemoReg->document();
    return doc->isEmpty() ? 0 : doc->blockCount();
}

void JanelaImportacao::appendLine(const QString& text, const QColor& color, bool bold) {
    QTextDocument* doc = m_janela.MemoReg->document();
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    const bool first = doc->isEmpty();
    QTextCharFormat format;
    format.setForeground(color);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    if (!first) {
        cursor.insertBlock(QTextBlockFormat(), format);
    }
    cursor.insertText(text, format);
}

void JanelaImportacao::scrollToEnd() {
    QScrollBar* bar = m_janela.MemoReg->verticalScrollBar();
    bar->setValue(bar->maximum());
}
