/*
 * Tests for TArquivos, which stores attachment files and their metadata as rows of FT_IMAGENS and
 * FT_DOCUMENTOS in the archive database. The ArchiveStore fixture sets up the product's databases
 * and a backup folder in GR_PARAMETROS, and it writes the compression switch into GR_CAD_EMPRESA.
 * It also builds DadosAnexo metadata for a picture or a document. Each test makes a fresh store
 * with arquivos(), calls an insert, then reads the stored rows, the backup copies and the dialogs
 * recorded by env.dialogs. pseudoRandom makes content that compresses poorly, and inflate decodes
 * the zlib streams that documents are stored as.
 */
#include "CompressionTestSupport.h"

#include "archive/UClasse_Arquivos.h"
#include "database/OperatorContext.h"
#include "fixtures/ProductEnvironment.h"

#include <QDir>
#include <QFile>

#include <zlib.h>

#include <optional>

#include <gtest/gtest.h>

using archivetest::readBytes;
using archivetest::writeBytes;
using fixtures::ProductEnvironment;
using platform::DialogButton;

namespace {

// The exact text expected as the last dialog when the archive refuses a row; tests compare it
// whole.
const QString kRefused = QStringLiteral("Erro ao gravar o Registro no Banco de Arquivos!");
// The full text shown when no usable backup folder is set; the \r separators belong to it, so the
// comparison in TheBackupCopyFollowsTheCompanyParameters must match it character for character.
const QString kNoBackupFolder = QStringLiteral(
    "O Diretório onde serão salvos os ARQUIVOS não está configurado.\r\rPara configurá-lo acesse o Módulo "
    "Principal, menu Parâmetros, opção 4.2 - Gerais \re informe o [Diretorio no Servidor onde serão "
    "armazenados os "
    "arquivos].\r\roBS.: O Sistema irá continuar a anexar o arquivo no banco de dados, porem não salvará "
    "\ruma copia "
    "do anexo no Computador.");

// A store test: the product's databases, a backup folder configured in the
// company parameters, and helpers to make files and read stored rows.
class ArchiveStore : public ::testing::Test {
protected:
    // Every test starts with backup copies on: a real folder in V06 and a null V12. So no folder
    // dialog appears unless a test changes the parameters.
    void SetUp() override {
        backup = env.root() + QStringLiteral("backup/");
        QDir().mkpath(backup);
        setParameters(backup, QString());
    }

    // A null QString is written as SQL NULL rather than empty text, which lets a test tell "unset"
    // from a set value. The UPDATE has no WHERE, so every parameter row gets the values.
    void setParameters(const QString& v06, const QString& v12) {
        env.main().execute(QStringLiteral("UPDATE GR_PARAMETROS SET V06_PGR = ?, V12_PGR = ?"),
                           {v06.isNull() ? platform::fb::Value() : platform::fb::Value(v06),
                            v12.isNull() ? platform::fb::Value() : platform::fb::Value(v12)});
    }

    // With row false, the value is ignored and all company rows are deleted. Otherwise the switch
    // column of every company row is set, with a null QString becoming SQL NULL.
    void setSwitch(const QString& value, bool row = true) {
        if (!row) {
            env.main().execute(QStringLiteral("DELETE FROM GR_CAD_EMPRESA"));
            return;
        }
        env.main().execute(QStringLiteral("UPDATE GR_CAD_EMPRESA SET COMPACTA_IMG_EMP = ?"),
                           {value.isNull() ? platform::fb::Value() : platform::fb::Value(value)});
    }

    // A store working for the environment's operator.
    TArquivos arquivos() { return TArquivos(env.tdm, env.dmArq, env.contexto); }

    // Returns env.root() + name. Callers rely on that being a full path the store can read back
    // through PATH_SAVE.
    QString file(const QString& name, const QByteArray& content) {
        const QString path = env.root() + name;
        writeBytes(path, content);
        return path;
    }

    // Picture metadata for the same record key and screen in every call. INDICE 0 (the default)
    // asks for a new group, as does -1. EXTENSAO is the text after the last dot, lower-cased. The
    // stored column is upper case, so the store converts it.
    static TArquivos::DadosAnexo image(const QString& path, const QVariant& indice = 0) {
        TArquivos::DadosAnexo d;
        d.INDICE = indice;
        d.CHAVE_KVR = QStringLiteral("1|2017|35");
        d.VAR_MODULO = QStringLiteral("JURIDICO");
        d.FORM = QStringLiteral("FCadAJProcessos");
        d.DESCRFORM = QStringLiteral("Processos");
        d.DESCRICAO = QStringLiteral("ANEXOS");
        d.NOME_ARQ = path;
        d.EXTENSAO = path.section(QLatin1Char('.'), -1).toLower();
        d.CAMINHO = path;
        d.ENVIA = QStringLiteral("N");
        d.ENVIADO = QString();
        d.DTA_ENVIO = QString();
        d.TIPODOC = QString();
        d.PATH_SAVE = path;
        return d;
    }

    // Document metadata keeps the extension's case as given. It leaves DESCRFORM, DESCRICAO and
    // ENVIA unset, which the tests accept.
    static TArquivos::DadosAnexo document(const QString& path, const QVariant& indice = 0) {
        TArquivos::DadosAnexo d;
        d.INDICE = indice;
        d.CHAVE_KVR = QStringLiteral("7");
        d.VAR_MODULO = QStringLiteral("FISCAL");
        d.FORM = QStringLiteral("FCadCertidao");
        d.TIPODOC = QString();
        d.NOME_ARQ = path;
        d.EXTENSAO = path.section(QLatin1Char('.'), -1);
        d.CAMINHO = path;
        d.ENVIADO = QString();
        d.DTA_ENVIO = QString();
        d.PATH_SAVE = path;
        return d;
    }

    // Rows are sorted by group, then by sequence, so first() is the lowest group and at(1) is the
    // next row in it. The columns text goes into the SQL unchecked.
    platform::fb::RowSet images(const QString& columns = QStringLiteral("*")) {
        return env.archive().select(
            QStringLiteral("SELECT %1 FROM FT_IMAGENS ORDER BY INDICE_IMG, SEQ_IMG").arg(columns));
    }

    ProductEnvironment env;
    QString backup;
};

// A linear congruential sequence whose seed is first spread by a multiplication; each byte is the
// top 8 bits of the state. The same size and seed always give the same bytes, and the output
// barely compresses, which makes it useful for testing size thresholds.
QByteArray pseudoRandom(qsizetype size, int seed) {
    QByteArray out(size, Qt::Uninitialized);
    // Seed 1 starts the state at 2654435761 + 1 = 2654435762, which still fits in 32 bits. Larger
    // products wrap modulo 2^32.
    quint32 x = static_cast<quint32>(seed) * 2654435761u + 1u;
    for (qsizetype i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        out[i] = static_cast<char>(x >> 24);
    }
    return out;
}

// Decodes a zlib stream into a 64 MiB buffer and trims it to the decoded length. Any failure,
// including non-zlib input or output larger than the buffer, gives an empty array, so a comparison
// fails instead of the test crashing.
QByteArray inflate(const QByteArray& data) {
    QByteArray out(64 * 1024 * 1024, Qt::Uninitialized);
    uLongf length = static_cast<uLongf>(out.size());
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                   reinterpret_cast<const Bytef*>(data.constData()),
                   static_cast<uLong>(data.size())) != Z_OK) {
        return {};
    }
    out.resize(static_cast<qsizetype>(length));
    return out;
}

} // namespace

TEST_F(ArchiveStore, NewGroupsAreNumberedByTheArchiveAndExistingOnesContinue) {
    const QString a =
        file(QStringLiteral("a.png"), archivetest::encoded(archivetest::testPicture(40, 30), "png"));
    // Both -1 and 0 ask for a new group. Each pass uses a fresh store, so no state carries over
    // between them.
    for (const QVariant& newGroup : {QVariant(-1), QVariant(0)}) {
        TArquivos store = arquivos();
        EXPECT_EQ(store.InsereFT_IMAGENS(image(a, newGroup)), 0);
        // After the insert the store exposes the group index it used.
        EXPECT_GT(store.vIndice_IMG.toLongLong(), 0);
    }
    auto rows = images(QStringLiteral("INDICE_IMG, SEQ_IMG"));
    ASSERT_EQ(rows.size(), 2);
    // The second new group of the same record opens another index.
    EXPECT_EQ(rows[0][0].toInt(), 1);
    EXPECT_EQ(rows[1][0].toInt(), 2);
    // Every new group starts its sequence at 1.
    EXPECT_EQ(rows[0][1].toInt(), 1);
    EXPECT_EQ(rows[1][1].toInt(), 1);

    // An existing group 57 with sequences 1 and 2, inserted directly so the store did not number
    // them.
    env.archive().execute(
        QStringLiteral("INSERT INTO FT_IMAGENS (INDICE_IMG, SEQ_IMG, CHAVE_KVR_IMG) VALUES (57, 1, 'x')"));
    env.archive().execute(
        QStringLiteral("INSERT INTO FT_IMAGENS (INDICE_IMG, SEQ_IMG, CHAVE_KVR_IMG) VALUES (57, 2, 'x')"));
    struct Case {
        int indice;
        int expectedSeq;
    };
    // Giving an existing group continues it at MAX(SEQ)+1, so 57 gets 3. An index with no rows
    // keeps the given number and starts at 1, so 80 gets 1.
    for (const Case c : {Case{57, 3}, Case{80, 1}}) {
        TArquivos store = arquivos();
        EXPECT_EQ(store.InsereFT_IMAGENS(image(a, c.indice)), 0);
        EXPECT_EQ(store.vIndice_IMG.toInt(), c.indice);
        EXPECT_EQ(env.archive()
                      .select(QStringLiteral("SELECT MAX(SEQ_IMG) FROM FT_IMAGENS WHERE INDICE_IMG = ?"),
                              {c.indice})
                      .first()[0]
                      .toInt(),
                  c.expectedSeq);
    }

    TArquivos store = arquivos();
    // Two calls on one store give rising numbers, both above the groups 1 and 2 opened earlier,
    // without inserting a row.
    const int first = store.PegaProximaIndiceIMG();
    const int second = store.PegaProximaIndiceIMG();
    EXPECT_GT(first, 2);
    EXPECT_GT(second, first);
    // None of the inserts above, new or continued, should have raised a dialog.
    EXPECT_TRUE(env.dialogs.shown().empty());
}

// One mapping serves both tables: every field of the metadata reaches the
// column of its name with the table's ending, in both tables alike.
TEST_F(ArchiveStore, EveryFieldReachesItsColumnInBothTables) {
    const QString path = file(QStringLiteral("ficha.pdf"), QByteArray("%PDF-1.4 ficha"));
    TArquivos::DadosAnexo d;
    d.INDICE = 0;
    d.CHAVE_KVR = QStringLiteral("1|10|2024");
    d.VAR_MODULO = QStringLiteral("JURIDICO");
    d.FORM = QStringLiteral("FCadAJProcessos");
    d.DESCRFORM = QStringLiteral("Processos");
    d.DESCRICAO = QStringLiteral("FRENTE");
    d.TIPODOC = QStringLiteral("3");
    d.OBSERV = QStringLiteral("obs");
    d.NOME_ARQ = QStringLiteral("C:\\PASTA\\ficha.pdf");
    d.EXTENSAO = QStringLiteral("pdf");
    d.CAMINHO = QStringLiteral("C:\\PASTA\\ficha.pdf");
    d.ENVIA = QStringLiteral("S");
    d.ENVIADO = QStringLiteral("1");
    d.LOGIN_ENVIO = QStringLiteral("maria");
    d.DTA_ENVIO = QStringLiteral("05/03/2024");
    d.SITUACAO = QStringLiteral("PENDENTE");
    d.DETSITUACAO = QStringLiteral("aguardando");
    d.COD_CNTPET = QStringLiteral("77");
    d.PROTOCOLO_TJSP = QStringLiteral("TJ-1");
    d.PATH_SAVE = path;
    // The expected values show the conversions the store applies. NOME_ARQ is cut to the part
    // after the last backslash and CAMINHO to the folder up to and including it. EXTENSAO is
    // upper-cased, and TIPODOC and ENVIADO become numbers. DTA_ENVIO is read as day/month/year, so
    // "05/03/2024" becomes 5 March. LOGIN_INC comes from the operator, not from the metadata.
    const std::pair<const char*, QVariant> expected[] = {
        {"CHAVE_KVR", QStringLiteral("1|10|2024")},
        {"MODULO", QStringLiteral("JURIDICO")},
        {"FORM", QStringLiteral("FCadAJProcessos")},
        {"DESCRFORM", QStringLiteral("Processos")},
        {"TIPODOC", 3},
        {"OBSERV", QStringLiteral("obs")},
        {"NOME_ARQ", QStringLiteral("ficha.pdf")},
        {"EXTENSAO", QStringLiteral("PDF")},
        {"CAMINHO", QStringLiteral("C:\\PASTA\\")},
        {"ENVIA", QStringLiteral("S")},
        {"ENVIADO", 1},
        {"LOGIN_ENVIO", QStringLiteral("maria")},
        {"DTA_ENVIO", QDate(2024, 3, 5)},
        {"SITUACAO", QStringLiteral("PENDENTE")},
        {"DETSITUACAO", QStringLiteral("aguardando")},
        {"COD_CNTPET", QStringLiteral("77")},
        {"PROTOCOLO_TJSP", QStringLiteral("TJ-1")},
        {"LOGIN_INC", QStringLiteral("MASTER")},
    };
    struct Table {
        TArquivos::Tipo tipo;
        const char* name;
        const char* suffix;
    };
    // The same metadata goes through Insere once per table, chosen by Tipo. Each table is checked
    // against the same expected list.
    for (const Table& t : {Table{TArquivos::Tipo::Imagem, "FT_IMAGENS", "_IMG"},
                           Table{TArquivos::Tipo::Documento, "FT_DOCUMENTOS", "_DOC"}}) {
        SCOPED_TRACE(t.name);
        TArquivos store = arquivos();
        // Insere returns 0 when the row was stored.
        ASSERT_EQ(store.Insere(t.tipo, d), 0);
        const auto row =
            env.archive().select(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(t.name))).first();
        for (const auto& [root, value] : expected) {
            // For example, "NOME_ARQ" with "_IMG" names the column NOME_ARQ_IMG.
            const QString column = QLatin1String(root) + QLatin1String(t.suffix);
            const platform::fb::Value& stored = row[column];
            // Each column is compared with the reader that matches the expected value's type, so 3
            // matches an integer column and not the text "3".
            if (value.typeId() == QMetaType::Int) {
                EXPECT_EQ(stored.toInt(), value.toInt()) << column.toStdString();
            } else if (value.typeId() == QMetaType::QDate) {
                EXPECT_EQ(stored.toDate(), value.toDate()) << column.toStdString();
            } else {
                EXPECT_EQ(stored.toString(), value.toString()) << column.toStdString();
            }
        }
        // The insert date is filled by the store itself, so only its presence is checked.
        EXPECT_EQ(row[QStringLiteral("DTA_INC") + QLatin1String(t.suffix)].isNull(), false);
    }
    // DESCRICAO is checked only in the image table.
    EXPECT_EQ(
        env.archive().select(QStringLiteral("SELECT DESCRICAO_IMG FROM FT_IMAGENS")).first()[0].toString(),
        QStringLiteral("FRENTE"));
    EXPECT_TRUE(env.dialogs.shown().empty()) << env.dialogs.texts().join(u'\n').toStdString();
}

TEST_F(ArchiveStore, ColumnsAreWrittenAsTheProductExpects) {
    // The operator's login is what LOGIN_INC_IMG must receive.
    env.contexto.vUsuario = QStringLiteral("joao");
    const QString path = file(QStringLiteral("Foto Frente.jpg"),
                              archivetest::encoded(archivetest::testPicture(30, 20), "jpeg"));
    TArquivos::DadosAnexo d = image(path);
    // A Windows path with a space in the file name. The row keeps "Foto Frente.jpg" and the folder
    // "C:\ANEXOS\".
    d.NOME_ARQ = QStringLiteral("C:\\ANEXOS\\Foto Frente.jpg");
    d.CAMINHO = QStringLiteral("C:\\ANEXOS\\Foto Frente.jpg");
    d.EXTENSAO = QStringLiteral("jpg");
    TArquivos store = arquivos();
    ASSERT_EQ(store.InsereFT_IMAGENS(d), 0);
    const auto row = images().first();
    EXPECT_EQ(row[QStringLiteral("NOME_ARQ_IMG")].toString(), QStringLiteral("Foto Frente.jpg"));
    EXPECT_EQ(row[QStringLiteral("CAMINHO_IMG")].toString(), QStringLiteral("C:\\ANEXOS\\"));
    EXPECT_EQ(row[QStringLiteral("EXTENSAO_IMG")].toString(), QStringLiteral("JPG"));
    EXPECT_EQ(row[QStringLiteral("MODULO_IMG")].toString(), QStringLiteral("JURIDICO"));
    EXPECT_EQ(row[QStringLiteral("DESCRICAO_IMG")].toString(), QStringLiteral("ANEXOS"));
    EXPECT_EQ(row[QStringLiteral("ENVIA_IMG")].toString(), QStringLiteral("N"));
    // Empty metadata fields and columns the store does not fill are left NULL, not empty text.
    for (const char* nullColumn : {"ENVIADO_IMG", "DTA_ENVIO_IMG", "TIPODOC_IMG", "OBSERV_IMG",
                                   "COMPACTA_IMG", "LOGIN_ALT_IMG", "DTA_ALT_IMG", "EXCLUIDO_IMG"}) {
        EXPECT_TRUE(row[QLatin1String(nullColumn)].isNull()) << nullColumn;
    }
    EXPECT_EQ(row[QStringLiteral("LOGIN_INC_IMG")].toString(), QStringLiteral("joao"));
    EXPECT_FALSE(row[QStringLiteral("DTA_INC_IMG")].isNull());
    // The content comes from PATH_SAVE. NOME_ARQ and CAMINHO point at a folder that does not exist
    // on this machine.
    EXPECT_EQ(row[QStringLiteral("IMAGEM_IMG")].toByteArray(), readBytes(path));

    // Values given are converted to the columns' types.
    TArquivos::DadosAnexo typed = image(path, store.vIndice_IMG);
    typed.TIPODOC = QStringLiteral("4");
    typed.ENVIADO = 1;
    // Read as day/month/year into a date column.
    typed.DTA_ENVIO = QStringLiteral("05/03/2024");
    typed.OBSERV = QStringLiteral("observação");
    ASSERT_EQ(arquivos().InsereFT_IMAGENS(typed), 0);
    const auto second = images().at(1);
    EXPECT_EQ(second[QStringLiteral("TIPODOC_IMG")].toInt(), 4);
    EXPECT_EQ(second[QStringLiteral("ENVIADO_IMG")].toInt(), 1);
    EXPECT_EQ(second[QStringLiteral("DTA_ENVIO_IMG")].toDate(), QDate(2024, 3, 5));
    EXPECT_EQ(second[QStringLiteral("OBSERV_IMG")].toString(), QStringLiteral("observação"));
}

TEST_F(ArchiveStore, TextsLongerThanTheirColumnsAreCutNotRefused) {
    // 31 characters, one more than the login column holds.
    env.contexto.vUsuario = QString(31, QLatin1Char('u'));
    const QString longName = QString(147, QChar(u'ç')) + QStringLiteral(".jpg"); // 151 characters
    const QString longText = QString(160, QLatin1Char('d'));
    const QString path =
        file(QStringLiteral("curto.jpg"), archivetest::encoded(archivetest::testPicture(30, 20), "jpeg"));

    TArquivos::DadosAnexo picture = image(path);
    // The directory part is dropped before storing, so only the 151-character name has to fit. It
    // is cut to 150 characters, 147 'ç' plus ".jp", with the count taken in characters, not bytes.
    picture.NOME_ARQ = QStringLiteral("C:\\ANEXOS\\") + longName;
    picture.DESCRICAO = longText;
    picture.VAR_MODULO = longText;
    TArquivos::DadosAnexo document_ = document(path);
    document_.NOME_ARQ = QStringLiteral("C:\\ANEXOS\\") + longName;
    document_.FORM = longText;

    TArquivos store = arquivos();
    // Both inserts succeed, and no dialog below means the cutting is silent.
    EXPECT_EQ(store.InsereFT_IMAGENS(picture), 0);
    EXPECT_EQ(store.InsereFT_DOCUMENTOS(document_), 0);
    EXPECT_TRUE(env.dialogs.shown().empty()) << env.dialogs.texts().join(QLatin1Char('|')).toStdString();

    const auto image = images().first();
    EXPECT_EQ(image[QStringLiteral("NOME_ARQ_IMG")].toString(), longName.left(150));
    EXPECT_EQ(image[QStringLiteral("DESCRICAO_IMG")].toString(), longText.left(150));
    // The module column holds 30 characters, so 160 'd' become 30.
    EXPECT_EQ(image[QStringLiteral("MODULO_IMG")].toString(), longText.left(30));
    EXPECT_EQ(image[QStringLiteral("LOGIN_INC_IMG")].toString(), env.contexto.vUsuario.left(30));
    EXPECT_EQ(image[QStringLiteral("IMAGEM_IMG")].toByteArray(), readBytes(path));
    const auto doc = env.archive().select(QStringLiteral("SELECT * FROM FT_DOCUMENTOS")).first();
    EXPECT_EQ(doc[QStringLiteral("NOME_ARQ_DOC")].toString(), longName.left(150));
    // FORM_DOC holds 150 characters.
    EXPECT_EQ(doc[QStringLiteral("FORM_DOC")].toString(), longText.left(150));
    EXPECT_EQ(doc[QStringLiteral("DOCUMENTO_DOC")].toByteArray(), readBytes(path));
}

TEST_F(ArchiveStore, TheCompressionSwitchIsReadAtEveryInsert) {
    // A photograph well above 1 MiB.
    const QByteArray photo = archivetest::encoded(archivetest::testPicture(2400, 1800), "jpeg", 100);
    // The photo must exceed the 1 MiB size threshold, or no case could show compression.
    ASSERT_GT(photo.size(), 1024 * 1024);
    const QString big = file(QStringLiteral("FOTO.JPG"), photo);

    struct Case {
        QString value;
        bool row;
        bool compressed;
    };
    // Only an upper-case "S" in an existing company row turns compression on. Lower case, "N",
    // NULL and a missing row all store the file as it is.
    const Case cases[] = {
        {QStringLiteral("S"), true, true},   {QStringLiteral("s"), true, false},
        {QStringLiteral("N"), true, false},  {QString(), true, false},
        {QStringLiteral("S"), false, false},
    };
    for (const auto& c : cases) {
        // The table is emptied for each case, so first() is always the row just inserted.
        env.archive().execute(QStringLiteral("DELETE FROM FT_IMAGENS"));
        setSwitch(c.value, c.row);
        // With no company row a dialog appears. Answering it with Ok lets the insert go on.
        if (!c.row) {
            env.dialogs.answerAnyWith(DialogButton::Ok); // no company row: no backup folder either
        }
        TArquivos store = arquivos();
        ASSERT_EQ(store.InsereFT_IMAGENS(image(big)), 0);
        const auto row = images(QStringLiteral("IMAGEM_IMG, COMPACTA_IMG")).first();
        const QByteArray stored = row[0].toByteArray();
        if (c.compressed) {
            EXPECT_EQ(row[1].toString(), QStringLiteral("S"));
            EXPECT_LT(stored.size(), photo.size());
            // The recompressed content is still JPEG, beginning with the FF D8 start-of-image
            // marker.
            EXPECT_TRUE(stored.startsWith("\xFF\xD8"));
            // The recompressed bytes are also left in the temp folder as TMP_ANX.JPG.
            EXPECT_EQ(stored, readBytes(QDir::tempPath() + QStringLiteral("/TMP_ANX.JPG")));
            // The backup copy is named IMG-<group>-<sequence>.<EXT> and holds the compressed
            // bytes, not the original.
            const QString copy = backup + QStringLiteral("IMG-%1-1.JPG").arg(store.vIndice_IMG.toInt());
            EXPECT_EQ(readBytes(copy), stored);
        } else {
            EXPECT_TRUE(row[1].isNull()) << c.value.toStdString();
            EXPECT_EQ(stored, photo) << c.value.toStdString();
        }
    }
}

TEST_F(ArchiveStore, OnlyLargeImagesOfKnownTypesAreRecompressed) {
    setSwitch(QStringLiteral("S"));
    QByteArray exact = archivetest::encoded(archivetest::testPicture(300, 200), "jpeg");
    // The JPEG is padded with zeros up to 1048576 bytes. A file of exactly that size does not
    // count as above the threshold.
    exact.append(QByteArray(1024 * 1024 - exact.size(), '\0')); // exactly 1 MiB: reported in KB
    const QByteArray noise = pseudoRandom(3 * 1024 * 1024, 1);
    // The same kind of photo that was compressed as FOTO.JPG in the previous test. Here it is
    // named .JPEG and is kept as it is.
    const QByteArray photo = archivetest::encoded(archivetest::testPicture(2400, 1800), "jpeg", 100);
    struct Case {
        QString name;
        QByteArray content;
    };
    const Case cases[] = {
        {QStringLiteral("EXATO.JPG"), exact},
        {QStringLiteral("ANIMACAO.GIF"), noise},
        {QStringLiteral("FOTO.JPEG"), photo},
        // Every page is kept: a multi-page scan is stored as it came.
        {QStringLiteral("PAGINAS.TIFF"), archivetest::multiPageTiff({archivetest::testPicture(620, 600),
                                                                     archivetest::testPicture(600, 620)})},
    };
    for (const auto& c : cases) {
        env.archive().execute(QStringLiteral("DELETE FROM FT_IMAGENS"));
        TArquivos store = arquivos();
        ASSERT_EQ(store.InsereFT_IMAGENS(image(file(c.name, c.content))), 0);
        const auto row = images(QStringLiteral("IMAGEM_IMG, COMPACTA_IMG")).first();
        // For every case the stored bytes equal the source and COMPACTA_IMG stays NULL, although
        // the switch is on.
        EXPECT_EQ(row[0].toByteArray(), c.content) << c.name.toStdString();
        EXPECT_TRUE(row[1].isNull()) << c.name.toStdString();
    }
}

TEST_F(ArchiveStore, DocumentsAreStoredAsAZlibStreamWhenTheSwitchIsOn) {
    setSwitch(QStringLiteral("S"));
    // A header, 200 KiB that barely compresses and 300 KiB of one byte. The whole still
    // compresses, so the zlib path is taken.
    const QByteArray pdf =
        QByteArray("%PDF-1.4\n") + pseudoRandom(200 * 1024, 2) + QByteArray(300 * 1024, 'a');
    const QString source = file(QStringLiteral("CONTRATO.PDF"), pdf);
    const QString userZip = file(QStringLiteral("CONTRATO.ZIP"), QByteArray("o zip do usuário"));
    // Group 12 already has sequences 1 and 2, so the document becomes sequence 3.
    env.archive().execute(
        QStringLiteral("INSERT INTO FT_DOCUMENTOS (INDICE_DOC, SEQ_DOC, CHAVE_KVR_DOC) VALUES (12, 1, '7')"));
    env.archive().execute(
        QStringLiteral("INSERT INTO FT_DOCUMENTOS (INDICE_DOC, SEQ_DOC, CHAVE_KVR_DOC) VALUES (12, 2, '7')"));

    TArquivos store = arquivos();
    ASSERT_EQ(store.InsereFT_DOCUMENTOS(document(source, 12)), 0);
    const auto row =
        env.archive()
            .select(QStringLiteral("SELECT DOCUMENTO_DOC, COMPACTA_DOC, EXTENSAO_DOC FROM FT_DOCUMENTOS "
                                   "WHERE SEQ_DOC = 3"))
            .first();
    const QByteArray stored = row[0].toByteArray();
    // With the switch on, the stored document is a zlib stream whose decoded bytes equal the
    // source.
    EXPECT_EQ(inflate(stored), pdf);
    EXPECT_EQ(row[1].toString(), QStringLiteral("S"));
    EXPECT_EQ(row[2].toString(), QStringLiteral("PDF"));
    // The backup copy holds the compressed stream, under the upper-cased extension of the source.
    EXPECT_EQ(readBytes(backup + QStringLiteral("DOC-12-3.PDF")), stored);
    // A file of the user's beside the source, with the source's name and .ZIP, is left as it was,
    // and so is the source.
    EXPECT_EQ(readBytes(userZip), QByteArray("o zip do usuário"));
    EXPECT_EQ(readBytes(source), pdf);
}

// The import sends a document's file before it reads the switch, guessing
// from the insert before; a wrong guess must still store what the switch
// asks for, and the guess follows what was read.
TEST_F(ArchiveStore, AContentSentAheadGivesWayToTheSwitch) {
    const QByteArray pdf = QByteArray("%PDF-1.4\n") + QByteArray(300 * 1024, 'a');
    const QString source = file(QStringLiteral("OFICIO.PDF"), pdf);
    struct Case {
        // nullopt stands for nothing sent ahead; true or false is the compression guessed before
        // the switch is read.
        std::optional<bool> guess;
        QString value;
        bool compressed;
    };
    // Both wrong guesses are included: false against "S", and true against "N".
    const Case cases[] = {
        {std::nullopt, QStringLiteral("N"), false}, {false, QStringLiteral("S"), true},
        {true, QStringLiteral("N"), false},         {false, QStringLiteral("N"), false},
        {std::nullopt, QStringLiteral("S"), true},
    };
    for (const auto& c : cases) {
        env.archive().execute(QStringLiteral("DELETE FROM FT_DOCUMENTOS"));
        setSwitch(c.value);
        std::optional<bool> guess = c.guess;
        TArquivos store = arquivos();
        store.conteudoAntecipado(&guess);
        ASSERT_EQ(store.InsereFT_DOCUMENTOS(document(source)), 0);
        const auto rows =
            env.archive().select(QStringLiteral("SELECT DOCUMENTO_DOC, COMPACTA_DOC FROM FT_DOCUMENTOS"));
        ASSERT_EQ(rows.size(), 1);
        const std::string which = c.value.toStdString() + (c.guess ? (*c.guess ? " S" : " N") : " -");
        if (c.compressed) {
            EXPECT_EQ(inflate(rows.first()[0].toByteArray()), pdf) << which;
            EXPECT_EQ(rows.first()[1].toString(), QStringLiteral("S")) << which;
        } else {
            EXPECT_EQ(rows.first()[0].toByteArray(), pdf) << which;
            EXPECT_TRUE(rows.first()[1].isNull()) << which;
        }
        EXPECT_EQ(guess, std::optional<bool>(c.compressed)) << which;
        // The transaction the content sent ahead may have opened on ConARQ must be closed
        // whichever way the case went.
        EXPECT_FALSE(env.dmArq.ConARQ.inTransaction()) << which;
    }
    EXPECT_TRUE(env.dialogs.shown().empty());
}

// A content sent ahead opened the archive's transaction; an insert that
// fails after it, or a file that cannot be sent, leaves none open.
TEST_F(ArchiveStore, AFailedInsertLeavesNoTransactionOfTheContentSentAhead) {
    const QString source = file(QStringLiteral("OFICIO.PDF"), QByteArray("%PDF-1.4 pequeno"));
    // A folder with a .PDF name, used as a source that exists but cannot be read as a file.
    const QString folder = env.root() + QStringLiteral("PASTA.PDF");
    QDir().mkpath(folder);
    // Both stores below receive the same guess object, which each insert may update.
    std::optional<bool> guess = false;

    // Every dialog is answered Ok, so neither failure blocks the test.
    env.dialogs.answerAnyWith(DialogButton::Ok);
    // The switch cannot be read once the file has gone ahead (dropped
    // before any statement of the store names the table).
    env.main().execute(QStringLiteral("DROP TABLE GR_CAD_EMPRESA"));
    TArquivos noSwitch = arquivos();
    noSwitch.conteudoAntecipado(&guess);
    // The failed document insert still returns 0. The failure shows only as a dialog.
    EXPECT_EQ(noSwitch.InsereFT_DOCUMENTOS(document(source)), 0);
    EXPECT_FALSE(env.dmArq.ConARQ.inTransaction());

    TArquivos unreadable = arquivos();
    unreadable.conteudoAntecipado(&guess);
    EXPECT_EQ(unreadable.InsereFT_DOCUMENTOS(document(folder)), 0);
    EXPECT_FALSE(env.dmArq.ConARQ.inTransaction());

    // One dialog per failure, each starting with the document error prefix followed by the error
    // text.
    ASSERT_EQ(env.dialogs.texts().size(), 2);
    for (const QString& text : env.dialogs.texts()) {
        EXPECT_TRUE(text.startsWith(QStringLiteral("Erro ao gravar o documento no Banco de Anexos.\rErro: ")))
            << text.toStdString();
    }
    // Neither failure leaves a document row behind.
    EXPECT_TRUE(env.archive().select(QStringLiteral("SELECT 1 FROM FT_DOCUMENTOS")).isEmpty());
}

TEST_F(ArchiveStore, TheBackupCopyFollowsTheCompanyParameters) {
    const QByteArray content = archivetest::encoded(archivetest::testPicture(20, 20), "png");
    const QString path = file(QStringLiteral("p.png"), content);

    // "S" in V12: no copy and no dialog.
    setParameters(backup, QStringLiteral("S"));
    TArquivos off = arquivos();
    ASSERT_EQ(off.InsereFT_IMAGENS(image(path)), 0);
    EXPECT_TRUE(QDir(backup).isEmpty());
    EXPECT_TRUE(env.dialogs.shown().empty());

    // A folder that is not set, or does not exist: the dialog, and the
    // attachment is stored all the same.
    for (const QString& v06 : {QString(), env.root() + QStringLiteral("nao-existe/")}) {
        setParameters(v06, QString());
        env.dialogs.clear();
        env.dialogs.answerNext(DialogButton::Ok);
        TArquivos store = arquivos();
        EXPECT_EQ(store.InsereFT_IMAGENS(image(path)), 0);
        EXPECT_EQ(env.dialogs.texts(), QStringList{kNoBackupFolder});
        // The message is shown with the information icon, not as an error.
        EXPECT_EQ(env.dialogs.shown()[0].icon, platform::DialogIcon::Information);
    }

    // The folder text and the name are joined as they stand.
    env.dialogs.clear();
    // Without a trailing separator, the folder and the file name are simply concatenated. The copy
    // lands beside the folder as "backupIMG-<group>-1.PNG".
    setParameters(env.root() + QStringLiteral("backup"), QString());
    TArquivos joined = arquivos();
    ASSERT_EQ(joined.InsereFT_IMAGENS(image(path, 0)), 0);
    EXPECT_EQ(readBytes(env.root() + QStringLiteral("backupIMG-%1-1.PNG").arg(joined.vIndice_IMG.toInt())),
              content);

    // A picture given as a stream is copied from the stream.
    setParameters(backup, QString());
    // No path is given; the content comes from the byte array passed to the insert. The extension
    // "bmp" still names the copy .BMP.
    TArquivos::DadosAnexo fromStream = image(QString(), 0);
    fromStream.EXTENSAO = QStringLiteral("bmp");
    const QByteArray bytes("BM-stream");
    TArquivos streamed = arquivos();
    ASSERT_EQ(streamed.InsereFT_IMAGENS(fromStream, &bytes), 0);
    EXPECT_EQ(readBytes(backup + QStringLiteral("IMG-%1-1.BMP").arg(streamed.vIndice_IMG.toInt())), bytes);
    EXPECT_TRUE(env.dialogs.shown().empty());
}

// A record met again in a later run may hold several groups of one screen.
TEST_F(ArchiveStore, ANewGroupIsTheNewestOfItsRecordAndARefusedOneLeavesEarlierCopiesAlone) {
    const QByteArray first = archivetest::encoded(archivetest::testPicture(20, 20), "png");
    const QByteArray second = archivetest::encoded(archivetest::testPicture(24, 20), "png");
    const QString a = file(QStringLiteral("a.png"), first);
    const QString b = file(QStringLiteral("b.png"), second);
    // Groups 5 and 6 of the same record and screen, already in the archive.
    for (const int earlier : {5, 6}) {
        env.archive().execute(
            QStringLiteral("INSERT INTO FT_IMAGENS (INDICE_IMG, SEQ_IMG, CHAVE_KVR_IMG, FORM_IMG) "
                           "VALUES (?, 1, '1|2017|35', 'FCadAJProcessos')"),
            {earlier});
    }
    // New group numbers follow GEN_FT_IMAGENS_ID. Set to 20, the next new group gets 21, even
    // though lower groups exist for the record.
    env.archive().execute(QStringLiteral("SET GENERATOR GEN_FT_IMAGENS_ID TO 20"));
    TArquivos store = arquivos();
    ASSERT_EQ(store.InsereFT_IMAGENS(image(a)), 0);
    EXPECT_EQ(store.vIndice_IMG.toInt(), 21);
    EXPECT_EQ(readBytes(backup + QStringLiteral("IMG-21-1.PNG")), first);

    // The next new group is numbered 5, which the record already holds: the
    // archive refuses it, and no backup copy is written over another's.
    writeBytes(backup + QStringLiteral("IMG-5-1.PNG"), "copia do grupo 5");
    // Resetting the sequence to 4 makes the next new group 5, which collides with the row inserted
    // above.
    env.archive().execute(QStringLiteral("SET GENERATOR GEN_FT_IMAGENS_ID TO 4"));
    env.dialogs.answerAnyWith(DialogButton::Ok);
    TArquivos refused = arquivos();
    // A refused insert returns 1, unlike the read failures below, which return 0.
    EXPECT_EQ(refused.InsereFT_IMAGENS(image(b)), 1);
    EXPECT_EQ(env.dialogs.texts().last(), kRefused);
    // Only the two earlier copies remain, and the copy for group 5 keeps its old content.
    EXPECT_EQ(QDir(backup).entryList(QDir::Files),
              (QStringList{QStringLiteral("IMG-21-1.PNG"), QStringLiteral("IMG-5-1.PNG")}));
    EXPECT_EQ(readBytes(backup + QStringLiteral("IMG-21-1.PNG")), first);
    EXPECT_EQ(readBytes(backup + QStringLiteral("IMG-5-1.PNG")), QByteArray("copia do grupo 5"));
}

TEST_F(ArchiveStore, FailuresAreReportedAndCounted) {
    const QByteArray content = archivetest::encoded(archivetest::testPicture(20, 20), "png");
    const QString path = file(QStringLiteral("q.png"), content);

    // A key already taken in an existing group: the refusal boxes, result 1,
    // and the backup copy is still written under the group's index.
    env.archive().execute(
        QStringLiteral("INSERT INTO FT_IMAGENS (INDICE_IMG, SEQ_IMG, CHAVE_KVR_IMG) VALUES (57, 1, 'x')"));
    // The trigger forces sequence 1 for group 57. Any insert into that group then collides with
    // the row just added.
    env.archive().execute(QStringLiteral("CREATE TRIGGER RECUSA FOR FT_IMAGENS BEFORE INSERT AS BEGIN IF "
                                         "(NEW.INDICE_IMG = 57) THEN NEW.SEQ_IMG = 1; END"));
    // Two answers are queued: one for the database error and one for the refusal message.
    env.dialogs.answerNext(DialogButton::Ok);
    env.dialogs.answerNext(DialogButton::Ok);
    TArquivos refused = arquivos();
    EXPECT_EQ(refused.InsereFT_IMAGENS(image(path, 57)), 1);
    ASSERT_EQ(env.dialogs.texts().size(), 2);
    // The first dialog carries the database's primary key violation text; the second is the fixed
    // refusal text.
    EXPECT_TRUE(env.dialogs.texts()[0].contains(QStringLiteral("Violação de Chave Primária")));
    EXPECT_EQ(env.dialogs.texts()[1], kRefused);
    EXPECT_EQ(refused.vIndice_IMG.toInt(), 57);
    // The copy is named with sequence 2, the number the store chose before the trigger rewrote it.
    // So the copy is written even though the row was refused.
    EXPECT_EQ(readBytes(backup + QStringLiteral("IMG-57-2.PNG")), content);

    // A source that cannot be read: the insert's own dialog, nothing stored,
    // the index as it was.
    env.dialogs.clear();
    env.dialogs.answerNext(DialogButton::Ok);
    TArquivos missing = arquivos();
    // Preset so the test can see that a failed read leaves the index untouched.
    missing.vIndice_IMG = 9;
    // A missing source returns 0 and shows only a fixed message, without the error's text.
    EXPECT_EQ(missing.InsereFT_IMAGENS(image(env.root() + QStringLiteral("sumiu.png"))), 0);
    EXPECT_EQ(env.dialogs.texts(),
              QStringList{QStringLiteral("Erro ao gravar a imagem no Banco de Anexos.")});
    EXPECT_EQ(missing.vIndice_IMG.toInt(), 9);

    // The document's dialog carries the error's text.
    env.dialogs.clear();
    env.dialogs.answerNext(DialogButton::Ok);
    TArquivos doc = arquivos();
    EXPECT_EQ(doc.InsereFT_DOCUMENTOS(document(env.root() + QStringLiteral("sumiu.pdf"))), 0);
    ASSERT_EQ(env.dialogs.texts().size(), 1);
    EXPECT_TRUE(env.dialogs.texts()[0].startsWith(
        QStringLiteral("Erro ao gravar o documento no Banco de Anexos.\rErro: ")));
    EXPECT_TRUE(env.dialogs.texts()[0].contains(QStringLiteral("sumiu.pdf")));
    // A document insert that failed before numbering leaves vIndice_DOC invalid.
    EXPECT_FALSE(doc.vIndice_DOC.isValid());

    TArquivos empty = arquivos();
    // Committing on a store that inserted nothing returns 0.
    EXPECT_EQ(empty.CommitaIMG(), 0);
}
