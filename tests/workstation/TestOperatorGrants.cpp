// The rights of the application login on the product's main database, as
// the administrator grants them with scripts/oprkvr-grants.sql: the file
// names exactly the tables and columns the program reads and writes, and
// with those rights alone the program works as OPRKVR from start to end.

#include "JanelaDeTeste.h"
#include "fixtures/DemoData.h"
#include "fixtures/ProductEnvironment.h"
#include "support/TempDir.h"
#include "support/TestServer.h"

#include "workstation/errorlog/Corrections.h"
#include "workstation/import/SourceCatalogue.h"
#include "workstation/import/SourceImport.h"
#include "workstation/tools/ComandosAjusteIndices.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <map>
#include <set>

using fixtures::ProductEnvironment;
using platform::DialogButton;
using testsupport::controle;

namespace {

// What one login may do on the tables: select on whole tables, update on
// columns.
struct Rights {
    std::set<QString> select;
    std::map<QString, std::set<QString>> update;
};

// The statements of the grants file: its comments dropped, split at ";".
QStringList grantStatements() {
    QFile file(testsupport::sourcePath(QStringLiteral("scripts/oprkvr-grants.sql")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QString text = QString::fromUtf8(file.readAll());
    text.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
    QStringList statements;
    for (const QString& chunk : text.split(QLatin1Char(';'))) {
        const QString statement = chunk.simplified();
        if (!statement.isEmpty()) {
            statements.append(statement);
        }
    }
    return statements;
}

// What the file grants. A statement of another form (ALL, another login,
// another privilege) fails the test: the file grants these two kinds only.
Rights grantedByFile() {
    static const QRegularExpression select(
        QStringLiteral("^GRANT SELECT ON (?:TABLE )?(\\w+) TO (?:USER )?OPRKVR$"));
    static const QRegularExpression update(
        QStringLiteral("^GRANT UPDATE \\(([\\w, ]+)\\) ON (?:TABLE )?(\\w+) TO (?:USER )?OPRKVR$"));
    Rights rights;
    for (const QString& statement : grantStatements()) {
        if (const auto m = select.match(statement); m.hasMatch()) {
            rights.select.insert(m.captured(1));
        } else if (const auto u = update.match(statement); u.hasMatch()) {
            for (const QString& column : u.captured(1).split(QLatin1Char(','))) {
                rights.update[u.captured(2)].insert(column.trimmed());
            }
        } else if (statement != QStringLiteral("COMMIT")) {
            ADD_FAILURE() << "not a grant of select or of update on columns: " << statement.toStdString();
        }
    }
    return rights;
}

// The table and the columns set by one of the program's UPDATE statements.
void addUpdate(Rights& rights, const QString& sql) {
    static const QRegularExpression form(
        QStringLiteral("^\\s*UPDATE\\s+(\\w+)(?:\\s+\\w+)?\\s+SET\\s+(.*?)\\s*WHERE\\s"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression column(QStringLiteral("(?:\\w+\\.)?(\\w+)\\s*="));
    const auto m = form.match(sql);
    ASSERT_TRUE(m.hasMatch()) << sql.toStdString();
    for (const QString& assignment : m.captured(2).split(QLatin1Char(','))) {
        const auto c = column.match(assignment);
        ASSERT_TRUE(c.hasMatch()) << sql.toStdString();
        rights.update[m.captured(1)].insert(c.captured(1).toUpper());
    }
}

// The text of the string constant a source query returns under `name`.
QString constantColumn(const QString& part, const QString& name) {
    const QRegularExpression constant(QStringLiteral("'((?:[^']|'')*)'\\s+AS\\s+") + name +
                                      QStringLiteral("\\b"));
    const auto m = constant.match(part);
    EXPECT_TRUE(m.hasMatch()) << name.toStdString() << " in " << part.toStdString();
    return m.captured(1).replace(QStringLiteral("''"), QStringLiteral("'"));
}

// A key text for a key's column list: one value per column.
QString someKey(const QString& columns) {
    return QStringList(columns.split(QLatin1Char('|')).size(), QStringLiteral("1")).join(QLatin1Char('|'));
}

// What the program reads and writes on the main database, taken from its
// own statements: every table of the source queries; the write-back of
// every part's attachment row and record, and the corrections' mark on
// both; the index adjustment's corrections of business and real-estate
// records.
Rights neededByTheProgram() {
    Rights rights;
    static const QRegularExpression table(QStringLiteral("\\b(?:FROM|JOIN)\\s+(\\w+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QString temp = QStringLiteral("/tmp/");
    for (const Fonte& fonte : fontesFixas(temp) + fontesFotos(temp)) {
        for (const QString& part : fonte.sql.split(QStringLiteral(" UNION ALL "))) {
            for (auto it = table.globalMatch(part); it.hasNext();) {
                rights.select.insert(it.next().captured(1));
            }
            const QString childTable = constantColumn(part, QStringLiteral("TABELA_FILHO"));
            const QString childKey = constantColumn(part, QStringLiteral("CHAVE_FILHO"));
            const QString parentTable = constantColumn(part, QStringLiteral("TABELA_PAI"));
            const QString parentKey = constantColumn(part, QStringLiteral("CHAVE_PAI"));
            addUpdate(rights, SqlRetornoFilho(childTable, childKey, someKey(childKey), 1));
            addUpdate(rights, SqlRetornoPai(parentTable, parentKey, someKey(parentKey), 1, 1));
            addUpdate(rights, Corrections::updateStatement(childTable, QString()));
            addUpdate(rights, Corrections::updateStatement(parentTable, QString()));
        }
    }
    for (const ComandosAjusteIndices* kind :
         {&ComandosAjusteIndices::imagens(), &ComandosAjusteIndices::documentos()}) {
        addUpdate(rights, kind->apontaEmpresa(2, QStringLiteral("1|1"), 1));
        addUpdate(rights, kind->limpaImovel(QStringLiteral("1|1"), 1));
        addUpdate(rights, kind->apontaImovel(QStringLiteral("2"), QStringLiteral("1|1"), 1));
    }
    // The company's rows: read by the window's start-up, the archive store
    // and --CreateDataBase; its two flags set after a clean import and
    // after the archive's creation. The run below goes through each.
    rights.select.insert({QStringLiteral("GR_CAD_EMPRESA"), QStringLiteral("GR_PARAMETROS"),
                          QStringLiteral("JU_CONFIGURACOES")});
    rights.update[QStringLiteral("GR_CAD_EMPRESA")].insert(
        {QStringLiteral("ABRE_ANEXO_EMP"), QStringLiteral("CRIOU_BCOANX_EMP")});
    return rights;
}

std::string describe(const std::set<QString>& names) {
    return QStringList(names.begin(), names.end()).join(QStringLiteral(", ")).toStdString();
}

} // namespace

TEST(OperatorGrants, TheFileGrantsExactlyWhatTheProgramReadsAndWrites) {
    const Rights needed = neededByTheProgram();
    const Rights granted = grantedByFile();
    // Twenty record tables, seventeen attachment tables, three of the company.
    EXPECT_EQ(needed.select.size(), 40u);
    EXPECT_EQ(granted.select, needed.select)
        << "granted: " << describe(granted.select) << "\nneeded: " << describe(needed.select);
    for (const auto& [table, columns] : needed.update) {
        const auto it = granted.update.find(table);
        EXPECT_TRUE(it != granted.update.end() && it->second == columns)
            << table.toStdString() << " needs update on " << describe(columns) << ", the file grants "
            << (it == granted.update.end() ? std::string("none") : describe(it->second));
    }
    for (const auto& [table, columns] : granted.update) {
        EXPECT_TRUE(needed.update.count(table) == 1)
            << "update on " << table.toStdString() << " is granted but never used";
    }
}

// A server whose SYSDBA password is not the program's: the probe is refused
// and the program works as OPRKVR, on a main database that SYSDBA owns and
// that grants OPRKVR only what the file says.
class OperatorGrantsRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.errorText().toStdString();
        options.port = server.port();
        options.sysdbaPassword = kPassword;
        options.mainOwnedBySysdba = true;
        options.archiveDatabase = false; // created by OPRKVR once it holds its rights
    }
    QString log(const TFPrin& window) const { return controle<QTextEdit>(window, "MemoReg")->toPlainText(); }
    static int count(platform::fb::Connection& db, const QString& sql) {
        return db.select(sql).first()[0].toInt();
    }

    const QString kPassword = QStringLiteral("outrasenha");
    testsupport::TempDir serverDir;
    // Stopped by its destructor however the test ends.
    testsupport::PrivateSandbox server{serverDir.file(QStringLiteral("sb")), kPassword};
    ProductEnvironment::Options options;
};

TEST_F(OperatorGrantsRun, OnlyTheFilesGrantsLetTheApplicationLoginImportCorrectAndAdjust) {
    ProductEnvironment env(options);
    for (const QString& statement : grantStatements()) {
        if (statement != QStringLiteral("COMMIT")) {
            env.main().execute(statement);
        }
    }
    fixtures::DemoData data;
    data.attachmentFolder = env.root() + QStringLiteral("anexos/");
    data.processFolder = env.root() + QStringLiteral("digital/");
    data.withTroubles = true;
    data.fill(env.main());
    QDir().mkpath(env.root() + QStringLiteral("temp"));
    env.main().execute(QStringLiteral("UPDATE GR_PARAMETROS SET V06_PGR = ?, V08_PGR = ?, V12_PGR = 'S'"),
                       {data.attachmentFolder, env.root() + QStringLiteral("temp/")});
    env.main().execute(QStringLiteral("UPDATE JU_CONFIGURACOES SET PASTADIGITAL_CNF = ?"),
                       {data.processFolder});

    // The archive, as --CreateDataBase makes it: OPRKVR creates it and marks
    // the company.
    env.dmArq.CreateDataBase();
    env.dmArq.ConARQ.close();
    EXPECT_EQ(env.main()
                  .select(QStringLiteral("SELECT CRIOU_BCOANX_EMP FROM GR_CAD_EMPRESA"))
                  .first()[0]
                  .toString(),
              QStringLiteral("S"));

    TFPrin window(env.tdm, env.dmArq, QStringLiteral("operador"));
    window.show();
    ASSERT_TRUE(env.dialogs.shown().empty()) << env.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(env.tdm.Conexao.select(QStringLiteral("SELECT CURRENT_USER FROM RDB$DATABASE"))
                  .first()[0]
                  .toString()
                  .trimmed(),
              QStringLiteral("OPRKVR"));

    // The import: every stored attachment written back to its row and to its
    // record; only the planted troubles are left.
    controle<QPushButton>(window, "BtnConfirma")->click();
    const QString first = log(window);
    EXPECT_TRUE(first.contains(QStringLiteral("Importação Finalizada com Inconsistências!")))
        << first.toStdString();
    EXPECT_EQ(first.count(QStringLiteral("Erro na gravação")), 0) << first.toStdString();
    const int stored = count(env.archive(), QStringLiteral("SELECT COUNT(*) FROM FT_IMAGENS")) +
                       count(env.archive(), QStringLiteral("SELECT COUNT(*) FROM FT_DOCUMENTOS"));
    EXPECT_EQ(stored, data.storable);
    EXPECT_EQ(first.count(QStringLiteral("Registro FILHO OK!")), stored);
    EXPECT_EQ(first.count(QStringLiteral("Registro PAI OK!")), stored);
    EXPECT_TRUE(env.dialogs.shown().empty()) << env.dialogs.texts().join(QLatin1Char('|')).toStdString();

    // "Resolver Erros" marks the missing file's row and its record.
    controle<QPushButton>(window, "btnErros")->click();
    controle<QCheckBox>(window, "checkTodos")->click();
    env.dialogs.answerNext(DialogButton::Yes);
    env.dialogs.answerNext(DialogButton::Ok);
    controle<QPushButton>(window, "btnCorrige")->click();
    EXPECT_EQ(env.dialogs.texts().last(),
              QStringLiteral("Os registros marcados foram corrigidos.\rRefaça a Importação!"));
    EXPECT_EQ(
        count(env.main(), QStringLiteral("SELECT COUNT(*) FROM AG_ANEXOS_SS WHERE COD_IMP_ARQ = 999999")), 1);
    EXPECT_EQ(count(env.main(), QStringLiteral("SELECT COUNT(*) FROM AG_CADSS WHERE COD_IMP_ARQ = 999999")),
              1);
    env.dialogs.clear();

    // A clean run, with the warning counted as resolved, marks the company.
    controle<QTabWidget>(window, "PG")->setCurrentWidget(controle<QWidget>(window, "tbMemo"));
    controle<QCheckBox>(window, "CheckResolve")->setChecked(true);
    controle<QPushButton>(window, "BtnConfirma")->click();
    EXPECT_TRUE(log(window).contains(QStringLiteral("Importação Finalizada sem Erros!")))
        << log(window).toStdString();
    EXPECT_EQ(
        env.main().select(QStringLiteral("SELECT ABRE_ANEXO_EMP FROM GR_CAD_EMPRESA")).first()[0].toString(),
        QStringLiteral("S"));

    // "Ajustar Indices" clears the index of a real-estate record that has
    // nothing under it in the archive.
    env.main().execute(QStringLiteral("INSERT INTO IP_CAD_IPTU (COD_EMP_IPT, COD_IPT, INSCRICAO_IPT, "
                                      "INDICE_IMG_IPT) VALUES (1, 9999, 'X', 99999)"));
    controle<QCheckBox>(window, "checkIPT")->setChecked(true);
    env.dialogs.answerNext(DialogButton::Ok);
    controle<QPushButton>(window, "btnAjustaProc")->click();
    ASSERT_EQ(env.dialogs.shown().size(), 1u) << env.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(env.dialogs.texts()[0].endsWith(QStringLiteral("Registros Ajustado! ")));
    EXPECT_EQ(count(env.main(), QStringLiteral("SELECT COUNT(*) FROM IP_CAD_IPTU WHERE COD_IPT = 9999 AND "
                                               "INDICE_IMG_IPT IS NULL")),
              1);
    window.close();
}
