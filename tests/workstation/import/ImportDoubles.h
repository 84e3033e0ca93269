/*
 * Test doubles for an import run, reporting only what happened. RecordingView keeps every line the
 * result log appends, with its colour and weight, and counts scroll requests. FakeScreen stands
 * for the window's controls as public fields that a test sets beforehand and reads afterwards.
 * FakeScreen::view links the two: limpaResultado empties that view's lines, and does nothing while
 * view is null.
 */
#pragma once

#include "workstation/import/ImportRun.h"
#include "workstation/import/ResultLog.h"

#include <QColor>
#include <QStringList>

#include <vector>

namespace importtest {

struct Line {
    QString text;
    QColor color;
    bool bold;
};

// The result log as lines with their colour and weight.
class RecordingView : public ResultLogView {
public:
    // Counts the recorded lines, so the count drops to zero after limpaResultado.
    int lineCount() const override { return static_cast<int>(lines.size()); }
    void appendLine(const QString& text, const QColor& color, bool bold) override {
        lines.push_back({text, color, bold});
    }
    void scrollToEnd() override { ++scrolls; }
    QStringList texts() const {
        QStringList out;
        for (const auto& l : lines) {
            out.append(l.text);
        }
        return out;
    }
    // The prefix is compared as Latin-1; for example, startingWith("==> ERRO") gives the error
    // lines.
    QStringList startingWith(const char* prefix) const {
        QStringList out;
        for (const auto& l : lines) {
            if (l.text.startsWith(QLatin1String(prefix))) {
                out.append(l.text);
            }
        }
        return out;
    }
    std::vector<Line> lines;
    int scrolls = 0;
};

// The window's controls as plain values.
class FakeScreen : public ImportRunScreen {
public:
    QString pathOrigem() const override { return origem; }
    bool origemDoSistema() const override { return sistema; }
    QString extensoesImagem() const override { return img; }
    QString extensoesDocumento() const override { return doc; }
    void adicionaHistorico(const QString& sql) override { historico.append(sql); }
    // Only the latest totals are kept.
    void progressoRegistros(int total, int feitos) override {
        totalRegistros = total;
        registros = feitos;
    }
    void progressoTabelas(int feitas) override { tabelas = feitas; }
    void mostraCorrigirErros(bool visivel) override { corrigirVisivel = visivel; }
    void habilitaImportar(bool habilitado) override { importarHabilitado = habilitado; }
    void limpaHistorico() override { historico.clear(); }
    void limpaResultado() override {
        if (view) {
            view->lines.clear();
        }
    }
    // A new table total also resets the tables done to 0.
    void iniciaProgressoTabelas(int total) override {
        totalTabelas = total;
        tabelas = 0;
    }

    RecordingView* view = nullptr;
    QString origem;
    bool sistema = false;
    QString img = QStringLiteral("bmp,jpg,jpeg,png,tiff,tif");
    QString doc = QStringLiteral("pdf,doc,docx,xls,xlsx,txt");
    QStringList historico;
    // A value of -1 means that progress call never happened.
    int totalRegistros = -1, registros = -1, tabelas = -1, totalTabelas = -1;
    // These start true, so a test sees when the run hides or disables them.
    bool corrigirVisivel = true;
    bool importarHabilitado = true;
};

} // namespace importtest
