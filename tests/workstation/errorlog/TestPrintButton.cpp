// "&Imprimir" on the main window, after the window was shown: the report
// type of ComboImpre, the log file the window names, and an error of the
// log reaching the standard error box.

#include "ErrorLogRows.h"
#include "fixtures/ProductEnvironment.h"
#include "workstation/JanelaDeTeste.h"

#include "platform/report/BandReport.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using fixtures::ProductEnvironment;

namespace {

class BotaoImprimir : public ::testing::Test {
protected:
    // Each test builds its ProductEnvironment from these options, and the constructor switches
    // archiveDatabase off for all of them.
    BotaoImprimir() { opcoes.archiveDatabase = false; }
    ProductEnvironment::Options opcoes;
};

} // namespace

TEST_F(BotaoImprimir, ComboImpreOffersTheFiveReportTypesWithTheirValues) {
    ProductEnvironment env(opcoes);
    // The third argument is the name the report prints after "Usuário:", as the second test
    // checks; it is empty here because nothing is printed.
    TFPrin janela(env.tdm, env.dmArq, QString());
    auto* combo = janela.findChild<QComboBox*>(u"ComboImpre"_s);
    ASSERT_NE(combo, nullptr);
    const std::pair<QString, QString> itens[] = {
        {u"Todos"_s, u"TODOS"_s},
        {u"Com Erro"_s, u"ERRO"_s},
        {u"Feito com Sucesso"_s, u"SUCESSO"_s},
        {u"Com Advertência"_s, u"ADVERTENCIA"_s},
        {u"Tabela sem Anexos"_s, u"VAZIO"_s},
    };
    ASSERT_EQ(combo->count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(combo->itemText(i), itens[i].first);
        EXPECT_EQ(combo->itemData(i).toString(), itens[i].second);
    }
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(janela.findChild<QLabel*>(u"Label3"_s)->text(), u"Tipo de Impressão"_s);
}

TEST_F(BotaoImprimir, PrintsTheChosenTypeFromTheWindowsLogFileAndDoesNothingWithoutIt) {
    ProductEnvironment env(opcoes);
    TFPrin janela(env.tdm, env.dmArq, u"maria"_s);
    std::vector<QStringList> previas;
    // Each preview is kept as the texts of its first page instead of being shown; the PDF export
    // argument is ignored.
    janela.defineMostraPrevia(
        [&previas](const platform::report::PreparedReport& relatorio, ErrorReport::ExportaPdf) {
            previas.push_back(relatorio.pageTexts(0));
        });
    // Any request to open a folder fails the test.
    janela.defineAbrePasta([](const QString& pasta) { ADD_FAILURE() << "opened " << pasta.toStdString(); });
    janela.show();
    // Showing the window must raise no dialog; on failure the message lists every dialog text
    // joined by '|'.
    ASSERT_TRUE(env.dialogs.shown().empty()) << env.dialogs.texts().join(u'|').toStdString();
    auto* botao = janela.findChild<QPushButton*>(u"btnImprimir"_s);
    ASSERT_NE(botao, nullptr);

    // LOG_ERROS_IMP_ARQ.XML does not yet exist under env.root(), so this click must give neither a
    // preview nor a dialog.
    botao->click();
    EXPECT_TRUE(previas.empty()) << "no log file: nothing happens";
    EXPECT_TRUE(env.dialogs.shown().empty());

    platform::data::MemoryTable arquivo;
    testsupport::preencheLog(
        arquivo, {{u"ERRO"_s, u"Cadastro de Obras"_s, u"erro 1"_s, u"m"_s, u"01/03/2024"_s, u""_s},
                  {u"OK"_s, u"Cadastro de Obras"_s, u"corrigido 2"_s, u"m"_s, u"01/03/2024"_s, u""_s}});
    arquivo.saveToFile(env.root() + u"LOG_ERROS_IMP_ARQ.XML"_s);
    // Index 1 is "Com Erro" (ERRO), so of the two rows only "erro 1" may be printed and the OK row
    // "corrigido 2" must not be.
    janela.findChild<QComboBox*>(u"ComboImpre"_s)->setCurrentIndex(1);
    botao->click();
    ASSERT_EQ(previas.size(), 1u);
    EXPECT_TRUE(previas[0].contains(u"erro 1"_s));
    EXPECT_FALSE(previas[0].contains(u"corrigido 2"_s));
    // The cell after the "Usuário:" label on page 0 holds the user given to the constructor.
    EXPECT_EQ(previas[0].at(previas[0].indexOf(u"Usuário:"_s) + 1), u"maria"_s);
    // The filter stays on CdsLog after printing: two rows were loaded and one remains.
    EXPECT_TRUE(janela.CdsLog.filtered());
    EXPECT_EQ(janela.CdsLog.rowCount(), 1);
}

TEST_F(BotaoImprimir, ADamagedLogFileReachesTheStandardErrorBox) {
    ProductEnvironment env(opcoes);
    TFPrin janela(env.tdm, env.dmArq, QString());
    bool mostrou = false;
    janela.defineMostraPrevia(
        [&mostrou](const platform::report::PreparedReport&, ErrorReport::ExportaPdf) { mostrou = true; });
    janela.show();
    QFile arquivo(env.root() + u"LOG_ERROS_IMP_ARQ.XML"_s);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    // Truncated XML that stops inside FIELDS; the one queued Ok answers the error box it causes.
    arquivo.write("<DATAPACKET><METADATA><FIELDS>");
    arquivo.close();
    env.dialogs.answerNext(platform::DialogButton::Ok);

    janela.findChild<QPushButton*>(u"btnImprimir"_s)->click();

    // Exactly one dialog, an ErrorBox, and no preview.
    ASSERT_EQ(env.dialogs.shown().size(), 1u);
    EXPECT_EQ(env.dialogs.shown()[0].kind, platform::DialogKind::ErrorBox);
    EXPECT_FALSE(mostrou);
}
