// The connection a long run writes through is lost in the middle of the run,
// both ways it happens in the field: an administrator ends the attachment
// from the server's side (a row deleted from MON$ATTACHMENTS), and the
// server dies. Whatever the run, the program goes on (a throw out of a
// cleanup path would end it), the run says what went wrong in its own way,
// nothing is left half-written, and a run after the server is back
// completes.

#include "workstation/import/ImportFixture.h"

#include "archive/CompressionTestSupport.h"
#include "support/TempDir.h"
#include "support/TestServer.h"
#include "workstation/TextoErro.h"
#include "workstation/errorlog/Corrections.h"
#include "workstation/import/ResultLog.h"
#include "workstation/tools/AjustaIndices.h"
#include "workstation/tools/Base64Anexos.h"
#include "workstation/tools/Base64EmLinhas.h"
#include "workstation/tools/CompactaAnexos.h"

#include "platform/datasets/MemoryTable.h"
#include "platform/firebird/Connection.h"

#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

using importtest::RunFixture;
using platform::DialogButton;
using platform::fb::Value;

namespace {

constexpr int kRows = 3;
constexpr qsizetype kMiB = 1024 * 1024;
const QString kSuccess = QStringLiteral("Importação Finalizada sem Erros!");

enum class Fault { AttachmentEnded, ServerKilled };
enum class Database { Main, Archive };

// A JPEG above 1 MiB, padded after its end marker.
QByteArray largeJpeg(int seed) {
    QByteArray bytes = archivetest::encoded(archivetest::testPicture(640 + seed, 480), "jpeg", 95);
    bytes.append(QByteArray(kMiB + 1 - bytes.size(), '\0'));
    return bytes;
}

QByteArray document(int i) {
    return QStringLiteral("documento número %1 ").arg(i).toUtf8().repeated(40);
}

// One run on the product's databases of the private server, with what each
// operation needs besides them.
struct Scene {
    explicit Scene(int port) : f(options(port)) {
        f.env.dialogs.answerAnyWith(DialogButton::Ok);
        QDir().mkpath(base64.folder() + QStringLiteral("ret"));
    }
    static fixtures::ProductEnvironment::Options options(int port) {
        fixtures::ProductEnvironment::Options o;
        o.port = port;
        return o;
    }

    // The operation's error, when one escaped it: the window shows it in
    // its error box.
    template <typename Run>
    void guarded(Run&& run) {
        try {
            run();
        } catch (...) {
            escaped = TextoErro(std::current_exception());
        }
    }

    RunFixture f;
    platform::data::MemoryTable log; // the corrections' error log
    testsupport::TempDir base64;     // the Base64 runs' folder
    testsupport::TempDir work;       // the recompression's work files
    std::optional<QString> escaped;
};

// What the table runs: the data of the operation, the run with a hook asked
// at every boundary, and what must hold after a run that lost its
// connection and after the run that follows.
struct Operation {
    const char* name;
    Database writesThrough;
    std::function<void(Scene&)> prepare;
    std::function<void(Scene&, Interrupcao)> run;
    // After the run that lost its connection, with the server back.
    std::function<void(Scene&, Fault)> afterLoss;
    // After the next run.
    std::function<void(Scene&)> afterNextRun;
    // The boundary at which the connection is lost: the second, one row
    // being done.
    int lossAt = 2;
};

// The service requests 10.. with one attachment each, and their files.
void requestsWithFiles(Scene& s) {
    for (int i = 1; i <= kRows; ++i) {
        s.f.serviceRequest(10 + i, QStringLiteral("ss%1.pdf").arg(i));
        s.f.file(QStringLiteral("ss%1.pdf").arg(i), document(i));
    }
}

int count(Scene& s, platform::fb::Connection& db, const QString& sql) {
    return s.f.count(db, sql);
}

QString lastDialog(const Scene& s) {
    const QStringList texts = s.f.env.dialogs.texts();
    return texts.isEmpty() ? QString() : texts.last();
}

// Every attachment the main database says is imported is stored whole, and
// none is stored more than twice (once more only for the one in flight).
void importConsistent(Scene& s) {
    const auto children = s.f.env.main().select(
        QStringLiteral("SELECT ARQUIVO_ANS, COD_IMP_ARQ FROM AG_ANEXOS_SS ORDER BY COD_ANS"));
    int extra = 0;
    for (const auto& child : children) {
        const QString name = child[0].toString();
        const auto stored = s.f.env.archive().select(
            QStringLiteral("SELECT INDICE_DOC, DOCUMENTO_DOC FROM FT_DOCUMENTOS WHERE NOME_ARQ_DOC = ?"),
            {name});
        QFile file(s.f.origem + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        for (const auto& row : stored) {
            EXPECT_EQ(row[1].toByteArray(), content) << qPrintable(name) << " is stored incomplete";
        }
        if (!child[1].isNull()) {
            EXPECT_GE(stored.size(), 1) << qPrintable(name) << " is written back but not stored";
        }
        extra += std::max<int>(0, static_cast<int>(stored.size()) - 1);
    }
    EXPECT_LE(extra, 1);
}

Operation importRun() {
    Operation op{
        "import",
        Database::Archive,
        requestsWithFiles,
        [](Scene& s, Interrupcao hook) {
            s.f.run.defineInterrupcao(std::move(hook));
            s.f.run.BtnConfirmaClick();
            s.f.run.defineInterrupcao(nullptr);
        },
        [](Scene& s, Fault fault) {
            if (fault == Fault::AttachmentEnded) {
                // Between two attachments no transaction is open: the
                // next statement finds the attachment gone and connects
                // again, and the run goes on.
                EXPECT_TRUE(s.f.view.texts().contains(kSuccess))
                    << s.f.env.dialogs.texts().join(u'\n').toStdString();
            } else {
                // The run's own error dialog and closing line.
                ASSERT_FALSE(s.f.env.dialogs.shown().empty());
                EXPECT_TRUE(s.f.env.dialogs.shown().back().text.startsWith(
                    QStringLiteral("Erro no Processo! \r Erro: ")))
                    << s.f.env.dialogs.texts().join(u'\n').toStdString();
                EXPECT_EQ(s.f.view.texts().last(), QStringLiteral("Importação Finalizada mais com erros!"));
            }
            EXPECT_TRUE(s.f.screen.importarHabilitado);
            importConsistent(s);
        },
        [](Scene& s) {
            EXPECT_TRUE(s.f.view.texts().contains(kSuccess)) << s.f.view.texts().join(u'\n').toStdString();
            EXPECT_EQ(count(s, s.f.env.main(),
                            QStringLiteral("SELECT COUNT(*) FROM AG_ANEXOS_SS WHERE COD_IMP_ARQ IS NULL")),
                      0);
            importConsistent(s);
        }};
    // The import's first boundary is its first source.
    op.lossAt = 3;
    return op;
}

// The corrections: a log of failed attachments of service requests and of
// business licences, all marked, in two batches when grouped.
void markedLog(Scene& s) {
    ResultLog::defineCdsLog(s.log);
    s.log.createDataSet();
    s.log.setIndexName(QStringLiteral("CdsLogIndex2"));
    for (int i = 1; i <= kRows; ++i) {
        s.f.serviceRequest(10 + i, QStringLiteral("falta%1.pdf").arg(i));
        s.log.append(
            {{QStringLiteral("TIPO_LOG"), QStringLiteral("CORRIGIR")},
             {QStringLiteral("FORM_LOG"), QStringLiteral("Solicitação de Serviços")},
             {QStringLiteral("REG_LOG"), QStringLiteral("Registro nº: %1").arg(i)},
             {QStringLiteral("TAB_FIL_LOG"), QStringLiteral("AG_ANEXOS_SS")},
             {QStringLiteral("CHV_FIL_LOG"), QStringLiteral("COD_EMP_ANS||'|'||COD_ANS")},
             {QStringLiteral("REG_FIL_LOG"), QStringLiteral("1|%1").arg(i)},
             {QStringLiteral("TAB_PAI_LOG"),
              i < kRows ? QStringLiteral("AG_CADSS") : QStringLiteral("LI_MOBIL")},
             {QStringLiteral("CHV_PAI_LOG"), i < kRows ? QStringLiteral("COD_EMP_CSS||'|'||COD_CSS")
                                                       : QStringLiteral("COD_EMP_MBL||'|'||COD_MBL")},
             {QStringLiteral("REG_PAI_LOG"), QStringLiteral("1|%1").arg(10 + i)}});
    }
    // The last row's record is a business licence: a batch of its own.
    s.f.env.main().execute(QStringLiteral("INSERT INTO LI_MOBIL (COD_EMP_MBL, COD_MBL) VALUES (1, ?)"),
                           {10 + kRows});
}

// A row marked resolved has its attachment marked in the database, and the
// other way round.
void statusesMatchTheDatabase(Scene& s) {
    for (int row = 0; row < s.log.rowCount(); ++row) {
        const QString status = s.log.value(row, QStringLiteral("TIPO_LOG"));
        EXPECT_TRUE(status == QStringLiteral("OK") || status == QStringLiteral("XX") ||
                    status == QStringLiteral("CORRIGIR"))
            << qPrintable(status);
        const int marked =
            count(s, s.f.env.main(),
                  QStringLiteral(
                      "SELECT COUNT(*) FROM AG_ANEXOS_SS WHERE COD_IMP_ARQ = 999999 AND COD_EMP_ANS||'|'||"
                      "COD_ANS = '%1'")
                      .arg(s.log.value(row, QStringLiteral("REG_FIL_LOG"))));
        EXPECT_EQ(marked == 1, status == QStringLiteral("OK")) << row << " " << qPrintable(status);
    }
}

Operation corrections(bool grouped) {
    return {grouped ? "corrections, grouped" : "corrections, row by row",
            Database::Main,
            markedLog,
            [grouped](Scene& s, Interrupcao hook) {
                Corrections c(s.f.env.tdm, s.f.env.dialogs, s.log, s.f.env.contexto.vArquivoLog, [](bool) {});
                c.defineInterrupcao(std::move(hook));
                s.f.env.dialogs.answerNext(DialogButton::Yes);
                s.guarded([&] { c.btnCorrigeClick(grouped); });
            },
            [](Scene& s, Fault fault) {
                EXPECT_FALSE(s.escaped) << qPrintable(*s.escaped);
                statusesMatchTheDatabase(s);
                // A statement that stands alone connects again after an
                // ended attachment; with the server gone the rows after the
                // loss show as failed.
                int failed = 0;
                for (int row = 0; row < s.log.rowCount(); ++row) {
                    failed += s.log.value(row, QStringLiteral("TIPO_LOG")) == QStringLiteral("XX") ? 1 : 0;
                }
                EXPECT_EQ(failed > 0, fault == Fault::ServerKilled);
                // The rows that did not get through are marked failed again
                // for the next run.
                for (int row = 0; row < s.log.rowCount(); ++row) {
                    if (s.log.value(row, QStringLiteral("TIPO_LOG")) != QStringLiteral("OK")) {
                        s.log.setValue(row, QStringLiteral("TIPO_LOG"), QStringLiteral("CORRIGIR"));
                    }
                }
            },
            [](Scene& s) {
                statusesMatchTheDatabase(s);
                EXPECT_EQ(
                    count(s, s.f.env.main(),
                          QStringLiteral("SELECT COUNT(*) FROM AG_ANEXOS_SS WHERE COD_IMP_ARQ = 999999")),
                    kRows);
            }};
}

// The index adjustment: each process registers image index 10+i, its
// images lie under 20+i.
Operation indexAdjustment() {
    return {"index adjustment",
            Database::Archive,
            [](Scene& s) {
                for (int i = 1; i <= kRows; ++i) {
                    s.f.env.main().execute(
                        QStringLiteral("INSERT INTO FI_DVAT_PROCESSO (COD_EMP_FDT, COD_PRO_FDT, ANO_PRO_FDT, "
                                       "INDICE_IMG_FDT) VALUES (1, ?, 2020, ?)"),
                        {i, 10 + i});
                    for (int seq = 1; seq <= 2; ++seq) {
                        s.f.env.archive().execute(
                            QStringLiteral(
                                "INSERT INTO FT_IMAGENS (INDICE_IMG, SEQ_IMG, CHAVE_KVR_IMG, FORM_IMG, "
                                "NOME_ARQ_IMG) VALUES (?, ?, ?, 'FCadAJProcessos', ?)"),
                            {20 + i, seq, QStringLiteral("1|%1|2020").arg(i),
                             QStringLiteral("p%1-%2").arg(i).arg(seq)});
                    }
                }
            },
            [](Scene& s, Interrupcao hook) {
                AjustaIndices a(s.f.env.tdm, s.f.env.dmArq, s.f.env.contexto);
                a.defineInterrupcao(std::move(hook));
                s.guarded([&] { a.executa({true, false, false}); });
            },
            [](Scene& s, Fault fault) {
                if (fault == Fault::ServerKilled) {
                    EXPECT_TRUE(s.escaped);
                }
                // Each image is under its old index or, whole, under the new.
                const auto rows = s.f.env.archive().select(
                    QStringLiteral("SELECT INDICE_IMG, CHAVE_KVR_IMG FROM FT_IMAGENS"));
                EXPECT_EQ(rows.size(), 2 * kRows);
                for (const auto& row : rows) {
                    const int process = row[1].toString().section(QLatin1Char('|'), 1, 1).toInt();
                    EXPECT_TRUE(row[0].toInt() == 10 + process || row[0].toInt() == 20 + process);
                }
            },
            [](Scene& s) {
                EXPECT_TRUE(lastDialog(s).endsWith(QStringLiteral(" Registros Ajustado! ")));
                EXPECT_EQ(count(s, s.f.env.archive(),
                                QStringLiteral("SELECT COUNT(*) FROM FT_IMAGENS WHERE INDICE_IMG < 20")),
                          2 * kRows);
            }};
}

// The recompression: three images above 1 MiB.
Operation recompression() {
    return {"recompression",
            Database::Archive,
            [](Scene& s) {
                s.f.env.main().execute(QStringLiteral("UPDATE GR_CAD_EMPRESA SET COMPACTA_IMG_EMP = 'S'"));
                for (int i = 1; i <= kRows; ++i) {
                    s.f.env.archive().execute(
                        QStringLiteral(
                            "INSERT INTO FT_IMAGENS (INDICE_IMG, SEQ_IMG, CHAVE_KVR_IMG, EXTENSAO_IMG, "
                            "IMAGEM_IMG) VALUES (?, 1, '1|1', 'JPG', ?)"),
                        {i, largeJpeg(i)});
                }
            },
            [](Scene& s, Interrupcao hook) {
                CompactaAnexos c(
                    s.f.env.tdm, s.f.env.dmArq, s.f.env.contexto, s.f.env.dialogs, nullptr, s.work.folder(),
                    [](int, int) {}, [](bool) {});
                c.defineInterrupcao(std::move(hook));
                s.guarded([&] { c.executa(); });
            },
            [](Scene& s, Fault) {
                EXPECT_TRUE(s.escaped);
                EXPECT_FALSE(s.f.env.dialogs.texts().contains(QStringLiteral("Feito!")));
                // All or nothing: nothing.
                for (int i = 1; i <= kRows; ++i) {
                    const auto row =
                        s.f.env.archive()
                            .select(QStringLiteral("SELECT IMAGEM_IMG, COMPACTA_IMG FROM FT_IMAGENS "
                                                   "WHERE INDICE_IMG = ?"),
                                    {i})
                            .first();
                    EXPECT_EQ(row[0].toByteArray(), largeJpeg(i)) << i;
                    EXPECT_TRUE(row[1].isNull()) << i;
                }
            },
            [](Scene& s) {
                EXPECT_EQ(s.f.env.dialogs.texts(), QStringList{QStringLiteral("Feito!")});
                EXPECT_EQ(count(s, s.f.env.archive(),
                                QStringLiteral("SELECT COUNT(*) FROM FT_IMAGENS WHERE COMPACTA_IMG = 'S'")),
                          kRows);
            }};
}

void storeDocuments(Scene& s, bool encoded) {
    for (int i = 1; i <= kRows; ++i) {
        s.f.env.archive().execute(
            QStringLiteral("INSERT INTO FT_DOCUMENTOS (INDICE_DOC, SEQ_DOC, CHAVE_KVR_DOC, EXTENSAO_DOC, "
                           "DOCUMENTO_DOC, OBSERV_DOC, COD_CNTPET_DOC) VALUES (?, 1, '1|1', 'txt', ?, ?, ?)"),
            {i, encoded ? testsupport::base64EmLinhas(document(i)) : document(i),
             encoded ? Value(QString::fromLatin1(testsupport::base64EmLinhas("obs"))) : Value(),
             encoded ? Value(QStringLiteral("S")) : Value()});
    }
}

// Each document is either encoded whole and marked, or as it was.
void documentsWholeOrUntouched(Scene& s) {
    const auto rows = s.f.env.archive().select(
        QStringLiteral("SELECT INDICE_DOC, DOCUMENTO_DOC, COD_CNTPET_DOC FROM FT_DOCUMENTOS ORDER BY 1"));
    ASSERT_EQ(rows.size(), kRows);
    for (const auto& row : rows) {
        const int i = row[0].toInt();
        if (row[2].isNull()) {
            EXPECT_EQ(row[1].toByteArray(), document(i)) << i;
        } else {
            EXPECT_EQ(row[1].toByteArray(), testsupport::base64EmLinhas(document(i))) << i;
        }
    }
}

Operation base64Encode() {
    return {
        "Base64 encode",
        Database::Archive,
        [](Scene& s) { storeDocuments(s, false); },
        [](Scene& s, Interrupcao hook) {
            Base64Anexos b(s.f.env.tdm, s.f.env.dmArq, s.f.env.contexto, s.f.env.dialogs, s.base64.folder());
            b.defineInterrupcao(std::move(hook));
            s.guarded([&] { b.codifica(); });
        },
        [](Scene& s, Fault) {
            EXPECT_TRUE(s.escaped);
            EXPECT_FALSE(s.f.env.dialogs.texts().contains(QStringLiteral("Codificado!!!!!!")));
            documentsWholeOrUntouched(s);
        },
        [](Scene& s) {
            EXPECT_EQ(lastDialog(s), QStringLiteral("Codificado!!!!!!"));
            documentsWholeOrUntouched(s);
            EXPECT_EQ(count(s, s.f.env.archive(),
                            QStringLiteral("SELECT COUNT(*) FROM FT_DOCUMENTOS WHERE COD_CNTPET_DOC = 'S'")),
                      kRows);
        }};
}

Operation base64Decode() {
    return {"Base64 decode",
            Database::Archive,
            [](Scene& s) { storeDocuments(s, true); },
            [](Scene& s, Interrupcao hook) {
                Base64Anexos b(s.f.env.tdm, s.f.env.dmArq, s.f.env.contexto, s.f.env.dialogs,
                               s.base64.folder());
                b.defineInterrupcao(std::move(hook));
                s.guarded([&] { b.decodifica(); });
            },
            [](Scene& s, Fault) {
                EXPECT_TRUE(s.escaped);
                EXPECT_FALSE(s.f.env.dialogs.texts().contains(QStringLiteral("DECodificado!!!!!!")));
            },
            [](Scene& s) {
                EXPECT_EQ(lastDialog(s), QStringLiteral("DECodificado!!!!!!"));
                for (int i = 1; i <= kRows; ++i) {
                    QFile decoded(s.base64.folder() + QStringLiteral("ret/%1-1-NOVO.txt").arg(i));
                    ASSERT_TRUE(decoded.open(QIODevice::ReadOnly)) << i;
                    EXPECT_EQ(decoded.readAll(), document(i)) << i;
                }
            }};
}

class LostConnection : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        serverDir = std::make_unique<testsupport::TempDir>();
        server = std::make_unique<testsupport::PrivateSandbox>(serverDir->file(QStringLiteral("sb")));
        ASSERT_TRUE(server->start()) << server->errorText().toStdString();
    }
    static void TearDownTestSuite() {
        server.reset();
        serverDir.reset();
    }

    // Ends every attachment to the database but the one that asks, through
    // an administrator's connection.
    static void endAttachments(Scene& s, Database database) {
        const QString where =
            database == Database::Main ? s.f.env.mainDatabaseString() : s.f.env.archiveDatabaseString();
        auto admin =
            platform::fb::Connection::attach(where, testsupport::kSysdbaUser, testsupport::kSysdbaPassword);
        ASSERT_GT(s.f.count(admin, QStringLiteral(
                                       "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE "
                                       "MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0")),
                  0);
        admin.execute(
            QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                           "AND MON$SYSTEM_FLAG = 0"));
        // The server ends them after the statement returns. A request that
        // meets one half-ended can leave the server never answering it (seen
        // with Firebird 3.0.11), which is the server's fault and not the
        // program's; the run goes on once they are gone.
        const QString others =
            QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                           "CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0");
        int left = 1;
        for (int i = 0; i < 200 && left > 0; ++i) {
            left = s.f.count(admin, others);
            if (left > 0) {
                QThread::msleep(50);
            }
        }
        ASSERT_EQ(left, 0);
    }

    static void kill() {
        ASSERT_TRUE(server->kill());
        for (int i = 0; i < 200 && server->running(); ++i) {
            QThread::msleep(50);
        }
        ASSERT_FALSE(server->running());
    }

    static std::unique_ptr<testsupport::TempDir> serverDir;
    static std::unique_ptr<testsupport::PrivateSandbox> server;
};

std::unique_ptr<testsupport::TempDir> LostConnection::serverDir;
std::unique_ptr<testsupport::PrivateSandbox> LostConnection::server;

} // namespace

TEST_F(LostConnection, NoRunEndsTheProgramOrLeavesAnythingHalfWrittenAndTheNextRunCompletes) {
    const Operation operations[] = {importRun(),     corrections(false), corrections(true), indexAdjustment(),
                                    recompression(), base64Encode(),     base64Decode()};
    for (const Fault fault : {Fault::AttachmentEnded, Fault::ServerKilled}) {
        for (const Operation& op : operations) {
            SCOPED_TRACE(std::string(op.name) +
                         (fault == Fault::AttachmentEnded ? ", attachment ended" : ", server killed"));
            ASSERT_TRUE(server->running() || server->start()) << server->errorText().toStdString();
            Scene s(server->port());
            op.prepare(s);

            int boundaries = 0;
            bool lost = false;
            op.run(s, [&] {
                if (++boundaries == op.lossAt) {
                    lost = true;
                    // The test's own connections go first, so they do not
                    // outlive a killed server.
                    s.f.env.main() = platform::fb::Connection();
                    s.f.env.archive() = platform::fb::Connection();
                    if (fault == Fault::ServerKilled) {
                        kill();
                    } else {
                        endAttachments(s, op.writesThrough);
                    }
                }
                return false;
            });
            ASSERT_TRUE(lost) << boundaries << " " << qPrintable(s.escaped.value_or(QString())) << " "
                              << qPrintable(s.f.env.dialogs.texts().join(u'|'));
            ASSERT_TRUE(server->running() || server->start()) << server->errorText().toStdString();
            op.afterLoss(s, fault);

            s.escaped.reset();
            s.f.env.dialogs.clear();
            s.f.env.dialogs.answerAnyWith(DialogButton::Ok);
            op.run(s, nullptr);
            EXPECT_FALSE(s.escaped) << qPrintable(*s.escaped);
            op.afterNextRun(s);
            s.f.env.main() = platform::fb::Connection();
            s.f.env.archive() = platform::fb::Connection();
        }
    }
}

// The moment that used to end the program: the archive attachment was ended
// and the next thing the recompression does with it is its exit guard's
// rollback (here a stop asked at that boundary, as closing the window
// asks). The run ends as stopped, without "Feito!", the archive is as it
// was, and the next run recompresses everything.
TEST_F(LostConnection, TheRecompressionStoppedRightAfterItsAttachmentWasEndedRollsBackQuietly) {
    ASSERT_TRUE(server->running() || server->start()) << server->errorText().toStdString();
    const Operation op = recompression();
    Scene s(server->port());
    op.prepare(s);
    // At the first row: no recompression is on its way, so the rollback
    // follows the end of the attachment at once.
    op.run(s, [&] {
        s.f.env.archive() = platform::fb::Connection();
        endAttachments(s, Database::Archive);
        return true;
    });
    EXPECT_TRUE(s.escaped);
    op.afterLoss(s, Fault::AttachmentEnded);

    s.escaped.reset();
    s.f.env.dialogs.clear();
    op.run(s, nullptr);
    EXPECT_FALSE(s.escaped) << qPrintable(*s.escaped);
    op.afterNextRun(s);
}

// Pictures held in the product's rows are read from its attachment only as
// their row comes, while the write-back of the picture before may still be
// on its way on a thread of its own; a write-back that meets a lost
// attachment reconnects, which releases the attachment the rows are read
// through. So no picture is read while a write-back is in flight. Every
// write-back here is held until the window's thread waits for it, and the
// attachment is ended by the server as the second picture's write-back is
// let go: the run ends with its error, and the next run stores the rest.
TEST_F(LostConnection, NoPictureIsReadWhileTheWriteBackOfTheOneBeforeIsInFlight) {
    ASSERT_TRUE(server->running() || server->start()) << server->errorText().toStdString();
    Scene s(server->port());
    // Two rural properties with three pictures each.
    std::map<QString, QByteArray> pictures;
    for (const int property : {5, 6}) {
        s.f.env.main().execute(
            QStringLiteral("INSERT INTO RR_CAD_RURAL (COD_EMP_RRR, COD_RRR) VALUES (1, ?)"), {property});
        for (int i = 1; i <= 3; ++i) {
            const QString name = QStringLiteral("foto%1-%2.jpg").arg(property).arg(i);
            pictures[name] = name.toUtf8().repeated(1000);
            s.f.env.main().execute(
                QStringLiteral("INSERT INTO RR_CAD_FOTOS (COD_EMP_FOT, COD_RRR_FOT, COD_FOT, ARQUIVO_FOT, "
                               "IMAGEM_FOT) VALUES (1, ?, ?, ?, ?)"),
                {property, i, name, pictures[name]});
        }
    }
    // A picture read is at once written to this copy, which stays until the
    // end of its row.
    const QString copy = s.f.env.contexto.vDirTemp + QStringLiteral("ARQ_TEMP.JPG");
    int letGo = 0;
    QList<int> readEarly; // the write-backs let go after the next picture was read
    s.f.run.importacao().retemRetornos([&] {
        ++letGo;
        if (QFile::exists(copy)) {
            readEarly.append(letGo);
        }
        if (letGo == 2) {
            s.f.env.main() = platform::fb::Connection();
            endAttachments(s, Database::Main);
        }
    });
    s.f.run.BtnConfirmaClick();
    s.f.run.importacao().retemRetornos(nullptr);
    EXPECT_GE(letGo, 2);
    EXPECT_TRUE(readEarly.isEmpty()) << readEarly.size() << " write-backs were let go late";
    ASSERT_FALSE(s.f.env.dialogs.shown().empty());
    EXPECT_TRUE(s.f.env.dialogs.shown().back().text.startsWith(QStringLiteral("Erro no Processo! \r Erro: ")))
        << s.f.env.dialogs.texts().join(u'\n').toStdString();
    EXPECT_EQ(s.f.view.texts().last(), QStringLiteral("Importação Finalizada mais com erros!"));
    EXPECT_TRUE(s.f.screen.importarHabilitado);

    s.f.env.dialogs.clear();
    s.f.run.BtnConfirmaClick();
    EXPECT_TRUE(s.f.env.dialogs.shown().empty()) << s.f.env.dialogs.texts().join(u'\n').toStdString();
    EXPECT_TRUE(s.f.view.texts().contains(kSuccess)) << s.f.view.texts().join(u'\n').toStdString();
    // Every picture is stored whole and written back to the group that holds
    // it, and its property names that group; only the picture in flight may
    // have been stored twice.
    const auto children = s.f.env.main().select(
        QStringLiteral("SELECT F.ARQUIVO_FOT, F.COD_IMP_ARQ, R.INDICE_IMG_RRR FROM RR_CAD_FOTOS F JOIN "
                       "RR_CAD_RURAL R ON R.COD_EMP_RRR = F.COD_EMP_FOT AND R.COD_RRR = F.COD_RRR_FOT"));
    ASSERT_EQ(children.size(), 6);
    int extra = 0;
    for (const auto& child : children) {
        const QString name = child[0].toString();
        const auto stored = s.f.env.archive().select(
            QStringLiteral("SELECT INDICE_IMG, IMAGEM_IMG FROM FT_IMAGENS WHERE NOME_ARQ_IMG = ?"), {name});
        ASSERT_GE(stored.size(), 1) << qPrintable(name);
        extra += static_cast<int>(stored.size()) - 1;
        bool inItsGroup = false;
        for (const auto& row : stored) {
            EXPECT_EQ(row[1].toByteArray(), pictures.at(name)) << qPrintable(name);
            inItsGroup = inItsGroup || row[0].toInt64() == child[1].toInt64();
        }
        EXPECT_TRUE(inItsGroup) << qPrintable(name) << " is written back to index " << child[1].toInt64();
        EXPECT_EQ(child[2].toInt64(), child[1].toInt64()) << qPrintable(name);
    }
    EXPECT_LE(extra, 1);
}
