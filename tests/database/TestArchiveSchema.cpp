/*
 * Tests the archive schema that AtualizarBanco and CreateDataBase build, reading it back through
 * Firebird's system tables. The helpers return a query's first column as trimmed strings, because
 * Firebird pads system names with spaces, and list a table's columns in position order. Several
 * tests start without an archive, create an empty file on the server, and let the upgrade build or
 * complete it. Others use the archive the environment created itself. The tests also cover the
 * insert trigger's numbering, reopening after a server restart, and the check methods, which
 * answer false instead of throwing.
 */
#include "database/ArchiveSchema.h"
#include "database/OperatorContext.h"
#include "database/UDMArquivos.h"
#include "database/funcoes.h"
#include "fixtures/ProductEnvironment.h"

#include "platform/firebird/Connection.h"

#include <QFile>

#include <gtest/gtest.h>

using fixtures::ProductEnvironment;

namespace {

ProductEnvironment::Options withoutArchive() {
    ProductEnvironment::Options options;
    options.archiveDatabase = false;
    return options;
}

QStringList names(platform::fb::Connection& db, const QString& sql) {
    QStringList out;
    for (const auto& row : db.select(sql)) {
        out.append(row.at(0).toString().trimmed());
    }
    return out;
}

// The table name is spliced into the SQL as text, so it must be given in the upper case the
// catalogue stores for unquoted names.
QStringList columnsOf(platform::fb::Connection& db, const QString& table) {
    return names(
        db, QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = '%1' "
                           "ORDER BY RDB$FIELD_POSITION")
                .arg(table));
}

// An empty archive file, as a server administrator would create it.
void createEmptyArchive(ProductEnvironment& env) {
    // The file is created under the application login and the connection is detached at once. The
    // archive therefore exists but holds no objects and no open attachment from the test.
    platform::fb::Connection::create(env.archiveDatabaseString(), testsupport::kAppUser,
                                     testsupport::kAppPassword)
        .detach();
}

// FT_IMAGENS columns in the position order a full upgrade must produce: 27 names. A column added
// in the wrong place fails the comparison.
const QStringList kImageColumns = {
    QStringLiteral("INDICE_IMG"),      QStringLiteral("SEQ_IMG"),
    QStringLiteral("CHAVE_KVR_IMG"),   QStringLiteral("MODULO_IMG"),
    QStringLiteral("FORM_IMG"),        QStringLiteral("DESCRFORM_IMG"),
    QStringLiteral("DESCRICAO_IMG"),   QStringLiteral("OBSERV_IMG"),
    QStringLiteral("IMAGEM_IMG"),      QStringLiteral("NOME_ARQ_IMG"),
    QStringLiteral("EXTENSAO_IMG"),    QStringLiteral("CAMINHO_IMG"),
    QStringLiteral("EXCLUIDO_IMG"),    QStringLiteral("LOGIN_INC_IMG"),
    QStringLiteral("DTA_INC_IMG"),     QStringLiteral("LOGIN_ALT_IMG"),
    QStringLiteral("DTA_ALT_IMG"),     QStringLiteral("TIPODOC_IMG"),
    QStringLiteral("ENVIA_IMG"),       QStringLiteral("ENVIADO_IMG"),
    QStringLiteral("LOGIN_ENVIO_IMG"), QStringLiteral("DTA_ENVIO_IMG"),
    QStringLiteral("SITUACAO_IMG"),    QStringLiteral("DETSITUACAO_IMG"),
    QStringLiteral("COD_CNTPET_IMG"),  QStringLiteral("PROTOCOLO_TJSP_IMG"),
    QStringLiteral("COMPACTA_IMG"),
};

} // namespace

// Starting from an empty file, a single upgrade must create every domain, the three tables with
// their primary keys, two generators, two insert triggers and two procedures. It must also create
// no role named SYSDBA and keep ENVIA_IMG's default of 'N'.
TEST(ArchiveSchema, UpgradeOfAnEmptyDatabaseBuildsEverythingAndASecondRunChangesNothing) {
    ProductEnvironment env(withoutArchive());
    createEmptyArchive(env);
    EXPECT_TRUE(env.dmArq.AtualizarBanco());
    auto& db = env.archive();

    QStringList domains;
    for (const auto& d : ArchiveSchema::domains()) {
        domains.append(d.name);
    }
    const QStringList present = names(db, QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$FIELDS"));
    for (const QString& d : domains) {
        EXPECT_TRUE(present.contains(d)) << d.toStdString();
    }
    EXPECT_EQ(columnsOf(db, QStringLiteral("FT_IMAGENS")), kImageColumns);
    EXPECT_EQ(columnsOf(db, QStringLiteral("FT_DOCUMENTOS")).size(), 26);
    EXPECT_EQ(columnsOf(db, QStringLiteral("FT_DOCUMENTOS")).last(), QStringLiteral("COMPACTA_DOC"));
    EXPECT_EQ(
        columnsOf(db, QStringLiteral("FT_CAD_EMPRESA")),
        (QStringList{QStringLiteral("COD_EMP"), QStringLiteral("CNPJ_EMP"), QStringLiteral("NOME_EMP")}));
    EXPECT_EQ(names(db, QStringLiteral("SELECT RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS WHERE "
                                       "RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' ORDER BY 1")),
              (QStringList{QStringLiteral("PK_FT_CAD_EMPRESA"), QStringLiteral("PK_FT_DOCUMENTOS"),
                           QStringLiteral("PK_FT_IMAGENS")}));
    EXPECT_EQ(names(db, QStringLiteral("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE "
                                       "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1")),
              (QStringList{QStringLiteral("GEN_FT_DOCUMENTOS_ID"), QStringLiteral("GEN_FT_IMAGENS_ID")}));
    EXPECT_EQ(names(db, QStringLiteral("SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE "
                                       "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1")),
              (QStringList{QStringLiteral("FT_DOCUMENTOS_BI"), QStringLiteral("FT_IMAGENS_BI")}));
    EXPECT_EQ(
        names(db, QStringLiteral("SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES ORDER BY 1")),
        (QStringList{QStringLiteral("SP_GEN_FT_DOCUMENTOS_ID"), QStringLiteral("SP_GEN_FT_IMAGENS_ID")}));
    EXPECT_FALSE(
        names(db, QStringLiteral("SELECT RDB$ROLE_NAME FROM RDB$ROLES")).contains(QStringLiteral("SYSDBA")));
    EXPECT_EQ(
        names(db, QStringLiteral("SELECT RDB$DEFAULT_SOURCE FROM RDB$RELATION_FIELDS WHERE RDB$FIELD_NAME = "
                                 "'ENVIA_IMG'")),
        QStringList{QStringLiteral("DEFAULT 'N'")});

    // The second run finds every object: a trigger removed by hand stays
    // removed, because its table block is guarded by the table's presence.
    db.execute(QStringLiteral("DROP TRIGGER FT_IMAGENS_BI"));
    // The second run starts with the module's archive connection closed. Its result must keep the
    // hand-made change and leave the column list unchanged.
    env.dmArq.ConARQ.close();
    EXPECT_TRUE(env.dmArq.AtualizarBanco());
    EXPECT_EQ(names(db, QStringLiteral("SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE "
                                       "COALESCE(RDB$SYSTEM_FLAG, 0) = 0")),
              QStringList{QStringLiteral("FT_DOCUMENTOS_BI")});
    EXPECT_EQ(columnsOf(db, QStringLiteral("FT_IMAGENS")), kImageColumns);
}

// Run 0 checks the archive as the environment created it. Run 1 repeats the checks after an
// upgrade, so a second index on the same leading column would show up as an extra name.
TEST(ArchiveSchema, TheLookUpIndicesAreMadeOnceAndComeBackWhenDropped) {
    ProductEnvironment env; // the archive made through CreateDataBase
    auto& db = env.archive();
    struct Case {
        QString index;
        QString table;
        QStringList columns;
    };
    const Case cases[] = {
        {QStringLiteral("IX_FT_IMAGENS_CHAVE_FORM"),
         QStringLiteral("FT_IMAGENS"),
         {QStringLiteral("CHAVE_KVR_IMG"), QStringLiteral("FORM_IMG")}},
        {QStringLiteral("IX_FT_DOCUMENTOS_CHAVE_FORM"),
         QStringLiteral("FT_DOCUMENTOS"),
         {QStringLiteral("CHAVE_KVR_DOC"), QStringLiteral("FORM_DOC")}},
    };
    // The indices of a table that begin with the key text column.
    const auto lookUpIndices = [&](const Case& c) {
        // Lists every index of the table whose first segment is the key column, under any name.
        // This is how a duplicate index would be counted.
        return names(db,
                     QStringLiteral("SELECT I.RDB$INDEX_NAME FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S "
                                    "ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME WHERE I.RDB$RELATION_NAME = "
                                    "'%1' AND S.RDB$FIELD_POSITION = 0 AND S.RDB$FIELD_NAME = '%2'")
                         .arg(c.table, c.columns.first()));
    };
    const auto segments = [&](const Case& c) {
        return names(db,
                     QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS WHERE RDB$INDEX_NAME = "
                                    "'%1' ORDER BY RDB$FIELD_POSITION")
                         .arg(c.index));
    };
    for (int run = 0; run < 2; ++run) {
        if (run > 0) {
            EXPECT_TRUE(env.dmArq.AtualizarBanco());
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(c.index.toStdString() + " after run " + std::to_string(run + 1));
            EXPECT_EQ(lookUpIndices(c), QStringList{c.index});
            EXPECT_EQ(segments(c), c.columns);
        }
    }

    // Unlike a table's blocks, each index has an existence test of its own.
    db.execute(QStringLiteral("DROP INDEX IX_FT_IMAGENS_CHAVE_FORM"));
    env.dmArq.ConARQ.close();
    EXPECT_TRUE(env.dmArq.AtualizarBanco());
    EXPECT_EQ(lookUpIndices(cases[0]), QStringList{cases[0].index});
    EXPECT_EQ(lookUpIndices(cases[1]), QStringList{cases[1].index});
}

// Builds an archive as an older version left it: the domains, then only the first statement of the
// images table, which gives 17 columns. The upgrade must then append the remaining 10 of the 27,
// in order.
TEST(ArchiveSchema, AnOldImagesTableGainsTheLaterColumnsInOrder) {
    ProductEnvironment env(withoutArchive());
    createEmptyArchive(env);
    auto& db = env.archive();
    for (const auto& d : ArchiveSchema::domains()) {
        db.execute(d.statement);
    }
    db.execute(ArchiveSchema::imagesTable().first());
    EXPECT_EQ(columnsOf(db, QStringLiteral("FT_IMAGENS")).size(), 17);
    env.dmArq.AtualizarBanco();
    EXPECT_EQ(columnsOf(db, QStringLiteral("FT_IMAGENS")), kImageColumns);
}

// A key of 0 or null takes the next generator value, and a given key is kept without moving the
// generator. So 0 gives 1, null gives 2, 5 stays 5, and the next 0 gives 3.
TEST(ArchiveSchema, TheTriggerNumbersNewGroupsAndKeepsGivenIndices) {
    ProductEnvironment env;
    auto& db = env.archive();
    const QString insert = QStringLiteral("INSERT INTO FT_IMAGENS (INDICE_IMG, SEQ_IMG, CHAVE_KVR_IMG) "
                                          "VALUES (?, 1, 'k') RETURNING INDICE_IMG");
    EXPECT_EQ(db.select(insert, {0}).first()[0].toInt(), 1);
    EXPECT_EQ(db.select(insert, {platform::fb::Value()}).first()[0].toInt(), 2);
    EXPECT_EQ(db.select(insert, {5}).first()[0].toInt(), 5);
    EXPECT_EQ(db.select(insert, {0}).first()[0].toInt(), 3);
}

// The environment is bound to a private server's port, and that server is stopped and started
// again before the archive is opened.
TEST(ArchiveSchema, TheArchiveCanBeOpenedAfterTheServerRestarts) {
    testsupport::TempDir serverDir;
    testsupport::PrivateSandbox server(serverDir.file(QStringLiteral("sb")));
    ASSERT_TRUE(server.start()) << server.errorText().toStdString();
    ProductEnvironment::Options options;
    options.port = server.port();
    ProductEnvironment env(options);
    ASSERT_TRUE(server.stop());
    ASSERT_TRUE(server.start()) << server.errorText().toStdString();
    // The first attachment after a restart loads the server's login
    // mappings; a role named like the administrator would refuse it.
    EXPECT_NO_THROW(env.dmArq.ConARQ.open());
    EXPECT_NO_THROW(env.main().select(QStringLiteral("SELECT 1 FROM RDB$DATABASE")));
    EXPECT_TRUE(env.dmArq.VerSeExisteBancoAnexos());
    env.dmArq.ConARQ.close();
}

// The creation flag is cleared first, so the test can confirm that a failed CreateDataBase over
// the existing file does not set it again. The failure surfaces as an ErroTexto carrying only
// "ERROR: CreateDataBase".
TEST(ArchiveSchema, CreateDataBaseRecordsTheCompanyAndRefusesAnExistingFile) {
    ProductEnvironment env; // created the archive through CreateDataBase
    EXPECT_TRUE(QFile::exists(env.dataFolder() + QStringLiteral("KVRARQUIVOS.FDB")));
    EXPECT_EQ(env.main()
                  .select(QStringLiteral("SELECT CRIOU_BCOANX_EMP FROM GR_CAD_EMPRESA"))
                  .first()[0]
                  .toString(),
              QStringLiteral("S"));
    EXPECT_TRUE(env.dmArq.CriouBancoImagem());
    EXPECT_TRUE(env.dmArq.VerSeExisteBancoAnexos());

    env.main().execute(QStringLiteral("UPDATE GR_CAD_EMPRESA SET CRIOU_BCOANX_EMP = NULL"));
    try {
        env.dmArq.CreateDataBase();
        FAIL() << "creating over an existing file must fail";
    } catch (const ErroTexto& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("ERROR: CreateDataBase"));
    }
    EXPECT_TRUE(
        env.main().select(QStringLiteral("SELECT CRIOU_BCOANX_EMP FROM GR_CAD_EMPRESA")).first()[0].isNull());
}

// Only an upper-case "S" counts as created. A null, a lower-case "s", or a statement broken by an
// empty company code all answer false without raising.
TEST(ArchiveSchema, ChecksAnswerInsteadOfRaising) {
    ProductEnvironment env(withoutArchive());
    // Null or lower-case "s": not created.
    EXPECT_FALSE(env.dmArq.CriouBancoImagem());
    env.main().execute(QStringLiteral("UPDATE GR_CAD_EMPRESA SET CRIOU_BCOANX_EMP = 's'"));
    EXPECT_FALSE(env.dmArq.CriouBancoImagem());
    env.contexto.vEmpresa.clear(); // a broken statement
    EXPECT_FALSE(env.dmArq.CriouBancoImagem());

    // No archive file: the table counts as present, the query fails.
    EXPECT_TRUE(env.dmArq.TableExist(QStringLiteral("FT_IMAGENS")));
    EXPECT_FALSE(env.dmArq.VerSeExisteBancoAnexos());

    createEmptyArchive(env);
    EXPECT_FALSE(env.dmArq.TableExist(QStringLiteral("ft_imagens")));
    env.dmArq.AtualizarBanco();
    EXPECT_TRUE(env.dmArq.TableExist(QStringLiteral("ft_imagens")));
    EXPECT_FALSE(env.dmArq.ConARQ.connected()); // closed after every look
}
