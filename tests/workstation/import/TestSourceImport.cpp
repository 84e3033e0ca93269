/*
 * Runs SourceImport::ImportaTabela from start to finish against a ProductEnvironment that holds a
 * main database and an archive database. RecordingView captures the log lines and FakeScreen
 * carries the source folder and the run counters. Most tests seed parent rows in AG_CADSS and
 * attachment rows in AG_ANEXOS_SS, or tables of their own, and write files into the source folder.
 * After one or more runs they check the view's lines, the ResultLog counters, the cdsLog error
 * table, the rows in FT_DOCUMENTOS and FT_IMAGENS, and the indices written back to parent and
 * child rows. The WriteBack test calls the statement builders condicoesChave, SqlRetornoFilho and
 * SqlRetornoPai directly.
 */
#include "ImportDoubles.h"
#include "workstation/import/ResultLog.h"
#include "workstation/import/SourceImport.h"

#include "fixtures/ProductEnvironment.h"
#include "platform/datasets/MemoryTable.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

using fixtures::ProductEnvironment;

namespace {

using importtest::FakeScreen;
using importtest::RecordingView;

// Service requests and their attachments, as the catalogue reads them.
const QString kSource = QStringLiteral(
    "SELECT S.COD_EMP_CSS||'|'||S.COD_CSS||'|'||S.EXERC_CSS AS REGISTRO_PAI, "
    "A.COD_EMP_ANS||'|'||A.COD_SS_ANS||'|'||A.EXERC_SS_ANS||'|'||A.COD_ANS AS REGISTRO_FILHO, "
    "'AG_ANEXOS_SS' AS TABELA_FILHO, 'COD_EMP_ANS|COD_SS_ANS|EXERC_SS_ANS|COD_ANS' AS CHAVE_FILHO, "
    "'AG_CADSS' AS TABELA_PAI, 'COD_EMP_CSS|COD_CSS|EXERC_CSS' AS CHAVE_PAI, 'IMOBILIARIO' AS MODULO, "
    "'FCadSS' AS NOME_FORM, 'Solicitações de Serviço' AS DESCR_FORM, CAST(NULL AS VARCHAR(150)) AS "
    "DESCRICAO_IMG, "
    "A.COD_TIPO_ANS AS TIPO_DOC, A.OBS_ANS AS OBSERVACAO, A.ARQUIVO_ANS AS NOME_ARQ, A.CAMINHO_ANS AS "
    "CAMINHO_ANT, "
    "CAST(NULL AS BLOB SUB_TYPE 0) AS IMG_DOC "
    "FROM AG_CADSS S JOIN AG_ANEXOS_SS A ON A.COD_EMP_ANS = S.COD_EMP_CSS AND A.COD_SS_ANS = S.COD_CSS "
    "AND A.EXERC_SS_ANS = S.EXERC_CSS WHERE A.COD_IMP_ARQ IS NULL");

// Members are built in declaration order: env, view, cdsLog, screen, log, then import. The
// initializer list hands import references to env's objects, log and screen, so each of these must
// stay declared above import.
class SourceImportTest : public ::testing::Test {
protected:
    // cdsLog gets its columns and is created after log is built but before any import runs,
    // because failed rows are expected to land in it as error records.
    SourceImportTest() : log(view, cdsLog), import(env.tdm, env.dmArq, env.contexto, log, screen, {}) {
        ResultLog::defineCdsLog(cdsLog);
        cdsLog.createDataSet();
        // Each folder path ends in "/", so file() and the backup checks can append a name
        // directly.
        origem = env.root() + QStringLiteral("anexos/");
        antigo = env.root() + QStringLiteral("antigo/");
        temp = env.root() + QStringLiteral("temp/");
        // mkpath creates missing parents and succeeds on a folder that already exists.
        for (const QString& d : {origem, antigo, temp}) {
            QDir().mkpath(d);
        }
        // The import looks for an attachment's file in this folder first; CAMINHO_ANS gives the
        // second place to look.
        screen.origem = origem;
        // Picture columns are written to this folder as temporary files before they are stored.
        env.contexto.vDirTemp = temp;
        env.contexto.vPastaDigital = env.root() + QStringLiteral("digital/");
        // The statement has no WHERE, so it covers every GR_PARAMETROS row. Tests that check
        // backup copies set V12_PGR back to 'N' and point V06_PGR at a folder.
        env.main().execute(QStringLiteral("UPDATE GR_PARAMETROS SET V12_PGR = 'S'")); // no backup copies here
    }

    Tdm& tdm() { return env.tdm; }

    // Company 1 and year 2024 are fixed, so kSource reads this record's key as "1|cod|2024", for
    // example "1|10|2024".
    void parent(int cod) {
        env.main().execute(
            QStringLiteral("INSERT INTO AG_CADSS (COD_EMP_CSS, COD_CSS, EXERC_CSS) VALUES (1, ?, 2024)"),
            {cod});
    }
    // COD_IMP_ARQ stays NULL, so kSource's WHERE selects the row. A null caminho is stored as SQL
    // NULL; an empty but non-null QString would be stored as an empty text instead.
    void child(int parentCod, int cod, const QString& arquivo, const QString& caminho = QString()) {
        env.main().execute(
            QStringLiteral("INSERT INTO AG_ANEXOS_SS (COD_EMP_ANS, COD_SS_ANS, EXERC_SS_ANS, COD_ANS, "
                           "ARQUIVO_ANS, CAMINHO_ANS) VALUES (1, ?, 2024, ?, ?, ?)"),
            {parentCod, cod, arquivo,
             caminho.isNull() ? platform::fb::Value() : platform::fb::Value(caminho)});
    }
    // Creating the file's own directory lets names such as "sub/b.pdf" land in a subfolder. An
    // open failure is only an expectation, so the test goes on and the returned path may not
    // exist.
    QString file(const QString& folder, const QString& name,
                 const QByteArray& content = QByteArray("conteudo")) {
        QFile f(folder + name);
        QDir().mkpath(QFileInfo(f).path());
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return folder + name;
    }
    // Returns the recorded log texts that start with prefix, in the order they were written.
    QStringList lines(const char* prefix) const { return view.startingWith(prefix); }
    platform::fb::RowSet main(const QString& sql) { return env.main().select(sql); }

    ProductEnvironment env;
    RecordingView view;
    platform::data::MemoryTable cdsLog;
    FakeScreen screen;
    ResultLog log;
    SourceImport import;
    QString origem, antigo, temp;
};

// A file that cannot be opened reads as "(missing)" rather than an empty array, so a missing
// backup copy fails against any real content with a visible value.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// Builds the same 8 by 8 red PNG on each call; the picture-column test compares stored bytes with
// a fresh call, which relies on that.
QByteArray png() {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

} // namespace

// Two parents: record 10 with one picture and two PDFs, and record 11 with one PDF. All four files
// exist in the source folder.
TEST_F(SourceImportTest, OneParentGetsOneImageAndOneDocumentIndexWrittenBack) {
    parent(10);
    child(10, 1, QStringLiteral("foto.png"));
    child(10, 2, QStringLiteral("oficio.pdf"));
    child(10, 3, QStringLiteral("contrato.pdf"));
    parent(11);
    child(11, 1, QStringLiteral("outro.pdf"));
    for (const char* name : {"foto.png", "oficio.pdf", "contrato.pdf", "outro.pdf"}) {
        file(origem, QString::fromLatin1(name));
    }
    import.ImportaTabela(kSource, QStringLiteral("AG_CADSS"));

    // Each of the four rows ends with a FILHO OK line and a PAI OK line: 4 × 2 = 8.
    EXPECT_EQ(lines("==> SUCESSO: ").size(), 8);
    EXPECT_TRUE(lines("==> ERRO").isEmpty()) << view.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(log.vQtdSucesso, 8);
    EXPECT_EQ(log.vQtdTabelas, 1);
    EXPECT_EQ(screen.tabelas, 1);
    EXPECT_EQ(screen.registros, 4);
    // The import appends its own ordering to the source, so rows arrive grouped by parent and
    // child key.
    EXPECT_EQ(screen.historico, QStringList{kSource + QStringLiteral(" order by 1,2,3,4 ")});

    // Archive: one image group, one document group holding both documents
    // of the first parent, and a new group for the second parent.
    const auto docs = env.archive().select(QStringLiteral(
        "SELECT INDICE_DOC, SEQ_DOC, CHAVE_KVR_DOC FROM FT_DOCUMENTOS ORDER BY INDICE_DOC, SEQ_DOC"));
    // The picture goes to FT_IMAGENS, so only three documents remain: oficio and contrato share
    // record 10's group as SEQ 1 and 2, and outro opens a second group.
    ASSERT_EQ(docs.size(), 3);
    EXPECT_EQ(docs[0][0].toInt(), docs[1][0].toInt());
    EXPECT_EQ(docs[1][1].toInt(), 2);
    EXPECT_NE(docs[2][0].toInt(), docs[0][0].toInt());
    // CHAVE_KVR_DOC holds the REGISTRO_PAI value of the record the document belongs to.
    EXPECT_EQ(docs[2][2].toString(), QStringLiteral("1|11|2024"));
    const int img =
        env.archive().select(QStringLiteral("SELECT INDICE_IMG FROM FT_IMAGENS")).first()[0].toInt();

    const auto pais =
        main(QStringLiteral("SELECT COD_CSS, INDICE_IMG_CSS, INDICE_DOC_CSS FROM AG_CADSS ORDER BY 1"));
    EXPECT_EQ(pais[0][1].toInt(), img);
    EXPECT_EQ(pais[0][2].toInt(), docs[0][0].toInt());
    // Record 11 had no picture, so its image index is never written and stays NULL.
    EXPECT_TRUE(pais[1][1].isNull());
    EXPECT_EQ(pais[1][2].toInt(), docs[2][0].toInt());
    const auto filhos =
        main(QStringLiteral("SELECT COD_SS_ANS, COD_ANS, COD_IMP_ARQ FROM AG_ANEXOS_SS ORDER BY 1, 2"));
    // Children are ordered by COD_ANS: foto.png carries the image index, and both PDFs carry
    // record 10's document group.
    EXPECT_EQ(filhos[0][2].toInt(), img);
    EXPECT_EQ(filhos[1][2].toInt(), docs[0][0].toInt());
    EXPECT_EQ(filhos[2][2].toInt(), docs[0][0].toInt());

    // A second run finds nothing left to import.
    view.lines.clear();
    import.ImportaTabela(kSource, QStringLiteral("AG_CADSS"));
    // Every child now has COD_IMP_ARQ set, so kSource returns no rows; the run counts as an empty
    // table, and vQtdTabelas counts both runs.
    EXPECT_EQ(view.texts().last(), QStringLiteral("==> TUDO OK! Sem anexos para Importar."));
    EXPECT_EQ(log.vQtdTabVazias, 1);
    EXPECT_EQ(log.vQtdTabelas, 2);
    EXPECT_TRUE(env.dialogs.shown().empty());
}

// A record imported in one run that gets another attachment: the next run
// adds it to the record's group instead of opening a second one, which
// would take the record's only link away from the first.
TEST_F(SourceImportTest, ARecordMetAgainInALaterRunContinuesItsGroup) {
    // Setting V12_PGR to 'N' with V06_PGR naming a folder turns backup copies on for this test.
    const QString backup = env.root() + QStringLiteral("backup/");
    QDir().mkpath(backup);
    env.main().execute(QStringLiteral("UPDATE GR_PARAMETROS SET V12_PGR = 'N', V06_PGR = ?"), {backup});
    parent(10);
    child(10, 1, QStringLiteral("primeiro.pdf"));
    file(origem, QStringLiteral("primeiro.pdf"), "um");
    import.ImportaTabela(kSource, QStringLiteral("AG_CADSS"));
    const int grupo =
        main(QStringLiteral("SELECT INDICE_DOC_CSS FROM AG_CADSS WHERE COD_CSS = 10")).first()[0].toInt();
    // The first run must have written record 10's document group before the second run adds to it.
    ASSERT_GT(grupo, 0);

    child(10, 2, QStringLiteral("segundo.pdf"));
    file(origem, QStringLiteral("segundo.pdf"), "dois");
    // A record whose index names a group of another record opens its own.
    parent(12);
    // Record 12 starts out pointing at record 10's group; the test expects it to get a group of
    // its own rather than join that one.
    env.main().execute(QStringLiteral("UPDATE AG_CADSS SET INDICE_DOC_CSS = ? WHERE COD_CSS = 12"), {grupo});
    child(12, 1, QStringLiteral("terceiro.pdf"));
    file(origem, QStringLiteral("terceiro.pdf"), "tres");
    import.ImportaTabela(kSource, QStringLiteral("AG_CADSS"));
    EXPECT_TRUE(lines("==> ERRO").isEmpty()) << view.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(env.dialogs.shown().empty());

    const auto docs = env.archive().select(QStringLiteral(
        "SELECT INDICE_DOC, SEQ_DOC, NOME_ARQ_DOC FROM FT_DOCUMENTOS WHERE CHAVE_KVR_DOC = '1|10|2024' "
        "ORDER BY SEQ_DOC"));
    // Both of record 10's documents sit in its original group, numbered 1 and 2 in the order they
    // were imported.
    ASSERT_EQ(docs.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(docs[i][0].toInt(), grupo);
        EXPECT_EQ(docs[i][1].toInt(), i + 1);
    }
    EXPECT_EQ(
        main(QStringLiteral("SELECT INDICE_DOC_CSS FROM AG_CADSS WHERE COD_CSS = 10")).first()[0].toInt(),
        grupo);
    // Backup copies are named DOC-<group>-<sequence> with the extension in upper case, and each
    // copy holds its own file's content.
    EXPECT_EQ(readAll(backup + QStringLiteral("DOC-%1-1.PDF").arg(grupo)), QByteArray("um"));
    EXPECT_EQ(readAll(backup + QStringLiteral("DOC-%1-2.PDF").arg(grupo)), QByteArray("dois"));

    // Every attachment row names the group that holds its file.
    const auto filhos = main(QStringLiteral("SELECT COD_SS_ANS, ARQUIVO_ANS, COD_IMP_ARQ FROM AG_ANEXOS_SS"));
    ASSERT_EQ(filhos.size(), 3);
    // Each child's COD_IMP_ARQ and file name must find exactly one document, and that document
    // must carry the child's own parent key; for terceiro.pdf this shows record 12's separate
    // group.
    for (const auto& filho : filhos) {
        const auto guardado = env.archive().select(
            QStringLiteral(
                "SELECT CHAVE_KVR_DOC FROM FT_DOCUMENTOS WHERE INDICE_DOC = ? AND NOME_ARQ_DOC = ?"),
            {filho[2].toInt(), filho[1].toString()});
        ASSERT_EQ(guardado.size(), 1) << filho[1].toString().toStdString();
        EXPECT_EQ(guardado.first()[0].toString(), QStringLiteral("1|%1|2024").arg(filho[0].toInt()));
    }
    const int outro =
        main(QStringLiteral("SELECT INDICE_DOC_CSS FROM AG_CADSS WHERE COD_CSS = 12")).first()[0].toInt();
    EXPECT_NE(outro, grupo);
}

// condicoesChave splits names and values on "|" and pairs them by position. It skips an empty name
// together with its value, so with "A|B||D" the value x is dropped. It doubles single quotes and
// keeps spaces in values.
TEST(WriteBack, StatementsHaveTheProductsExactShape) {
    EXPECT_EQ(condicoesChave(QStringLiteral("A|B||D"), QStringLiteral("1|O'Brien|x|4")),
              QStringLiteral("  AND A = '1'  AND B = 'O''Brien'  AND D = '4'"));
    // Empty name and value lists yield an empty condition, not an error.
    EXPECT_EQ(condicoesChave(QString(), QString()), QString());
    EXPECT_EQ(condicoesChave(QStringLiteral("A"), QStringLiteral(" 1 ")), QStringLiteral("  AND A = ' 1 '"));
    // Fewer values than names throws; the run-ending test later sees this as std::out_of_range
    // from ImportaTabela.
    EXPECT_THROW(condicoesChave(QStringLiteral("A|B"), QStringLiteral("1")), std::exception);

    // The child statement only touches rows whose COD_IMP_ARQ is still NULL, so an attachment
    // already marked keeps its first index.
    EXPECT_EQ(SqlRetornoFilho(QStringLiteral("AG_ANEXOS_SS"), QStringLiteral("COD_EMP_ANS|COD_ANS"),
                              QStringLiteral("1|7"), 42),
              QStringLiteral("UPDATE AG_ANEXOS_SS SET   COD_IMP_ARQ = 42 WHERE   COD_IMP_ARQ IS NULL    AND "
                             "COD_EMP_ANS = '1'  AND COD_ANS = '7'"));
    // A zero index leaves its column out of SET. With img 5 and doc 0, only INDICE_IMG_CSS = 5 is
    // written.
    struct Case {
        int img;
        int doc;
        const char* expected;
    };
    // The index columns take the suffix CSS from the first key column, COD_EMP_CSS. The parent
    // WHERE starts at 1 = 1 so the key conditions can follow, and it has no NULL guard.
    const Case cases[] = {
        {5, 0,
         "UPDATE AG_CADSS SET   INDICE_IMG_CSS = 5 WHERE   1 = 1     AND COD_EMP_CSS = '1'  AND COD_CSS = "
         "'10'"},
        {0, 9,
         "UPDATE AG_CADSS SET   INDICE_DOC_CSS = 9 WHERE   1 = 1     AND COD_EMP_CSS = '1'  AND COD_CSS = "
         "'10'"},
        {5, 9,
         "UPDATE AG_CADSS SET   INDICE_IMG_CSS = 5,  INDICE_DOC_CSS = 9 WHERE   1 = 1     AND COD_EMP_CSS = "
         "'1'  AND "
         "COD_CSS = '10'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SqlRetornoPai(QStringLiteral("AG_CADSS"), QStringLiteral("COD_EMP_CSS|COD_CSS"),
                                QStringLiteral("1|10"), c.img, c.doc),
                  QString::fromLatin1(c.expected));
    }
    // A first key column of three characters or fewer is its own suffix.
    EXPECT_TRUE(SqlRetornoPai(QStringLiteral("T"), QStringLiteral("ID"), QStringLiteral("1"), 1, 0)
                    .contains(QStringLiteral("INDICE_IMG_ID = 1")));
}

// Each case stores one ARQUIVO_ANS value under record 10 and names the line expected to close that
// row's part of the log.
TEST_F(SourceImportTest, FileNamesExtensionsAndClassification) {
    parent(10);
    struct Case {
        const char* stored; // ARQUIVO_ANS
        const char* onDisk; // file created in the source folder, or null
        const char* line;   // the row's last line
    };
    const Case cases[] = {
        {"  Scan 01.PDF  ", "Scan 01.PDF", "==> SUCESSO: Registro PAI OK!"},
        {"semponto", nullptr, "==> ADVERTENCIA: Este Campo não contem informações de arquivo!"},
        {"planilha.xlsxx", nullptr, "==> ADVERTENCIA: Este Campo não contem informações de arquivo!"},
        {"x.pn", "x.pn", "==> SUCESSO: Registro PAI OK!"},
        {"musica.mp3", "musica.mp3", "==> ADVERTENCIA: A Extensão \"MP3\" do Arquivo não foi parametrizada!"},
        {"C:\\docs\\pasta\\a.pdf", "a.pdf", "==> SUCESSO: Registro PAI OK!"},
        // "/" is part of a name written on Windows: a subfolder of the source.
        {"sub/b.pdf", "sub/b.pdf", "==> SUCESSO: Registro PAI OK!"},
        {"D:sub\\c.pdf", "c.pdf", "==> SUCESSO: Registro PAI OK!"},
    };
    // Each child gets its own COD_ANS so the rows stay distinct under one parent.
    int cod = 1;
    for (const auto& c : cases) {
        child(10, cod++, QString::fromLatin1(c.stored));
        // Cases without a file expect a warning about the name itself, so no file lookup is needed
        // for them.
        if (c.onDisk) {
            file(origem, QString::fromLatin1(c.onDisk));
        }
    }
    import.ImportaTabela(kSource, QStringLiteral("AG_CADSS"));
    const QStringList texts = view.texts();
    for (const auto& c : cases) {
        // Rebuilds the name as the log header shows it: trimmed, then cut after the last
        // backslash. "C:\docs\pasta\a.pdf" becomes a.pdf, while "sub/b.pdf" keeps its slash.
        const QString name = QString::fromLatin1(c.stored).trimmed().section(QLatin1Char('\\'), -1);
        const qsizetype at =
            texts.indexOf(QStringLiteral("Registro nº: 1|10|2024 - Nome do Arquivo: ") + name);
        ASSERT_GE(at, 0) << c.stored;
        // The next record header marks where this row's lines end; the line just before it is the
        // row's final line.
        const qsizetype next = texts.indexOf(QRegularExpression(QStringLiteral("^Registro nº.*")), at + 1);
        // When no header follows, next is -1, so the row's final line is the last line of the
        // whole log.
        const QString last = texts.at((next < 0 ? texts.size() : next) - 1);
        EXPECT_EQ(last, QString::fromUtf8(c.line)) << c.stored << "\n"
                                                   << texts.join(QLatin1Char('\n')).toStdString();
    }
    // x.pn counts as an image because PN occurs in the list's PNG.
    EXPECT_EQ(
        env.archive().select(QStringLiteral("SELECT EXTENSAO_IMG FROM FT_IMAGENS")).first()[0].toString(),
        QStringLiteral("PN"));
    // The three warnings are semponto, planilha.xlsxx and musica.mp3. Each also counts as pending,
    // and none of them adds a row to cdsLog.
    EXPECT_EQ(log.vQtdAdvertencia, 3);
    EXPECT_EQ(log.vQtdPendente, 3);
    EXPECT_EQ(cdsLog.rowCount(), 0); // warnings never reach the error log
}

// velho.pdf is missing from the source folder but present where its CAMINHO_ANS points.
// sumido.pdf's CAMINHO_ANS names a file that exists nowhere.
TEST_F(SourceImportTest, TheOldFolderIsTheSecondPlaceAndAMissingFileIsAnError) {
    // The product writes its paths on Windows; the disk reads "\" as "/".
    const QString antigoProduto = QString(antigo).replace(QLatin1Char('/'), QLatin1Char('\\'));
    parent(10);
    // The stored path names the folder plus a file name. It is the import that finds velho.pdf in
    // the old folder.
    child(10, 1, QStringLiteral("velho.pdf"), antigoProduto + QStringLiteral("velho.pdf"));
    child(10, 2, QStringLiteral("sumido.pdf"), antigoProduto + QStringLiteral("qualquer.pdf"));
    file(antigo, QStringLiteral("velho.pdf"));
    import.ImportaTabela(kSource, QStringLiteral("AG_CADSS"));

    // CAMINHO_DOC keeps the folder exactly as the product wrote it, with backslashes, and not as
    // the disk path that was read.
    EXPECT_EQ(
        env.archive().select(QStringLiteral("SELECT CAMINHO_DOC FROM FT_DOCUMENTOS")).first()[0].toString(),
        antigoProduto);
    ASSERT_EQ(lines("==> ERRO").size(), 1);
    EXPECT_EQ(lines("==> ERRO").first(), QStringLiteral("==> ERRO: Arquivo não encontrado na Pasta Origem!"));
    ASSERT_EQ(cdsLog.rowCount(), 1);
    // The key columns are logged joined with ||'|'||, taken from CHAVE_PAI and CHAVE_FILHO.
    // PATH_LOG is the folder from CAMINHO_ANS, and DAT_LOG is today's date in the system's short
    // format.
    const std::map<QString, QString> expected = {
        {QStringLiteral("TIPO_LOG"), QStringLiteral("ERRO")},
        {QStringLiteral("FORM_LOG"), QStringLiteral("Solicitações de Serviço")},
        {QStringLiteral("REG_LOG"), QStringLiteral("Registro nº: 1|10|2024 - Nome do Arquivo: sumido.pdf")},
        {QStringLiteral("MSG_LOG"), QStringLiteral("Arquivo não encontrado na Pasta Origem!")},
        {QStringLiteral("DAT_LOG"), QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat)},
        {QStringLiteral("TAB_PAI_LOG"), QStringLiteral("AG_CADSS")},
        {QStringLiteral("CHV_PAI_LOG"), QStringLiteral("COD_EMP_CSS||'|'||COD_CSS||'|'||EXERC_CSS")},
        {QStringLiteral("REG_PAI_LOG"), QStringLiteral("1|10|2024")},
        {QStringLiteral("TAB_FIL_LOG"), QStringLiteral("AG_ANEXOS_SS")},
        {QStringLiteral("CHV_FIL_LOG"),
         QStringLiteral("COD_EMP_ANS||'|'||COD_SS_ANS||'|'||EXERC_SS_ANS||'|'||COD_ANS")},
        {QStringLiteral("REG_FIL_LOG"), QStringLiteral("1|10|2024|2")},
        {QStringLiteral("PATH_LOG"), antigoProduto},
    };
    for (const auto& [field, value] : expected) {
        EXPECT_EQ(cdsLog.value(0, field), value) << field.toStdString();
    }
    // An error row also counts as pending, so both counters are 1.
    EXPECT_EQ(log.vQtdErro, 1);
    EXPECT_EQ(log.vQtdPendente, 1);
}

// The backup copies are written while the import goes on, but each holds
// its own attachment's content, and all of them are on the disk when the
// import of the source returns: a large last file, and pictures taken from
// one temporary copy that the next picture replaces.
TEST_F(SourceImportTest, EveryBackupCopyIsWrittenWhenTheSourceIsDone) {
    const QString backup = env.root() + QStringLiteral("backup/");
    QDir().mkpath(backup);
    env.main().execute(QStringLiteral("UPDATE GR_PARAMETROS SET V12_PGR = 'N', V06_PGR = ?"), {backup});
    // The rural row (1, 5) serves as both parent and child in the picture source below.
    env.main().execute(QStringLiteral("INSERT INTO RR_CAD_RURAL (COD_EMP_RRR, COD_RRR) VALUES (1, 5)"));
    // Three 2 MiB blobs, each filled with the first letter of its name. Each backup copy's bytes
    // then show which picture they came from.
    env.main().execute(QStringLiteral("CREATE TABLE FOTOS_TESTE (N VARCHAR(20), F BLOB SUB_TYPE 0)"));
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        env.main().execute(QStringLiteral("INSERT INTO FOTOS_TESTE VALUES (?, ?)"),
                           {QString::fromLatin1(name), QByteArray(2 * 1024 * 1024, name[0])});
    }
    // Every row shares the key '1|5', so all three pictures join one image group. CAMINHO_ANT is
    // empty because the content comes from IMG_DOC.
    const QString fotos = QStringLiteral(
        "SELECT '1|5' AS REGISTRO_PAI, '1|5' AS REGISTRO_FILHO, 'RR_CAD_RURAL' AS TABELA_FILHO, "
        "'COD_EMP_RRR|COD_RRR' AS CHAVE_FILHO, 'RR_CAD_RURAL' AS TABELA_PAI, 'COD_EMP_RRR|COD_RRR' AS "
        "CHAVE_PAI, 'RURAL' AS MODULO, 'FCadRural' AS NOME_FORM, 'Rural' AS DESCR_FORM, 'FOTO' AS "
        "DESCRICAO_IMG, CAST(NULL AS INTEGER) AS TIPO_DOC, CAST(NULL AS VARCHAR(10)) AS OBSERVACAO, "
        "N AS NOME_ARQ, '' AS CAMINHO_ANT, F AS IMG_DOC FROM FOTOS_TESTE");
    import.ImportaTabela(fotos, QStringLiteral("RR_CAD_RURAL"));
    // The image index column takes its suffix RRR from the first key column, COD_EMP_RRR.
    const int grupo =
        main(QStringLiteral("SELECT INDICE_IMG_RRR FROM RR_CAD_RURAL WHERE COD_RRR = 5")).first()[0].toInt();
    ASSERT_GT(grupo, 0);
    const auto guardadas = env.archive().select(
        QStringLiteral("SELECT SEQ_IMG, NOME_ARQ_IMG FROM FT_IMAGENS WHERE INDICE_IMG = ?"), {grupo});
    ASSERT_EQ(guardadas.size(), 3);
    // Each copy IMG-<group>-<sequence>.JPG must hold 2 MiB of its own letter. A copy taken after
    // the next picture replaced the temporary file would hold the wrong letter.
    for (const auto& guardada : guardadas) {
        const QString nome = guardada[1].toString();
        EXPECT_TRUE(readAll(backup + QStringLiteral("IMG-%1-%2.JPG").arg(grupo).arg(guardada[0].toInt())) ==
                    QByteArray(2 * 1024 * 1024, nome.at(0).toLatin1()))
            << nome.toStdString();
    }

    // A 48 MiB document whose backup copy must be complete by the time ImportaTabela returns.
    parent(10);
    child(10, 1, QStringLiteral("grande.pdf"));
    const QByteArray grande(48 * 1024 * 1024, 'g');
    file(origem, QStringLiteral("grande.pdf"), grande);
    import.ImportaTabela(kSource, QStringLiteral("AG_CADSS"));
    const int documentos =
        main(QStringLiteral("SELECT INDICE_DOC_CSS FROM AG_CADSS WHERE COD_CSS = 10")).first()[0].toInt();
    ASSERT_GT(documentos, 0);
    EXPECT_TRUE(readAll(backup + QStringLiteral("DOC-%1-1.PDF").arg(documentos)) == grande);
    EXPECT_TRUE(lines("==> ERRO").isEmpty()) << view.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(SourceImportTest, APictureColumnIsStoredFromATemporaryCopyThatIsThenRemoved) {
    env.main().execute(QStringLiteral("INSERT INTO RR_CAD_RURAL (COD_EMP_RRR, COD_RRR) VALUES (1, 5)"));
    // The source rows come from the main database; a picture held there is
    // written to the temporary folder for the store.
    env.main().execute(QStringLiteral("CREATE TABLE FOTOS_TESTE (N VARCHAR(20), F BLOB SUB_TYPE 0)"));
    // Both rows hold the same PNG. semextensao has no dot, so it stops at a warning and only
    // frente.jpg is stored.
    env.main().execute(QStringLiteral("INSERT INTO FOTOS_TESTE VALUES ('frente.jpg', ?)"), {png()});
    env.main().execute(QStringLiteral("INSERT INTO FOTOS_TESTE VALUES ('semextensao', ?)"), {png()});
    const QString sql = QStringLiteral(
        "SELECT '1|5' AS REGISTRO_PAI, '1|5' AS REGISTRO_FILHO, 'RR_CAD_RURAL' AS TABELA_FILHO, "
        "'COD_EMP_RRR|COD_RRR' AS CHAVE_FILHO, 'RR_CAD_RURAL' AS TABELA_PAI, 'COD_EMP_RRR|COD_RRR' AS "
        "CHAVE_PAI, "
        "'RURAL' AS MODULO, 'FCadRural' AS NOME_FORM, 'Rural' AS DESCR_FORM, 'FOTO' AS DESCRICAO_IMG, "
        "CAST(NULL AS INTEGER) AS TIPO_DOC, CAST(NULL AS VARCHAR(10)) AS OBSERVACAO, N AS NOME_ARQ, "
        "'' AS CAMINHO_ANT, F AS IMG_DOC FROM FOTOS_TESTE");
    import.ImportaTabela(sql, QStringLiteral("RR_CAD_RURAL"));
    EXPECT_EQ(
        env.archive().select(QStringLiteral("SELECT IMAGEM_IMG FROM FT_IMAGENS")).first()[0].toByteArray(),
        png());
    EXPECT_EQ(lines("==> ADVERTENCIA").size(), 1);
    // Neither the temporary copy with an extension nor the one ending in a bare dot may remain in
    // the temp folder.
    EXPECT_FALSE(QFile::exists(temp + QStringLiteral("ARQ_TEMP.JPG")));
    EXPECT_FALSE(QFile::exists(temp + QStringLiteral("ARQ_TEMP.")));
    // The source names RR_CAD_RURAL as the child table too, so its single row receives
    // COD_IMP_ARQ.
    EXPECT_GT(main(QStringLiteral("SELECT COD_IMP_ARQ FROM RR_CAD_RURAL")).first()[0].toInt(), 0);
}

TEST_F(SourceImportTest, QuotedKeysMatchTheirRowAndAFailedChildStillWritesTheParent) {
    // A record keyed by text holding a single quote.
    env.main().execute(
        QStringLiteral("CREATE TABLE T_PAI (K VARCHAR(20) NOT NULL PRIMARY KEY, INDICE_IMG_PAI INTEGER, "
                       "INDICE_DOC_PAI INTEGER)"));
    env.main().execute(
        QStringLiteral("CREATE TABLE T_FILHO (K_FIL VARCHAR(20) NOT NULL, N_FIL INTEGER NOT NULL, "
                       "ARQ VARCHAR(50), COD_IMP_ARQ INTEGER)"));
    // The first key is stored as 07'A-1; the second key, '07', is a prefix of it, so a match that
    // ignored the quote would hit the wrong row.
    env.main().execute(QStringLiteral("INSERT INTO T_PAI (K) VALUES ('07''A-1')"));
    env.main().execute(QStringLiteral("INSERT INTO T_PAI (K) VALUES ('07')"));
    env.main().execute(QStringLiteral("INSERT INTO T_FILHO VALUES ('07''A-1', 1, 'a.pdf', NULL)"));
    env.main().execute(QStringLiteral("INSERT INTO T_FILHO VALUES ('07', 1, 'a.pdf', NULL)"));
    file(origem, QStringLiteral("a.pdf"));
    // %1 takes the child table's name and "?" takes a quoted key literal, so each run selects the
    // children of one key only.
    const QString sql = QStringLiteral(
        "SELECT F.K_FIL AS REGISTRO_PAI, F.K_FIL||'|'||F.N_FIL AS REGISTRO_FILHO, %1 AS TABELA_FILHO, "
        "'K_FIL|N_FIL' AS CHAVE_FILHO, 'T_PAI' AS TABELA_PAI, 'K_PAI' AS CHAVE_PAI, 'M' AS MODULO, 'F' AS "
        "NOME_FORM, "
        "'D' AS DESCR_FORM, CAST(NULL AS VARCHAR(5)) AS DESCRICAO_IMG, CAST(NULL AS INTEGER) AS TIPO_DOC, "
        "CAST(NULL AS VARCHAR(5)) AS OBSERVACAO, F.ARQ AS NOME_ARQ, '' AS CAMINHO_ANT, "
        "CAST(NULL AS BLOB SUB_TYPE 0) AS IMG_DOC FROM T_FILHO F WHERE F.COD_IMP_ARQ IS NULL AND F.K_FIL = "
        "?");
    // The parent's key column K_PAI also gives the suffix of its index columns.
    env.main().execute(QStringLiteral("ALTER TABLE T_PAI ADD K_PAI VARCHAR(20)"));
    env.main().execute(QStringLiteral("UPDATE T_PAI SET K_PAI = K"));
    import.ImportaTabela(QString(sql)
                             .arg(QStringLiteral("'T_FILHO'"))
                             .replace(QStringLiteral("?"), QStringLiteral("'07''A-1'")),
                         QStringLiteral("T_PAI"));
    // A child's FILHO line comes before its parent's PAI line.
    EXPECT_EQ(lines("==> SUCESSO"), (QStringList{QStringLiteral("==> SUCESSO: Registro FILHO OK!"),
                                                 QStringLiteral("==> SUCESSO: Registro PAI OK!")}));
    // Under ORDER BY K_FIL, '07' sorts before 07'A-1, so row 0 is the untouched key.
    const auto filhos = main(QStringLiteral("SELECT K_FIL, COD_IMP_ARQ FROM T_FILHO ORDER BY K_FIL"));
    EXPECT_TRUE(filhos[0][1].isNull()); // '07' untouched
    EXPECT_GT(filhos[1][1].toInt(), 0); // the quoted key matched its own row
    const auto pais = main(QStringLiteral("SELECT K, INDICE_DOC_PAI FROM T_PAI ORDER BY K"));
    EXPECT_TRUE(pais[0][1].isNull());
    EXPECT_GT(pais[1][1].toInt(), 0);

    // A child table the statement cannot update still lets the parent
    // statement run, each with its own line.
    view.lines.clear();
    import.ImportaTabela(QString(sql)
                             .arg(QStringLiteral("'TABELA_INEXISTENTE'"))
                             .replace(QStringLiteral("?"), QStringLiteral("'07'")),
                         QStringLiteral("T_PAI"));
    EXPECT_EQ(lines("==> ERRO"),
              QStringList{QStringLiteral(
                  "==> ERRO: Erro na gravação do registro FILHO da confirmação na tabela do KVR!")});
    EXPECT_EQ(lines("==> SUCESSO"), QStringList{QStringLiteral("==> SUCESSO: Registro PAI OK!")});
    EXPECT_GT(main(QStringLiteral("SELECT INDICE_DOC_PAI FROM T_PAI WHERE K = '07'")).first()[0].toInt(), 0);
}

// A parent key list with more columns than the record has values: the
// parent's statement cannot be built, and that error ends the run, but only
// after the child row is marked, so that later runs do not store the
// attachment again.
TEST_F(SourceImportTest, AParentKeyLongerThanItsValuesEndsTheRunAfterTheChildIsMarked) {
    // The source is changed so that CHAVE_PAI lists four columns against three values in
    // REGISTRO_PAI.
    parent(10);
    child(10, 1, QStringLiteral("a.pdf"));
    file(origem, QStringLiteral("a.pdf"));
    const QString source =
        QString(kSource).replace(QStringLiteral("'COD_EMP_CSS|COD_CSS|EXERC_CSS' AS CHAVE_PAI"),
                                 QStringLiteral("'COD_EMP_CSS|COD_CSS|EXERC_CSS|COD_SEQ_CSS' AS CHAVE_PAI"));
    ASSERT_NE(source, kSource);
    // The exception leaves ImportaTabela after FILHO OK, so no PAI line is written.
    EXPECT_THROW(import.ImportaTabela(source, QStringLiteral("AG_CADSS")), std::out_of_range);
    EXPECT_EQ(view.texts().last(), QStringLiteral("==> SUCESSO: Registro FILHO OK!"));
    const int grupo =
        env.archive().select(QStringLiteral("SELECT INDICE_DOC FROM FT_DOCUMENTOS")).first()[0].toInt();
    // The child carries the stored document's group, while the parent's index was never written.
    EXPECT_EQ(main(QStringLiteral("SELECT COD_IMP_ARQ FROM AG_ANEXOS_SS")).first()[0].toInt(), grupo);
    EXPECT_TRUE(main(QStringLiteral("SELECT INDICE_DOC_CSS FROM AG_CADSS")).first()[0].isNull());

    import.ImportaTabela(source, QStringLiteral("AG_CADSS"));
    EXPECT_EQ(view.texts().last(), QStringLiteral("==> TUDO OK! Sem anexos para Importar."));
    EXPECT_EQ(env.archive().select(QStringLiteral("SELECT COUNT(*) FROM FT_DOCUMENTOS")).first()[0].toInt(),
              1);
}

// The write-back of one attachment goes to the server while the next rows
// are read; the log still shows every record's lines in their order, and
// every error row describes its own record.
TEST_F(SourceImportTest, EveryRecordsLinesKeepTheirPlaceAndTheirRecord) {
    // b.pdf has no file, and a trigger makes c.pdf's row refuse its update, so record 10 and
    // record 11 each fail in a different way.
    parent(10);
    child(10, 1, QStringLiteral("a.pdf"));
    child(10, 2, QStringLiteral("b.pdf")); // missing
    parent(11);
    child(11, 1, QStringLiteral("c.pdf")); // its own row refuses the index
    child(11, 2, QStringLiteral("d.pdf"));
    parent(12);
    child(12, 1, QStringLiteral("e.pdf"));
    for (const char* name : {"a.pdf", "c.pdf", "d.pdf", "e.pdf"}) {
        file(origem, QString::fromLatin1(name));
    }
    // The trigger raises only for the row named c.pdf; d.pdf's update under the same parent still
    // succeeds.
    env.main().execute(QStringLiteral("CREATE EXCEPTION RECUSA_INDICE 'recusado'"));
    env.main().execute(QStringLiteral("CREATE TRIGGER RECUSA_C FOR AG_ANEXOS_SS BEFORE UPDATE AS BEGIN "
                                      "IF (NEW.ARQUIVO_ANS = 'c.pdf') THEN EXCEPTION RECUSA_INDICE; END"));
    import.ImportaTabela(kSource, QStringLiteral("AG_CADSS"));

    const QString ok = QStringLiteral("==> SUCESSO: Registro FILHO OK!");
    const QString paiOk = QStringLiteral("==> SUCESSO: Registro PAI OK!");
    auto registro = [](const char* pai, const char* nome) {
        return QStringLiteral("Registro nº: 1|%1|2024 - Nome do Arquivo: %2")
            .arg(QString::fromLatin1(pai), QString::fromLatin1(nome));
    };
    // The missing file ends its record with the error and no PAI line. The refused write-back is
    // followed by PAI OK, because the parent is still written.
    EXPECT_EQ(
        view.texts(),
        (QStringList{
            QStringLiteral("########> TABELA AG_CADSS"),
            registro("10", "a.pdf"),
            ok,
            paiOk,
            registro("10", "b.pdf"),
            QStringLiteral("==> ERRO: Arquivo não encontrado na Pasta Origem!"),
            registro("11", "c.pdf"),
            QStringLiteral("==> ERRO: Erro na gravação do registro FILHO da confirmação na tabela do KVR!"),
            paiOk,
            registro("11", "d.pdf"),
            ok,
            paiOk,
            registro("12", "e.pdf"),
            ok,
            paiOk,
        }));
    // One row for b.pdf's missing file and one for c.pdf's refused update. The checks below accept
    // either order and only pair each REG_LOG text with its own REG_FIL_LOG.
    ASSERT_EQ(cdsLog.rowCount(), 2);
    cdsLog.setIndexName(QString());
    const QStringList registros = {cdsLog.value(0, QStringLiteral("REG_FIL_LOG")),
                                   cdsLog.value(1, QStringLiteral("REG_FIL_LOG"))};
    const QStringList textos = {cdsLog.value(0, QStringLiteral("REG_LOG")),
                                cdsLog.value(1, QStringLiteral("REG_LOG"))};
    EXPECT_TRUE(registros.contains(QStringLiteral("1|10|2024|2"))) << registros.join(u' ').toStdString();
    EXPECT_TRUE(registros.contains(QStringLiteral("1|11|2024|1"))) << registros.join(u' ').toStdString();
    EXPECT_EQ(textos.indexOf(registro("10", "b.pdf")), registros.indexOf(QStringLiteral("1|10|2024|2")));
    EXPECT_EQ(textos.indexOf(registro("11", "c.pdf")), registros.indexOf(QStringLiteral("1|11|2024|1")));
    // Successes: a, d and e give 2 each and c gives 1 for its parent, 7 in all. The five source
    // rows are all counted as records.
    EXPECT_EQ(log.vQtdErro, 2);
    EXPECT_EQ(log.vQtdSucesso, 7);
    EXPECT_EQ(screen.registros, 5);
}

// The check constraint makes every insert into FT_DOCUMENTOS fail, and Ok answers any dialog so
// the run can go on.
TEST_F(SourceImportTest, AStoreFailureIsAnErrorOfTheRun) {
    parent(10);
    child(10, 1, QStringLiteral("a.pdf"));
    file(origem, QStringLiteral("a.pdf"));
    // The archive refuses every document.
    env.archive().execute(
        QStringLiteral("ALTER TABLE FT_DOCUMENTOS ADD CONSTRAINT CK_RECUSA CHECK (CHAVE_KVR_DOC = 'nunca')"));
    env.dialogs.answerAnyWith(platform::DialogButton::Ok);
    import.ImportaTabela(kSource, QStringLiteral("AG_CADSS"));
    EXPECT_EQ(lines("==> ERRO"),
              QStringList{QStringLiteral("==> ERRO: Erro ao gravar o anexo no Banco de Anexos!")});
    // With the store failing, neither a FILHO line nor a PAI line follows, and the child's
    // COD_IMP_ARQ stays NULL for a later run.
    EXPECT_TRUE(lines("==> SUCESSO").isEmpty());
    EXPECT_EQ(log.vQtdErro, 1);
    ASSERT_EQ(cdsLog.rowCount(), 1);
    EXPECT_EQ(cdsLog.value(0, QStringLiteral("MSG_LOG")),
              QStringLiteral("Erro ao gravar o anexo no Banco de Anexos!"));
    EXPECT_TRUE(main(QStringLiteral("SELECT COD_IMP_ARQ FROM AG_ANEXOS_SS")).first()[0].isNull());
    EXPECT_FALSE(env.dialogs.shown().empty()); // the store told the operator itself
}

TEST_F(SourceImportTest, CountersTitlesAndTheResolveBox) {
    bool resolve = false;
    // The callback is read for each warning to decide whether it is excused.
    log.setCheckResolve([&] { return resolve; });
    // With one line already in the log, the title follows directly as its second line.
    view.appendLine(QStringLiteral("início"), Qt::black, false);
    import.ImportaTabela(kSource, QStringLiteral("AG_CADSS")); // no rows yet
    EXPECT_EQ(view.texts().mid(1, 1), QStringList{QStringLiteral("########> TABELA AG_CADSS")});
    view.appendLine(QStringLiteral(" "), Qt::black, false);
    import.ImportaTabela(kSource, QStringLiteral("AG_CADSS"));
    // With two lines already in the log, a title gets a blank line first.
    const QStringList texts = view.texts();
    EXPECT_EQ(texts.mid(texts.size() - 3),
              (QStringList{QStringLiteral(" "), QStringLiteral("########> TABELA AG_CADSS"),
                           QStringLiteral("==> TUDO OK! Sem anexos para Importar.")}));
    // The title line is bold, and the empty-source line ends the log in the colour checked next.
    EXPECT_TRUE(view.lines[static_cast<std::size_t>(texts.size() - 2)].bold);
    EXPECT_EQ(view.lines.back().color, QColor(0, 128, 0));
    // Both runs found no rows, so each counts as an empty table.
    EXPECT_EQ(log.vQtdTabVazias, 2);

    // Both mp3 files exist, so each row reaches the extension warning.
    parent(10);
    child(10, 1, QStringLiteral("a.mp3"));
    child(10, 2, QStringLiteral("b.mp3"));
    file(origem, QStringLiteral("a.mp3"));
    file(origem, QStringLiteral("b.mp3"));
    // The box is read at each warning: ticking it after the first one
    // excuses only the second.
    int warnings = 0;
    // warnings++ > 0 returns false on the first call and true after it, so only the second warning
    // is excused.
    log.setCheckResolve([&] { return warnings++ > 0; });
    import.ImportaTabela(kSource, QStringLiteral("AG_CADSS"));
    // Both warnings are counted, but only the unexcused first one stays pending; the excused last
    // warning ends in the colour checked here.
    EXPECT_EQ(log.vQtdAdvertencia, 2);
    EXPECT_EQ(log.vQtdPendente, 1);
    EXPECT_EQ(view.lines.back().color, QColor(0, 0, 255));
}
