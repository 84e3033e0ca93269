// Faults and bad inputs on the import road: a server killed in the middle of
// a run, and attachments that cannot be read, stored or backed up. Whatever
// happens, no source file changes, every attachment is either stored and
// written back or still to import, and the run reports each row.

#include "ImportFixture.h"

#include "archive/UClasse_Arquivos.h"
#include "database/UDM.h"
#include "database/UDMArquivos.h"
#include "fixtures/ProductEnvironment.h"
#include "platform/datasets/MemoryTable.h"
#include "support/FilePermissions.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <sys/stat.h>

using fixtures::ProductEnvironment;
using importtest::FakeScreen;
using importtest::RecordingView;
using importtest::RunFixture;
using platform::DialogButton;
using platform::DialogKind;
using platform::DialogRequest;

namespace {

const QString kRule = QString(54, QLatin1Char('='));
const QString kStored = QStringLiteral("==> SUCESSO: Registro FILHO OK!");
const QString kParentStored = QStringLiteral("==> SUCESSO: Registro PAI OK!");
const QString kStoreFailed = QStringLiteral("==> ERRO: Erro ao gravar o anexo no Banco de Anexos!");
const QString kNotFound = QStringLiteral("==> ERRO: Arquivo não encontrado na Pasta Origem!");
const QString kBackupNotice =
    QStringLiteral("O Diretório onde serão salvos os ARQUIVOS não está configurado.");

QByteArray sha256(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Name and checksum of every file in the folder; a link is named by its
// target (one to /dev/full would never end).
std::map<QString, QByteArray> checksums(const QString& folder) {
    std::map<QString, QByteArray> out;
    for (const QFileInfo& link : QDir(folder).entryInfoList(QDir::System | QDir::Files)) {
        if (link.isSymLink()) {
            out[link.fileName()] = QByteArray("-> ") + link.symLinkTarget().toUtf8();
        }
    }
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        QFile f(folder + name);
        out[name] = f.open(QIODevice::ReadOnly) ? sha256(f.readAll()) : QByteArray("(unreadable)");
    }
    return out;
}

// What the archive and the product's rows say about every attachment.
struct Audit {
    int storedNotWrittenBack = 0; // archive rows of attachments still to import
    int extraCopies = 0;          // archive rows beyond one per attachment
};

// Checks that every archive row holds the whole file it names, and that
// every attachment row with COD_IMP_ARQ is stored under its record and names
// a group of that record; an attachment row without it is still to import
// (the next run's source returns it), stored or not. The group named holds
// the file: a record met again in a later run continues its group.
Audit audit(RunFixture& f, const std::map<QString, QByteArray>& files) {
    const auto children = f.env.main().select(QStringLiteral(
        "SELECT COD_EMP_ANS||'|'||COD_SS_ANS||'|'||EXERC_SS_ANS, ARQUIVO_ANS, COD_IMP_ARQ FROM AG_ANEXOS_SS "
        "UNION ALL SELECT COD_EMP_ANM||'|'||COD_MBL_ANM, ARQUIVO_ANM, COD_IMP_ARQ FROM LI_ANEXOS"));
    const auto stored = f.env.archive().select(
        QStringLiteral("SELECT INDICE_DOC, CHAVE_KVR_DOC, NOME_ARQ_DOC, DOCUMENTO_DOC FROM FT_DOCUMENTOS"));
    QSet<QString> attachments;
    for (const auto& row : stored) {
        const QString name = row[2].toString();
        const auto it = files.find(name);
        EXPECT_TRUE(it != files.end() && it->second == sha256(row[3].toByteArray()))
            << "the archive row of " << qPrintable(name) << " does not hold its file";
        attachments.insert(row[1].toString() + QLatin1Char('/') + name);
    }
    Audit out;
    out.extraCopies = static_cast<int>(stored.size() - attachments.size());
    for (const auto& child : children) {
        const QString record = child[0].toString();
        const QString name = child[1].toString();
        int copies = 0;
        bool groupOfRecord = false;
        for (const auto& row : stored) {
            copies += row[1].toString() == record && row[2].toString() == name ? 1 : 0;
            groupOfRecord = groupOfRecord || (!child[2].isNull() && row[0].toInt64() == child[2].toInt64() &&
                                              row[1].toString() == record && row[2].toString() == name);
        }
        if (child[2].isNull()) {
            out.storedNotWrittenBack += copies;
        } else {
            EXPECT_GT(copies, 0) << qPrintable(name) << " is written back but not stored";
            EXPECT_TRUE(groupOfRecord)
                << qPrintable(name) << " names index " << child[2].toInt64() << ", which does not hold it";
        }
    }
    return out;
}

void killAndWait(testsupport::PrivateSandbox& server) {
    ASSERT_TRUE(server.kill());
    // The signal is sent; the run must not go on before the server is gone.
    for (int i = 0; i < 200 && server.running(); ++i) {
        QThread::msleep(50);
    }
    ASSERT_FALSE(server.running());
}

} // namespace

// A crash of the server while a source with several attachments is being
// imported. Two moments: between two rows (the event pump after a row), and
// inside a row, after the store committed the archive row and before the
// import wrote its index back (while the store's backup-folder notice is
// up). Only the second can leave an archive row without its write-back: the
// store commits the row in the archive before the write-back statement runs
// in the main database, and the two databases share no transaction. That
// row is not lost: the attachment row still has no COD_IMP_ARQ, so the next
// run imports it again, and the archive keeps one extra copy.
TEST(ImportFaults, AServerKilledMidRunLosesNothingAndTheNextRunCompletes) {
    testsupport::TempDir serverDir;
    testsupport::PrivateSandbox server(serverDir.file(QStringLiteral("sb")));
    ASSERT_TRUE(server.start()) << server.errorText().toStdString();

    struct Case {
        const char* name;
        bool insideTheRow;
        int orphans; // archive rows left without write-back
        int errorLines;
    };
    const Case cases[] = {
        // Rows 3 to 6 fail in the store.
        {"between rows", false, 0, 4},
        // Row 2's two write-backs fail, then rows 3 to 6 in the store.
        {"between the archive commit and the write-back", true, 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server.running() || server.start()) << server.errorText().toStdString();
        ProductEnvironment::Options options;
        options.port = server.port();
        RunFixture f(options);
        // Two service requests of three documents each, then a business
        // licence in the next source.
        int cod = 0;
        for (const int parent : {10, 11}) {
            f.serviceRequest(parent);
            for (int i = 1; i <= 3; ++i) {
                const QString name = QStringLiteral("ss%1-%2.pdf").arg(parent).arg(i);
                f.serviceAttachment(parent, ++cod, name);
                f.file(name, QStringLiteral("documento %1").arg(name).toUtf8());
            }
        }
        f.env.main().execute(QStringLiteral("INSERT INTO LI_MOBIL (COD_EMP_MBL, COD_MBL) VALUES (1, 5)"));
        f.env.main().execute(
            QStringLiteral("INSERT INTO LI_ANEXOS (COD_EMP_ANM, COD_MBL_ANM, COD_ANM, ARQUIVO_ANM) "
                           "VALUES (1, 5, 1, 'alvara.pdf')"));
        f.file(QStringLiteral("alvara.pdf"), "alvara");
        if (c.insideTheRow) {
            // No backup folder: the store shows its notice after each commit.
            f.env.main().execute(QStringLiteral("UPDATE GR_PARAMETROS SET V12_PGR = 'N', V06_PGR = NULL"));
        }
        const auto before = checksums(f.origem);
        // The test's own connections must not outlive the server.
        f.env.main() = platform::fb::Connection();
        f.env.archive() = platform::fb::Connection();

        bool killed = false;
        int notices = 0;
        if (c.insideTheRow) {
            f.env.dialogs.whileShowing([&](const DialogRequest& r) {
                if (!killed && r.text.startsWith(kBackupNotice) && ++notices == 2) {
                    killed = true;
                    killAndWait(server);
                }
            });
        } else {
            f.pump = [&] {
                if (!killed && f.log.vQtdTabelas == 0 && f.log.vQtdRegistro == 2) {
                    killed = true;
                    // The row's write-back may still be going to the server
                    // on its own thread; the row ends with it.
                    f.env.tdm.Conexao.passGate();
                    killAndWait(server);
                }
            };
        }
        f.env.dialogs.answerAnyWith(DialogButton::Ok);
        f.run.BtnConfirmaClick();
        ASSERT_TRUE(killed);

        // The run ends with its error handling, at the next source.
        const auto& dialogs = f.env.dialogs.shown();
        ASSERT_FALSE(dialogs.empty());
        EXPECT_EQ(dialogs.back().kind, DialogKind::StandardDialog);
        EXPECT_TRUE(dialogs.back().text.startsWith(QStringLiteral("Erro no Processo! \r Erro: ")))
            << dialogs.back().text.toStdString();
        const QStringList texts = f.view.texts();
        EXPECT_EQ(texts.mid(texts.size() - 2),
                  (QStringList{kRule, QStringLiteral("Importação Finalizada mais com erros!")}));
        EXPECT_EQ(f.view.startingWith("==> ERRO").size(), c.errorLines);
        EXPECT_EQ(f.linesOf(QStringLiteral("1|10|2024"), QStringLiteral("ss10-1.pdf")),
                  (QStringList{kStored, kParentStored}));
        EXPECT_TRUE(f.screen.importarHabilitado);
        platform::data::MemoryTable saved;
        saved.loadFromFile(f.env.contexto.vArquivoLog);
        EXPECT_EQ(saved.rowCount(), c.errorLines);

        ASSERT_TRUE(server.start()) << server.errorText().toStdString();
        EXPECT_EQ(checksums(f.origem), before);
        const Audit afterKill = audit(f, before);
        EXPECT_EQ(afterKill.storedNotWrittenBack, c.orphans);
        EXPECT_EQ(afterKill.extraCopies, 0);
        EXPECT_TRUE(
            f.env.main().select(QStringLiteral("SELECT COD_IMP_ARQ FROM LI_ANEXOS")).first()[0].isNull());

        // The next run takes up what was left and is clean.
        f.pump = nullptr;
        f.env.dialogs.whileShowing(nullptr);
        f.env.dialogs.clear();
        f.env.dialogs.answerAnyWith(DialogButton::None);
        f.env.main().execute(QStringLiteral("UPDATE GR_PARAMETROS SET V12_PGR = 'S'"));
        f.run.BtnConfirmaClick();
        EXPECT_TRUE(f.env.dialogs.shown().empty()) << f.env.dialogs.texts().join(u'\n').toStdString();
        EXPECT_TRUE(f.view.texts().contains(QStringLiteral("Importação Finalizada sem Erros!")))
            << f.view.texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(checksums(f.origem), before);
        EXPECT_EQ(
            f.count(f.env.main(),
                    QStringLiteral("SELECT (SELECT COUNT(*) FROM AG_ANEXOS_SS WHERE COD_IMP_ARQ IS NULL) + "
                                   "(SELECT COUNT(*) FROM LI_ANEXOS WHERE COD_IMP_ARQ IS NULL) "
                                   "FROM RDB$DATABASE")),
            0);
        // What was stored without its write-back was stored again: one copy
        // more in the archive, nothing missing.
        const Audit afterNext = audit(f, before);
        EXPECT_EQ(afterNext.storedNotWrittenBack, 0);
        EXPECT_EQ(afterNext.extraCopies, c.orphans);
        f.env.main() = platform::fb::Connection();
        f.env.archive() = platform::fb::Connection();
    }
}

// Attachments that cannot be read, found or stored, and a backup folder on a
// full disk, in one run whose source folder has a name outside WIN1252: each row
// gets its own lines, the rows after it are still stored, and nothing is
// half-written anywhere.
TEST(ImportFaults, BadInputsEachGetTheirLineAndTheRunGoesOn) {
    // Only the folder on this disk has the name; nothing of it goes to the
    // WIN1252 columns, which take the name and the old folder of the row.
    RunFixture f({}, QStringLiteral("anexos_中文/"));
    const QString backup = f.env.root() + QStringLiteral("backup/");
    ASSERT_TRUE(QDir().mkpath(backup));
    f.env.main().execute(QStringLiteral("UPDATE GR_PARAMETROS SET V12_PGR = 'N', V06_PGR = ?"), {backup});

    f.serviceRequest(10);
    // The backup copy of the first stored document lands on a full disk:
    // /dev/full takes the open and refuses the bytes, as a full disk does.
    const QByteArray cheio(200 * 1024, 'c');
    f.serviceAttachment(10, 1, QStringLiteral("cheio.pdf"));
    f.file(QStringLiteral("cheio.pdf"), cheio);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), backup + QStringLiteral("DOC-1-1.PDF")));
    // A file nobody may read.
    f.serviceAttachment(10, 2, QStringLiteral("bloqueado.pdf"));
    const QString bloqueado = f.file(QStringLiteral("bloqueado.pdf"), "segredo");
    // A name a WIN1252 database cannot hold: the product wrote what its code
    // page kept of it, while the disk has the real name.
    f.serviceAttachment(10, 3, QStringLiteral("foto_??.jpg"));
    f.file(QStringLiteral("foto_中文.jpg"), "imagem");
    f.serviceAttachment(10, 4, QStringLiteral("vazio.pdf"));
    f.file(QStringLiteral("vazio.pdf"), QByteArray());
    f.serviceAttachment(10, 5, QStringLiteral("seguinte.pdf"));
    f.file(QStringLiteral("seguinte.pdf"), "o seguinte");
    // A name with a control character, which XML cannot carry, goes into
    // the error log when its file is not found.
    const QString controle = QStringLiteral("controle\x01.pdf");
    f.serviceAttachment(10, 6, controle);
    // A record keyed by text with quotes and a semicolon.
    const QString instalacao = QStringLiteral("07'A;B\"1");
    f.env.main().execute(QStringLiteral("INSERT INTO AG_AGUA (COD_EMP_CAG, INSTALACAO_CAG) VALUES (1, ?)"),
                         {instalacao});
    f.env.main().execute(
        QStringLiteral("INSERT INTO AG_AGUA (COD_EMP_CAG, INSTALACAO_CAG) VALUES (1, '07')"));
    f.env.main().execute(
        QStringLiteral("INSERT INTO AG_ANEXOS_UC (COD_EMP_ANX, INSTALACAO_ANX, COD_ANX, ARQUIVO_ANX) "
                       "VALUES (1, ?, 1, 'agua.pdf')"),
        {instalacao});
    f.file(QStringLiteral("agua.pdf"), "conta de agua");

    const auto before = checksums(f.origem);
    ASSERT_TRUE(QFile::setPermissions(bloqueado, QFileDevice::Permissions()));
    f.env.dialogs.answerNext(DialogButton::Ok);
    {
        const testsupport::PermissionsBind bind;
        ASSERT_FALSE(QFile(bloqueado).open(QIODevice::ReadOnly)) << "file permissions do not bind here";
        f.run.BtnConfirmaClick();
    }
    ASSERT_TRUE(QFile::setPermissions(bloqueado, QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    const QString ss = QStringLiteral("1|10|2024");
    EXPECT_EQ(f.linesOf(ss, QStringLiteral("cheio.pdf")), (QStringList{kStored, kParentStored}));
    EXPECT_EQ(f.linesOf(ss, QStringLiteral("bloqueado.pdf")), QStringList{kStoreFailed});
    EXPECT_EQ(f.linesOf(ss, QStringLiteral("foto_??.jpg")), QStringList{kNotFound});
    EXPECT_EQ(f.linesOf(ss, QStringLiteral("vazio.pdf")), (QStringList{kStored, kParentStored}));
    EXPECT_EQ(f.linesOf(ss, QStringLiteral("seguinte.pdf")), (QStringList{kStored, kParentStored}));
    EXPECT_EQ(f.linesOf(ss, controle), QStringList{kNotFound});
    EXPECT_EQ(f.linesOf(QStringLiteral("1|") + instalacao, QStringLiteral("agua.pdf")),
              (QStringList{kStored, kParentStored}));
    EXPECT_TRUE(f.view.texts().contains(QStringLiteral("Importação Finalizada com Inconsistências!")));

    // The only dialog is the store's about the file it could not open; a
    // failed backup copy passes in silence, the attachment being safe in the
    // archive.
    ASSERT_EQ(f.env.dialogs.shown().size(), 1u) << f.env.dialogs.texts().join(u'\n').toStdString();
    const QString dialog = f.env.dialogs.shown()[0].text;
    EXPECT_TRUE(dialog.startsWith(QStringLiteral(
        "Erro ao gravar o documento no Banco de Anexos.\rErro: Não foi possível abrir o arquivo ")))
        << dialog.toStdString();
    EXPECT_TRUE(dialog.contains(QStringLiteral("bloqueado.pdf")));

    // The error log holds the three rows the corrections may resolve; a
    // character XML cannot carry is saved as U+FFFD.
    platform::data::MemoryTable saved;
    saved.loadFromFile(f.env.contexto.vArquivoLog);
    ASSERT_EQ(saved.rowCount(), 3);
    QStringList failed;
    for (int i = 0; i < saved.rowCount(); ++i) {
        failed.append(saved.value(i, QStringLiteral("REG_FIL_LOG")) + QLatin1Char(' ') +
                      saved.value(i, QStringLiteral("REG_LOG")));
    }
    failed.sort();
    const QString line = QStringLiteral("Registro nº: 1|10|2024 - Nome do Arquivo: ");
    EXPECT_EQ(failed,
              (QStringList{QStringLiteral("1|10|2024|2 ") + line + QStringLiteral("bloqueado.pdf"),
                           QStringLiteral("1|10|2024|3 ") + line + QStringLiteral("foto_??.jpg"),
                           QStringLiteral("1|10|2024|6 ") + line + QStringLiteral("controle\uFFFD.pdf")}));

    // Every stored attachment is whole in the archive under its record, and
    // its row names a group of that record; the two failures are still to
    // import. The unreadable file leaves the record without a current
    // document group, so the zero-byte file after it opens a second one,
    // and the store's look-up by record answers the first: the attachment
    // row may name either group of its record.
    const auto archived = f.env.archive().select(
        QStringLiteral("SELECT NOME_ARQ_DOC, INDICE_DOC, CHAVE_KVR_DOC, DOCUMENTO_DOC FROM FT_DOCUMENTOS"));
    std::map<QString, std::pair<QString, qint64>> groups; // name -> record, index
    std::multimap<QString, qint64> recordGroups;
    for (const auto& row : archived) {
        const QString name = row[0].toString();
        EXPECT_EQ(sha256(row[3].toByteArray()), before.at(name)) << qPrintable(name);
        EXPECT_TRUE(groups.emplace(name, std::pair{row[2].toString(), row[1].toInt64()}).second);
        recordGroups.emplace(row[2].toString(), row[1].toInt64());
    }
    EXPECT_EQ(groups.size(), 4u);
    auto namesGroupOf = [&](const QString& record, const platform::fb::Value& index) {
        const auto [first, last] = recordGroups.equal_range(record);
        return !index.isNull() &&
               std::any_of(first, last, [&](const auto& g) { return g.second == index.toInt64(); });
    };
    const auto children =
        f.env.main().select(QStringLiteral("SELECT ARQUIVO_ANS, COD_IMP_ARQ FROM AG_ANEXOS_SS UNION ALL "
                                           "SELECT ARQUIVO_ANX, COD_IMP_ARQ FROM AG_ANEXOS_UC"));
    for (const auto& child : children) {
        const QString name = child[0].toString();
        const auto stored = groups.find(name);
        if (name == QStringLiteral("bloqueado.pdf") || name == QStringLiteral("foto_??.jpg") ||
            name == controle) {
            EXPECT_TRUE(child[1].isNull()) << qPrintable(name);
            EXPECT_TRUE(stored == groups.end()) << qPrintable(name);
        } else {
            ASSERT_TRUE(stored != groups.end()) << qPrintable(name);
            EXPECT_TRUE(namesGroupOf(stored->second.first, child[1])) << qPrintable(name);
        }
    }
    // The record keyed by quotes and a semicolon got its own index, and the
    // record "07" nothing.
    EXPECT_EQ(groups.at(QStringLiteral("agua.pdf")).first, QStringLiteral("1|") + instalacao);
    const auto water =
        f.env.main().select(QStringLiteral("SELECT INSTALACAO_CAG, INDICE_DOC_CAG FROM AG_AGUA ORDER BY 1"));
    EXPECT_TRUE(water[0][1].isNull());
    EXPECT_EQ(water[1][1].toInt64(), groups.at(QStringLiteral("agua.pdf")).second);

    // Backups: the full disk still holds its place and took nothing; every
    // other copy is whole, the attachments after it included.
    EXPECT_EQ(QFileInfo(backup + QStringLiteral("DOC-1-1.PDF")).symLinkTarget(), QStringLiteral("/dev/full"));
    QSet<QByteArray> copied;
    for (const auto& [name, sum] : checksums(backup)) {
        if (name != QStringLiteral("DOC-1-1.PDF")) {
            EXPECT_TRUE(
                std::any_of(before.begin(), before.end(), [&](const auto& b) { return b.second == sum; }))
                << qPrintable(name) << " is not a whole copy";
            copied.insert(sum);
        }
    }
    EXPECT_FALSE(copied.contains(before.at(QStringLiteral("cheio.pdf"))));
    EXPECT_TRUE(copied.contains(before.at(QStringLiteral("seguinte.pdf"))));
    EXPECT_TRUE(copied.contains(before.at(QStringLiteral("agua.pdf"))));

    EXPECT_EQ(checksums(f.origem), before);
    EXPECT_TRUE(QDir(f.env.contexto.vDirTemp).entryList(QDir::Files).isEmpty());
}

// The archive's text columns are WIN1252: a name outside it is refused as a
// whole by the store, with its dialogs and the character named, and no row
// stays in the archive. (The import cannot hand it such a name: the product's
// rows are WIN1252 too; the store is shared with the other tools.)
TEST(ImportFaults, TheStoreRefusesANameOutsideWin1252Whole) {
    ProductEnvironment env;
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("foto_中文.jpg"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("imagem");
    f.close();
    env.main().execute(QStringLiteral("UPDATE GR_PARAMETROS SET V12_PGR = 'S'"));
    env.dialogs.answerAnyWith(DialogButton::Ok);

    TArquivos store(env.tdm, env.dmArq, env.contexto);
    TArquivos::DadosAnexo d;
    d.INDICE = 0;
    d.CHAVE_KVR = QStringLiteral("1|10|2024");
    d.FORM = QStringLiteral("FCadSS");
    d.NOME_ARQ = QStringLiteral("foto_中文.jpg");
    d.EXTENSAO = QStringLiteral("JPG");
    d.PATH_SAVE = path;
    const int refused = store.InsereFT_IMAGENS(d);
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(!store.vIndice_IMG.isValid() || store.vIndice_IMG.isNull());
    const QStringList texts = env.dialogs.texts();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.join(u'\n').contains(QStringLiteral("U+4E2D"))) << texts.join(u'\n').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Erro ao gravar o Registro no Banco de Arquivos!")));
    EXPECT_EQ(env.archive().select(QStringLiteral("SELECT COUNT(*) FROM FT_IMAGENS")).first()[0].toInt(), 0);
}

// A 1 GiB document (a sparse file: it takes no room on this disk) is stored
// whole, and the next attachment follows. Compression is off, as the
// company's switch is unset, and no backup copy is made, so the file is read
// exactly once.
TEST(ImportFaults, AOneGibibyteDocumentIsStoredWhole) {
    RunFixture f;
    constexpr qint64 kSize = qint64{1} << 30;
    const QByteArray head("%PDF-1.4 inicio");
    const QByteArray tail("fim do documento");
    f.serviceRequest(10);
    f.serviceAttachment(10, 1, QStringLiteral("grande.pdf"));
    f.serviceAttachment(10, 2, QStringLiteral("depois.pdf"));
    f.file(QStringLiteral("depois.pdf"), "o seguinte");
    {
        QFile big(f.origem + QStringLiteral("grande.pdf"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        big.write(head);
        ASSERT_TRUE(big.resize(kSize));
        ASSERT_TRUE(big.seek(kSize - tail.size()));
        big.write(tail);
    }
    // What it costs in memory is measured by the import benchmark.
    f.run.BtnConfirmaClick();

    EXPECT_TRUE(f.env.dialogs.shown().empty());
    EXPECT_EQ(f.linesOf(QStringLiteral("1|10|2024"), QStringLiteral("grande.pdf")),
              (QStringList{kStored, kParentStored}));
    EXPECT_EQ(f.linesOf(QStringLiteral("1|10|2024"), QStringLiteral("depois.pdf")),
              (QStringList{kStored, kParentStored}));
    const auto stored = f.env.archive().select(
        QStringLiteral("SELECT OCTET_LENGTH(DOCUMENTO_DOC), SUBSTRING(DOCUMENTO_DOC FROM 1 FOR %1), "
                       "SUBSTRING(DOCUMENTO_DOC FROM %2 FOR %3) FROM FT_DOCUMENTOS WHERE NOME_ARQ_DOC = "
                       "'grande.pdf'")
            .arg(head.size())
            .arg(kSize - tail.size() + 1)
            .arg(tail.size()));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0][0].toInt64(), kSize);
    EXPECT_EQ(stored[0][1].toByteArray(), head);
    EXPECT_EQ(stored[0][2].toByteArray(), tail);
    EXPECT_EQ(
        f.count(f.env.main(), QStringLiteral("SELECT COUNT(*) FROM AG_ANEXOS_SS WHERE COD_IMP_ARQ > 0")), 2);
    // The source is untouched: its size, its ends, and its holes (nothing
    // was ever written into it).
    const QString grande = f.origem + QStringLiteral("grande.pdf");
    EXPECT_EQ(QFileInfo(grande).size(), kSize);
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(grande).constData(), &st), 0);
    EXPECT_LT(static_cast<qint64>(st.st_blocks) * 512, qint64{1} << 20);
}
