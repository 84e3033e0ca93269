// The error report behind "&Imprimir": the rows the report type chooses,
// the layout read back from the exported PDF, the export and its question,
// and the places of the page's items.

#include "ErrorLogRows.h"
#include "support/FilePermissions.h"
#include "support/QtPrinters.h"
#include "support/RecordingDialogs.h"
#include "support/TempDir.h"

#include "platform/report/BandReport.h"
#include "platform/widgets/ReportPreview.h"
#include "workstation/errorlog/ErrorReport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using platform::DialogButton;
using platform::DialogKind;
using platform::report::PreparedReport;
using testsupport::LinhaLog;

namespace {

// The report's title: the preview gives it as a page's first text, and every page of the exported
// PDF must contain it.
const QString kTitulo = u"RELATORIO DE RESULTADOS DA IMPORTAÇÃO"_s;
// Column captions that every page must repeat, both in the PDF text and in the preview's recorded
// texts.
const QStringList kColunas = {u"Tipo"_s,      u"Tela"_s,         u"Registro"_s,
                              u"Descrição"_s, u"Tipo de Erro"_s, u"Caminho de Origem do Arquivo"_s};

// Puts the same number into the record text and into the source path, so a data line can be
// checked against itself: numero 7 gives "foto7.jpg" and a path ending in "\7\". Most rows take
// the default date; the rows that are dated differently show which row a footer date comes from.
LinhaLog linha(const QString& tipo, const QString& form, int numero, const QString& data = u"01/03/2024"_s) {
    return {tipo,
            form,
            u"Registro nº: %1 - Nome do Arquivo: foto%1.jpg"_s.arg(numero),
            u"Arquivo não encontrado na Pasta Origem!"_s,
            data,
            uR"(\\servidor\anexos\%1\)"_s.arg(numero)};
}

// Gives an empty array when the file cannot be opened, so a missing report compares as empty and
// does not stop the test.
QByteArray conteudo(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncate drops anything already in the file, so afterwards the file holds exactly dados.
void grava(const QString& arquivo, const QByteArray& dados) {
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(dados);
}

// The PDF as text, page by page, as a reader of the file sees it.
QStringList paginasDoPdf(const QString& arquivo) {
    // With -layout, pdftotext keeps a row's columns on one printed line, which the data-line
    // pattern depends on. The "-" argument sends the text to standard output instead of to a file.
    QProcess processo;
    processo.start(u"pdftotext"_s, {u"-layout"_s, u"-enc"_s, u"UTF-8"_s, arquivo, u"-"_s});
    // These are EXPECTs, not ASSERTs, so a failed run is reported and the function still splits
    // whatever output it received.
    EXPECT_TRUE(processo.waitForFinished(60000)) << "pdftotext (poppler-utils) did not run";
    EXPECT_EQ(processo.exitCode(), 0) << processo.readAllStandardError().toStdString();
    // pdftotext ends each page with a form feed.
    QStringList paginas = QString::fromUtf8(processo.readAllStandardOutput()).split(QLatin1Char('\f'));
    // Three pages give "p1\fp2\fp3\f", which splits into four pieces; the empty last piece is
    // dropped, so only real pages are counted.
    if (!paginas.isEmpty() && paginas.last().trimmed().isEmpty()) {
        paginas.removeLast();
    }
    return paginas;
}

bool temLinha(const QString& texto, const QString& padrao) {
    // The match is not anchored, so a pattern can match anywhere in the page. Callers use \s+
    // between a label and its value because the layout pads that gap with a varying number of
    // spaces.
    return QRegularExpression(padrao).match(texto).hasMatch();
}

class Relatorio : public ::testing::Test {
protected:
    QString arquivoLog() const { return pasta.folder() + u"LOG_ERROS_IMP_ARQ.XML"_s; }
    QString arquivoPdf() const { return pasta.folder() + u"RELATORIO_ERROS_IMPORTA.PDF"_s; }

    // Writes the rows to the log file and leaves the log closed, as after a
    // start of the program.
    void gravaLog(const std::vector<LinhaLog>& linhas) {
        // Closing the log after saving it means the report has to load the rows from the file
        // before it can print them.
        testsupport::preencheLog(log, linhas);
        log.saveToFile(arquivoLog());
        log.close();
    }

    // Runs the handler with the item of ComboImpre; the preview records the
    // texts of every page and, when asked, exports.
    void imprime(int indice, const QString& valor) {
        // The arguments are the dialogs, the log and its file, the user printed in the header, the
        // folder the PDF goes into, a recorder for folders that get opened, and the preview. The
        // preview stores the texts of each page, runs the optional hook, then calls exporta
        // exportacoes times. With the default of 0 nothing is exported, so every test that reads
        // the PDF sets exportacoes to 1 first.
        ErrorReport relatorio(
            dialogos, log, arquivoLog(), u"joao"_s, pasta.folder(),
            [this](const QString& aberta) { pastasAbertas.append(aberta); },
            [this](const PreparedReport& preparado, const ErrorReport::ExportaPdf& exporta) {
                std::vector<QStringList> paginas;
                for (int p = 0; p < preparado.pageCount(); ++p) {
                    paginas.push_back(preparado.pageTexts(p));
                }
                previas.push_back(paginas);
                if (aoMostrar) {
                    aoMostrar(preparado);
                }
                for (int i = 0; i < exportacoes; ++i) {
                    exporta(preparado);
                }
            });
        // A fixed clock, so the header's "05/03/2024" and "14:07:09" can be checked exactly.
        relatorio.defineRelogio([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); });
        relatorio.btnImprimirClick(indice, valor);
    }

    // Each test gets a fresh fixture: a new folder, new dialogs with their queued answers, and an
    // empty log.
    testsupport::TempDir pasta;
    testsupport::RecordingDialogs dialogos;
    platform::data::MemoryTable log;
    QStringList pastasAbertas;
    // One entry per preview shown, each holding one list of texts per page.
    std::vector<std::vector<QStringList>> previas;
    std::function<void(const PreparedReport&)> aoMostrar;
    int exportacoes = 0;
};

// What follows a label in the page's texts.
QString depoisDe(const QStringList& textos, const QString& rotulo) {
    // Returns the text after the label, or "(no label)" when the label is missing or comes last.
    // For {"Erros: ", "2"} it returns "2"; a missing label fails the comparison and the message
    // names the label.
    const qsizetype i = textos.indexOf(rotulo);
    return i >= 0 && i + 1 < textos.size() ? textos[i + 1] : u"(no %1)"_s.arg(rotulo);
}

} // namespace

TEST_F(Relatorio, ExportedPdfReadsBackWithHeadersGroupsRowsTotalsAndPageNumbers) {
    // Out of order in the file: the report orders by TIPO_LOG, then FORM_LOG.
    std::vector<LinhaLog> linhas{linha(u"SUCESSO"_s, u"Cadastro de Alunos"_s, 900, u"02/03/2024"_s)};
    for (int i = 1; i <= 40; ++i) {
        linhas.push_back(linha(u"ERRO"_s, u"Cadastro de Obras"_s, 100 + i));
    }
    linhas.push_back(linha(u"ADVERTENCIA"_s, u"Cadastro de Obras"_s, 801, u"28/02/2024"_s));
    linhas.push_back(linha(u"ADVERTENCIA"_s, u"Cadastro de Obras"_s, 802, u"28/02/2024"_s));
    for (int i = 1; i <= 40; ++i) {
        linhas.push_back(linha(u"ERRO"_s, u"Cadastro de Alunos"_s, 200 + i));
    }
    gravaLog(linhas);
    exportacoes = 1;
    // The answer to the question after the export is No, so no folder is opened.
    dialogos.answerNext(DialogButton::No);

    imprime(0, u"TODOS"_s);

    const QStringList paginas = paginasDoPdf(arquivoPdf());
    ASSERT_EQ(paginas.size(), 3);
    for (int p = 0; p < 3; ++p) {
        const QString& pagina = paginas[p];
        SCOPED_TRACE(p + 1);
        EXPECT_TRUE(pagina.contains(kTitulo));
        for (const QString& coluna : kColunas) {
            EXPECT_TRUE(pagina.contains(coluna)) << coluna.toStdString();
        }
        // Date, time, user and "page of 3" are repeated in every page's header, not only on the
        // first page.
        EXPECT_TRUE(temLinha(pagina, u"Data Emissão:\\s+05/03/2024"_s));
        EXPECT_TRUE(temLinha(pagina, u"Hora:\\s+14:07:09"_s));
        EXPECT_TRUE(temLinha(pagina, u"Usuário:\\s+joao"_s));
        EXPECT_TRUE(temLinha(pagina, u"Página\\(s\\):\\s+%1 de 3"_s.arg(p + 1)));
    }
    // The footer shows the date of the page's current row.
    EXPECT_TRUE(temLinha(paginas[0], u"Data da Geração:\\s+01/03/2024"_s));
    // The last page ends with the single SUCESSO row, which is dated 02/03/2024.
    EXPECT_TRUE(temLinha(paginas[2], u"Data da Geração:\\s+02/03/2024"_s));

    const QString texto = paginas.join(QLatin1Char('\n'));
    const QStringList grupos = {u"ADVERTENCIA"_s, u"ERRO"_s, u"SUCESSO"_s, u"Cadastro de Alunos"_s,
                                u"Cadastro de Obras"_s};
    QStringList cabecalhos;
    int linhasDeDados = 0;
    // A group header is a line whose trimmed text is exactly a type or form name; data lines
    // contain more text and so never count as headers.
    for (const QString& l : texto.split(QLatin1Char('\n'))) {
        if (grupos.contains(l.trimmed())) {
            cabecalhos.append(l.trimmed());
        }
        if (l.contains(u"Registro nº:"_s)) {
            ++linhasDeDados;
            // \1 requires the number in the path to equal the record number. $ requires the path
            // to be the last thing on the line, so no column follows it.
            EXPECT_TRUE(
                temLinha(l, u"Registro nº: (\\d+) - Nome do Arquivo: foto\\1\\.jpg\\s+Arquivo não encontrado "
                            u"na Pasta Origem!\\s+\\\\\\\\servidor\\\\anexos\\\\\\1\\\\$"_s))
                << l.toStdString();
        }
    }
    // Types come in alphabetical order. Within ERRO, Alunos comes before Obras even though Obras
    // was written first, and a form's header is repeated under each type that has rows for it.
    EXPECT_EQ(cabecalhos,
              QStringList({u"ADVERTENCIA"_s, u"Cadastro de Obras"_s, u"ERRO"_s, u"Cadastro de Alunos"_s,
                           u"Cadastro de Obras"_s, u"SUCESSO"_s, u"Cadastro de Alunos"_s}));
    EXPECT_EQ(linhasDeDados, 83);
    // Rows 201–240 (Alunos) print before rows 101–140 (Obras), so the file order is not kept.
    EXPECT_LT(texto.indexOf(u"foto201.jpg"_s), texto.indexOf(u"foto240.jpg"_s));
    EXPECT_LT(texto.indexOf(u"foto240.jpg"_s), texto.indexOf(u"foto101.jpg"_s));

    // The totals band appears only after the last row, on page 3.
    EXPECT_TRUE(paginas[2].contains(u"TOTAIS"_s));
    EXPECT_FALSE(paginas[1].contains(u"TOTAIS"_s));
    EXPECT_TRUE(temLinha(paginas[2], u"Erros:\\s+80"_s));
    EXPECT_TRUE(temLinha(paginas[2], u"Advertências:\\s+2"_s));
    EXPECT_TRUE(temLinha(paginas[2], u"Sucessos:\\s+1"_s));
}

TEST_F(Relatorio, TheReportTypeChoosesThePrintedRowsAndTheTotalsCountOnlyThose) {
    gravaLog({linha(u"ERRO"_s, u"Cadastro de Obras"_s, 1), linha(u"CORRIGIR"_s, u"Cadastro de Obras"_s, 2),
              linha(u"OK"_s, u"Cadastro de Obras"_s, 3), linha(u"XX"_s, u"Cadastro de Obras"_s, 4),
              linha(u"VAZIO"_s, u"Cadastro de Obras"_s, 5), linha(u"ERRO"_s, u"Cadastro de Alunos"_s, 6)});
    struct Caso {
        int indice;
        QString valor;
        QStringList grupos; // TIPO_LOG headers, in order
        QList<int> numeros; // printed rows, in order
        QString erros;
    };
    // Each case prints the log the case before it left: "Todos" after a
    // filtered type must switch the filter off.
    const Caso casos[] = {
        {1, u"ERRO"_s, {u"ERRO"_s}, {6, 1}, u"2"_s},
        {0, u"TODOS"_s, {u"CORRIGIR"_s, u"ERRO"_s, u"OK"_s, u"VAZIO"_s, u"XX"_s}, {2, 6, 1, 3, 5, 4}, u"2"_s},
        {3, u"ADVERTENCIA"_s, {}, {}, u"0"_s},
        {4, u"VAZIO"_s, {u"VAZIO"_s}, {5}, u"0"_s},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.valor.toStdString());
        // Cleared so that each case looks only at the preview its own print produced.
        previas.clear();
        imprime(caso.indice, caso.valor);
        ASSERT_EQ(previas.size(), 1u);
        ASSERT_EQ(previas[0].size(), 1u);
        const QStringList& textos = previas[0][0];
        EXPECT_EQ(textos.first(), kTitulo);
        for (const QString& coluna : kColunas) {
            EXPECT_TRUE(textos.contains(coluna)) << coluna.toStdString();
        }
        QStringList grupos;
        QList<int> numeros;
        for (const QString& t : textos) {
            // Only type names are collected; form headers and other texts are ignored.
            if (QStringList({u"ERRO"_s, u"CORRIGIR"_s, u"OK"_s, u"XX"_s, u"VAZIO"_s}).contains(t)) {
                grupos.append(t);
            }
            const auto achado = QRegularExpression(u"^Registro nº: (\\d+) "_s).match(t);
            if (achado.hasMatch()) {
                numeros.append(achado.captured(1).toInt());
            }
        }
        EXPECT_EQ(grupos, caso.grupos);
        EXPECT_EQ(numeros, caso.numeros);
        EXPECT_TRUE(textos.contains(u"TOTAIS"_s));
        EXPECT_EQ(depoisDe(textos, u"Erros: "_s), caso.erros);
        EXPECT_EQ(depoisDe(textos, u"Advertências: "_s), u"0"_s);
        EXPECT_EQ(depoisDe(textos, u"Sucessos: "_s), u"0"_s);
        // The order and the filter stay on the log for whoever reads it next.
        EXPECT_EQ(log.indexName(), u"CdsLogIndex1"_s);
        EXPECT_EQ(log.filtered(), caso.indice != 0);
        EXPECT_EQ(log.rowCount(), caso.numeros.size());
    }
}

TEST_F(Relatorio, AClosedLogIsLoadedFromItsFileAnOpenOneIsUsedAsItIsAndWithoutAFileNothingHappens) {
    gravaLog({linha(u"ERRO"_s, u"Cadastro de Obras"_s, 1)});
    imprime(0, u"TODOS"_s);
    ASSERT_EQ(previas.size(), 1u);
    // Only the record text is compared, so the empty type and form passed to linha do not matter.
    EXPECT_TRUE(previas[0][0].contains(linha(u""_s, u""_s, 1).reg));
    // The first print opened the log from its file and left it open.
    EXPECT_TRUE(log.isOpen());

    // Rows added in memory print although the file does not hold them.
    log.append({{u"TIPO_LOG"_s, u"ERRO"_s}, {u"REG_LOG"_s, u"só na memória"_s}});
    imprime(0, u"TODOS"_s);
    ASSERT_EQ(previas.size(), 2u);
    EXPECT_TRUE(previas[1][0].contains(u"só na memória"_s));

    // With the file gone and the log closed, the print must do nothing: no preview, no filter even
    // for ERRO, no dialog, and the log stays closed.
    ASSERT_TRUE(QFile::remove(arquivoLog()));
    log.close();
    imprime(1, u"ERRO"_s);
    EXPECT_EQ(previas.size(), 2u) << "no preview without the file";
    EXPECT_FALSE(log.isOpen());
    EXPECT_FALSE(log.filtered());
    EXPECT_TRUE(dialogos.shown().empty());
}

TEST_F(Relatorio, ExportWritesTheWholeFileFirstThenAsksAndOpensTheFolderOnlyOnYes) {
    gravaLog({linha(u"ERRO"_s, u"Cadastro de Obras"_s, 1)});
    // Old content, so the question can show that the new PDF has already replaced it.
    grava(arquivoPdf(), "relatorio velho");
    QByteArray naHoraDaPergunta;
    // Reads the file while the question is on screen, which shows what had been written before the
    // answer was given.
    dialogos.whileShowing([&](const platform::DialogRequest&) { naHoraDaPergunta = conteudo(arquivoPdf()); });
    // Answers are used in order: Yes for the first export, No for the second.
    dialogos.answerNext(DialogButton::Yes);
    dialogos.answerNext(DialogButton::No);
    exportacoes = 1;
    imprime(0, u"TODOS"_s);

    ASSERT_EQ(dialogos.shown().size(), 1u);
    const platform::DialogRequest& pergunta = dialogos.shown()[0];
    EXPECT_EQ(pergunta.kind, DialogKind::MessageComponent);
    EXPECT_EQ(pergunta.buttons, DialogButton::Yes | DialogButton::No);
    // The two parts of the message are separated by two carriage returns.
    EXPECT_EQ(pergunta.text, u"Relatorio salvo com Sucesso na Pasta: \""_s + arquivoPdf() +
                                 u"\"\r\rDeseja abrir a pasta onde o Relatório foi salvo?"_s);
    EXPECT_TRUE(naHoraDaPergunta.startsWith("%PDF")) << "the file is written before the question";
    EXPECT_TRUE(naHoraDaPergunta.trimmed().endsWith("%%EOF"));
    EXPECT_EQ(pastasAbertas, QStringList({pasta.folder()}));

    // The second export replaces the first file: mark it in between.
    grava(arquivoPdf(), conteudo(arquivoPdf()) + "marca");
    imprime(0, u"TODOS"_s);
    ASSERT_EQ(dialogos.shown().size(), 2u);
    const QByteArray segundo = conteudo(arquivoPdf());
    EXPECT_TRUE(segundo.startsWith("%PDF"));
    EXPECT_FALSE(segundo.endsWith("marca")) << "the second export replaces the first file";
    EXPECT_EQ(pastasAbertas.size(), 1) << "No opens nothing";
    // Nothing of the writing is left beside the report.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files),
              QStringList({u"LOG_ERROS_IMP_ARQ.XML"_s, u"RELATORIO_ERROS_IMPORTA.PDF"_s}));
}

TEST_F(Relatorio, AFolderThatCannotBeWrittenGivesTheErrorBoxNoQuestionAndKeepsTheOlderReport) {
    gravaLog({linha(u"ERRO"_s, u"Cadastro de Obras"_s, 1)});
    grava(arquivoPdf(), "relatorio velho");
    testsupport::PermissionsBind permissoes;
    const QFile::Permissions antes = QFile::permissions(pasta.path());
    // Owner read and execute only: the folder can be listed, but no file in it can be created or
    // replaced.
    ASSERT_TRUE(QFile::setPermissions(pasta.path(), QFile::ReadOwner | QFile::ExeOwner));
    exportacoes = 1;
    dialogos.answerNext(DialogButton::Ok);
    imprime(0, u"TODOS"_s);
    // Restored straight after the print, before any ASSERT can end the test, so the folder is
    // writable again for the rest of the test.
    QFile::setPermissions(pasta.path(), antes);

    ASSERT_EQ(dialogos.shown().size(), 1u);
    EXPECT_EQ(dialogos.shown()[0].kind, DialogKind::ErrorBox);
    EXPECT_TRUE(dialogos.shown()[0].text.startsWith(u"Não foi possível salvar o Relatório em: \""_s +
                                                    arquivoPdf() + u"\"\r\r"_s))
        << dialogos.shown()[0].text.toStdString();
    // The text must be longer than the prefix and the path together, which means some reason
    // follows the two carriage returns.
    EXPECT_GT(dialogos.shown()[0].text.size(),
              (u"Não foi possível salvar o Relatório em: \"\"\r\r"_s + arquivoPdf()).size())
        << "the reason follows";
    EXPECT_TRUE(pastasAbertas.isEmpty());
    EXPECT_EQ(conteudo(arquivoPdf()), QByteArray("relatorio velho"));
}

TEST_F(Relatorio, ThePagePutsTheTitleTheFrameAndTheCaptionBarWhereTheLayoutSays) {
    std::vector<LinhaLog> linhas;
    // 60 ERRO rows, 30 for each form.
    for (int i = 1; i <= 60; ++i) {
        linhas.push_back(linha(u"ERRO"_s, i <= 30 ? u"Cadastro de Alunos"_s : u"Cadastro de Obras"_s, i));
    }
    gravaLog(linhas);
    QImage pagina;
    aoMostrar = [&](const PreparedReport& preparado) {
        // Ten pixels to the millimetre.
        pagina = preparado.pageImage(0, 254);
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(CARGA_SCREENSHOT_DIR)));
        for (int p = 0; p < preparado.pageCount(); ++p) {
            const QString nome =
                QStringLiteral(CARGA_SCREENSHOT_DIR "/RelatorioErros-pagina%1.png").arg(p + 1);
            // The page images (100 dpi) and the preview widget are saved so they can be looked at;
            // the checks below use only the 254 dpi image.
            EXPECT_TRUE(preparado.pageImage(p, 100).save(nome, "PNG")) << nome.toStdString();
        }
        platform::report::ReportPreview previa(preparado, nullptr);
        previa.resize(1000, 700);
        previa.show();
        EXPECT_TRUE(
            previa.grab().save(QStringLiteral(CARGA_SCREENSHOT_DIR "/RelatorioErros-previa.png"), "PNG"));
    };
    imprime(0, u"TODOS"_s);
    ASSERT_EQ(pagina.size(), QSize(2970, 2100));

    auto escuro = [&pagina](int x, int y) {
        // A pixel counts as ink when its grey value is below half of the 0–255 range.
        return qGray(pagina.pixel(x, y)) < 128;
    };
    // The title's ink, left of the frame in the page header: x 13 mm, y 12 mm.
    QRect tinta;
    // Scans 10 to 28.3 mm down and 10 to 240 mm across. The union of every dark pixel gives the
    // bounding box of the title's ink.
    for (int y = 100; y < 283; ++y) {
        for (int x = 100; x < 2400; ++x) {
            if (escuro(x, y)) {
                tinta |= QRect(x, y, 1, 1);
            }
        }
    }
    // 130–136 px is 13.0–13.6 mm from the left edge; the top must fall between 12.1 and 13.6 mm.
    EXPECT_GE(tinta.left(), 130);
    EXPECT_LE(tinta.left(), 136);
    EXPECT_GE(tinta.top(), 121);
    EXPECT_LE(tinta.top(), 136);
    EXPECT_LE(tinta.right(), 130 + 1180) << "within its 118 mm";
    // The frame: x 249.8 to 285.8 mm, y 10.3 to 27.3 mm.
    EXPECT_TRUE(escuro(2498, 200));
    EXPECT_TRUE(escuro(2858, 200));
    EXPECT_TRUE(escuro(2700, 103));
    EXPECT_TRUE(escuro(2700, 273));
    EXPECT_FALSE(escuro(2490, 200));
    EXPECT_FALSE(escuro(2866, 200));
    EXPECT_FALSE(escuro(2700, 95));
    // The caption bar in the system's 3-D light colour, 28.55 to 33.05 mm
    // down, between two captions.
    EXPECT_EQ(pagina.pixel(1000, 300), qRgb(0xE3, 0xE3, 0xE3));
    EXPECT_EQ(pagina.pixel(1000, 325), qRgb(0xE3, 0xE3, 0xE3));
    EXPECT_EQ(pagina.pixel(1000, 280), qRgb(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(pagina.pixel(2880, 300), qRgb(0xFF, 0xFF, 0xFF)) << "the bar is 276 mm long";
}
