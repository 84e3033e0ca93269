// Whole import runs through the real window: every source of the catalogue
// with attachments, then a second run that finds nothing left.

#include "JanelaDeTeste.h"
#include "fixtures/DemoData.h"
#include "fixtures/ProductEnvironment.h"

#include "workstation/import/SourceCatalogue.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <map>
#include <vector>

using testsupport::controle;

using fixtures::ProductEnvironment;

namespace {

class FullRun : public ::testing::Test {
protected:
    FullRun() {
        data.attachmentFolder = env.root() + QStringLiteral("anexos/");
        data.processFolder = env.root() + QStringLiteral("digital/");
        QDir().mkpath(env.root() + QStringLiteral("temp"));
        // The company's folders decide: files, temporary folder, process files.
        env.main().execute(QStringLiteral("UPDATE GR_PARAMETROS SET V06_PGR = ?, V08_PGR = ?, V12_PGR = 'S'"),
                           {data.attachmentFolder, env.root() + QStringLiteral("temp/")});
        env.main().execute(QStringLiteral("UPDATE JU_CONFIGURACOES SET PASTADIGITAL_CNF = ?"),
                           {data.processFolder});
    }
    QString log(const TFPrin& window) const { return controle<QTextEdit>(window, "MemoReg")->toPlainText(); }
    int count(platform::fb::Connection& db, const QString& sql) { return db.select(sql).first()[0].toInt(); }

    ProductEnvironment env;
    fixtures::DemoData data;
};

// Copies every record and attachment row of company `from` to company `to`,
// codes and all: the tables whose first column is their company column.
void copyToCompany(platform::fb::Connection& db, int from, int to) {
    const auto columns = db.select(
        QStringLiteral("SELECT TRIM(F.RDB$RELATION_NAME), TRIM(F.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS F "
                       "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = F.RDB$RELATION_NAME "
                       "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$VIEW_BLR IS NULL "
                       "ORDER BY F.RDB$RELATION_NAME, F.RDB$FIELD_POSITION"));
    std::map<QString, QStringList> tables;
    for (const auto& row : columns) {
        tables[row[0].toString()].append(row[1].toString());
    }
    std::vector<QString> statements;
    for (const auto& [table, names] : tables) {
        // The company's own settings stay with the first company.
        if (!names.first().startsWith(QStringLiteral("COD_EMP_")) ||
            table == QStringLiteral("GR_PARAMETROS") || table == QStringLiteral("JU_CONFIGURACOES")) {
            continue;
        }
        QStringList values = names;
        values.first() = QString::number(to);
        statements.push_back(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE %4 = %5")
                                 .arg(table, names.join(QStringLiteral(", ")),
                                      values.join(QStringLiteral(", ")), names.first())
                                 .arg(from));
    }
    // Records before their attachments: a copy that a foreign key refuses
    // waits for the next round.
    while (!statements.empty()) {
        std::vector<QString> refused;
        for (const QString& sql : statements) {
            try {
                db.execute(sql);
            } catch (const std::exception&) {
                refused.push_back(sql);
            }
        }
        ASSERT_LT(refused.size(), statements.size()) << refused.front().toStdString();
        statements = refused;
    }
}

} // namespace

TEST_F(FullRun, EverySourceIsImportedAndWrittenBackThenNothingIsLeft) {
    data.fill(env.main());
    TFPrin window(env.tdm, env.dmArq, QStringLiteral("operador"));
    window.show();
    ASSERT_TRUE(env.dialogs.shown().empty());

    controle<QPushButton>(window, "BtnConfirma")->click();
    const QString first = log(window);
    EXPECT_TRUE(first.contains(QStringLiteral("Importação Finalizada sem Erros!"))) << first.toStdString();
    EXPECT_EQ(first.count(QStringLiteral("==> ERRO")), 0);
    EXPECT_TRUE(env.dialogs.shown().empty());
    EXPECT_TRUE(controle<QPushButton>(window, "BtnConfirma")->isEnabled());
    EXPECT_FALSE(controle<QPushButton>(window, "btnErros")->isVisible());

    // Every attachment is in the archive, with its record's key and screen.
    const int stored = count(env.archive(), QStringLiteral("SELECT COUNT(*) FROM FT_IMAGENS")) +
                       count(env.archive(), QStringLiteral("SELECT COUNT(*) FROM FT_DOCUMENTOS"));
    EXPECT_EQ(stored, data.storable);
    EXPECT_EQ(count(env.archive(), QStringLiteral("SELECT COUNT(*) FROM FT_DOCUMENTOS WHERE LOGIN_INC_DOC = "
                                                  "'operador' AND CHAVE_KVR_DOC <> '' AND FORM_DOC <> ''")),
              count(env.archive(), QStringLiteral("SELECT COUNT(*) FROM FT_DOCUMENTOS")));
    // The process attachments carry their court values into the archive.
    EXPECT_EQ(
        count(env.archive(), QStringLiteral("SELECT COUNT(*) FROM FT_DOCUMENTOS WHERE ENVIA_DOC = 'S' AND "
                                            "SITUACAO_DOC = 'PENDENTE' AND TIPODOC_DOC = 3")),
        4);

    // Every child row holds its archive index: no source returns a row.
    for (const Fonte& fonte :
         fontesFixas(window.contexto().vDirTemp) + fontesFotos(window.contexto().vDirTemp)) {
        EXPECT_TRUE(env.main().select(fonte.sql).isEmpty()) << fonte.titulo.toStdString();
    }
    // Every parent with attachments holds the indices of its groups.
    struct Parent {
        const char* table;
        const char* suffix;
        bool images;
        bool documents;
    };
    const Parent parents[] = {
        {"AG_CADSS", "CSS", true, true},          {"LI_MOBIL", "MBL", true, true},
        {"FI_DVAT_PROCESSO", "FDT", false, true}, {"GR_CONTROLEDOCUPROCESSO", "CDP", false, true},
        {"ES_VEICULOS", "EVC", true, false},      {"IP_CAD_IPTU", "IPT", true, true},
        {"CM_TERRENOS", "TCM", true, false},      {"OU_DIVERSO", "ODV", true, false},
    };
    for (const auto& p : parents) {
        const QString table = QString::fromLatin1(p.table);
        const QString suffix = QString::fromLatin1(p.suffix);
        const int total = count(env.main(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
        EXPECT_EQ(count(env.main(),
                        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE INDICE_IMG_%2 > 0").arg(table, suffix)),
                  p.images ? total : 0)
            << p.table;
        EXPECT_EQ(count(env.main(),
                        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE INDICE_DOC_%2 > 0").arg(table, suffix)),
                  p.documents ? total : 0)
            << p.table;
    }
    // The picture copies of the blob columns are gone.
    EXPECT_TRUE(QDir(env.root() + QStringLiteral("temp")).entryList(QDir::Files).isEmpty());

    // A second run finds nothing to import and is clean.
    controle<QPushButton>(window, "BtnConfirma")->click();
    const QString second = log(window);
    EXPECT_EQ(second.count(QStringLiteral("==> TUDO OK! Sem anexos para Importar.")), 20);
    EXPECT_TRUE(second.contains(QStringLiteral("Importação Finalizada sem Erros!")));
    EXPECT_EQ(count(env.archive(), QStringLiteral("SELECT COUNT(*) FROM FT_IMAGENS")) +
                  count(env.archive(), QStringLiteral("SELECT COUNT(*) FROM FT_DOCUMENTOS")),
              data.storable);
    window.close();
}

// The sources join an attachment to its record by the whole key, company
// included: two companies whose records share every other code keep their
// attachments apart.
TEST_F(FullRun, RecordsOfTwoCompaniesWithTheSameCodesKeepTheirOwnAttachments) {
    data.fill(env.main());
    copyToCompany(env.main(), 1, 2);
    TFPrin window(env.tdm, env.dmArq, QString());
    window.show();
    controle<QPushButton>(window, "BtnConfirma")->click();
    EXPECT_TRUE(log(window).contains(QStringLiteral("Importação Finalizada sem Erros!")))
        << log(window).toStdString();
    EXPECT_TRUE(env.dialogs.shown().empty());

    for (const char* company : {"1|", "2|"}) {
        EXPECT_EQ(
            count(env.archive(),
                  QStringLiteral("SELECT (SELECT COUNT(*) FROM FT_IMAGENS WHERE CHAVE_KVR_IMG STARTING WITH "
                                 "'%1') + (SELECT COUNT(*) FROM FT_DOCUMENTOS WHERE CHAVE_KVR_DOC STARTING "
                                 "WITH '%1') FROM RDB$DATABASE")
                      .arg(QLatin1String(company))),
            data.storable)
            << company;
    }
    // A group holds the attachments of one record only.
    EXPECT_EQ(
        count(env.archive(), QStringLiteral("SELECT COUNT(*) FROM (SELECT INDICE_IMG FROM FT_IMAGENS GROUP "
                                            "BY INDICE_IMG HAVING COUNT(DISTINCT CHAVE_KVR_IMG) > 1)")),
        0);
    EXPECT_EQ(count(env.archive(),
                    QStringLiteral("SELECT COUNT(*) FROM (SELECT INDICE_DOC FROM FT_DOCUMENTOS GROUP "
                                   "BY INDICE_DOC HAVING COUNT(DISTINCT CHAVE_KVR_DOC) > 1)")),
              0);
    for (const Fonte& fonte :
         fontesFixas(window.contexto().vDirTemp) + fontesFotos(window.contexto().vDirTemp)) {
        EXPECT_TRUE(env.main().select(fonte.sql).isEmpty()) << fonte.titulo.toStdString();
    }
    window.close();
}

TEST_F(FullRun, AltIStartsTheImportWheneverImportarIsEnabled) {
    QDir().mkpath(data.attachmentFolder);
    TFPrin window(env.tdm, env.dmArq, QString());
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* importar = controle<QPushButton>(window, "BtnConfirma");
    auto* imprimir = controle<QPushButton>(window, "btnImprimir");
    auto* memo = controle<QTextEdit>(window, "MemoReg");
    // Both buttons keep their shared mnemonic.
    EXPECT_EQ(importar->text(), QStringLiteral("&Importar"));
    EXPECT_EQ(imprimir->text(), QStringLiteral("&Imprimir"));

    // From the window, from each of the two buttons, and again in a row:
    // every press runs the import.
    for (QWidget* focus : {static_cast<QWidget*>(&window), static_cast<QWidget*>(imprimir),
                           static_cast<QWidget*>(importar), static_cast<QWidget*>(&window)}) {
        focus->setFocus();
        memo->clear();
        QTest::keyClick(&window, Qt::Key_I, Qt::AltModifier);
        const QString text = log(window);
        EXPECT_TRUE(text.startsWith(QStringLiteral("Data de Inicio: "))) << focus->objectName().toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Importação Finalizada sem Erros!")));
        EXPECT_TRUE(importar->isEnabled());
        // The log's painting is not held past the end of the run.
        EXPECT_TRUE(memo->updatesEnabled());
    }
    EXPECT_TRUE(env.dialogs.shown().empty()) << env.dialogs.texts().join(QLatin1Char('|')).toStdString();

    // A disabled "&Importar" is not run by its key.
    importar->setEnabled(false);
    memo->clear();
    QTest::keyClick(&window, Qt::Key_I, Qt::AltModifier);
    EXPECT_TRUE(log(window).isEmpty());
    window.close();
}

TEST_F(FullRun, TroublesEndTheRunWithInconsistenciesAndAnErrorLog) {
    data.withTroubles = true;
    data.fill(env.main());
    TFPrin window(env.tdm, env.dmArq, QString());
    window.show();
    controle<QPushButton>(window, "BtnConfirma")->click();
    const QString text = log(window);
    EXPECT_TRUE(text.contains(QStringLiteral("Importação Finalizada com Inconsistências!")));
    EXPECT_TRUE(text.contains(QStringLiteral("==> ERRO: Arquivo não encontrado na Pasta Origem!")));
    EXPECT_TRUE(text.contains(
        QStringLiteral("==> ADVERTENCIA: A Extensão \"MP3\" do Arquivo não foi parametrizada!")));
    EXPECT_TRUE(controle<QPushButton>(window, "btnErros")->isVisible());
    EXPECT_EQ(window.CdsLog.rowCount(), 1);
    platform::data::MemoryTable saved;
    saved.loadFromFile(window.contexto().vArquivoLog);
    EXPECT_EQ(saved.rowCount(), 1);
    EXPECT_EQ(saved.value(0, QStringLiteral("REG_FIL_LOG")), QStringLiteral("1|900|2024|1"));
    window.close();
}
