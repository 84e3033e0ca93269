// Damaged files of an installation: the error log the corrections and the
// report load, and the product's configuration file the window reads at
// start-up. Each gives a clear error and no crash.

#include "JanelaDeTeste.h"
#include "fixtures/ProductEnvironment.h"

#include "database/OperatorContext.h"
#include "database/funcoes.h"
#include "platform/ProgramFolder.h"
#include "platform/datasets/MemoryTable.h"
#include "platform/firebird/FbError.h"
#include "workstation/AbreConsulta.h"
#include "workstation/ValoresPrin.h"
#include "workstation/import/ResultLog.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include <gtest/gtest.h>

using testsupport::controle;

#include <functional>

using fixtures::ProductEnvironment;
using platform::data::MemoryTable;

namespace {

const QString kErrorLog = QStringLiteral("LOG_ERROS_IMP_ARQ.XML");

// The error log as a run leaves it: the twelve fields, and rows.
MemoryTable errorLog(int rows) {
    MemoryTable t;
    ResultLog::defineCdsLog(t);
    t.createDataSet();
    t.setIndexName(QStringLiteral("CdsLogIndex1"));
    for (int i = 0; i < rows; ++i) {
        t.append({{QStringLiteral("TIPO_LOG"), QStringLiteral("ERRO")},
                  {QStringLiteral("FORM_LOG"), QStringLiteral("Cadastro de Óbitos")},
                  {QStringLiteral("REG_FIL_LOG"), QStringLiteral("1|%1|2024|1").arg(i)}});
    }
    return t;
}

QByteArray saved(const MemoryTable& t) {
    testsupport::TempDir dir;
    const QString path = dir.file(kErrorLog);
    t.saveToFile(path);
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray garbage(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = 2463534242U;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x & 0xFFU);
    }
    return bytes;
}

const QByteArray kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const QByteArray kField = "<FIELD attrname=\"TIPO_LOG\" fieldtype=\"string\" WIDTH=\"20\"/>";

} // namespace

TEST(DamagedErrorLog, LoadingGivesAClearErrorAndKeepsWhatTheLogHeld) {
    const QByteArray whole = saved(errorLog(3));
    const QByteArray bomb = kHeader +
                            "<!DOCTYPE DATAPACKET [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
                            "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                            "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                            "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                            "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
                            "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
                            "<DATAPACKET><METADATA><FIELDS>" +
                            kField +
                            "</FIELDS></METADATA><ROWDATA><ROW TIPO_LOG=\"&f;\"/></ROWDATA></DATAPACKET>";
    QByteArray badUtf8 = whole;
    badUtf8.replace(QStringLiteral("Ó").toUtf8(), QByteArray("\xD3"));
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"binary garbage", garbage(4096)},
        {"empty", QByteArray()},
        {"cut in the middle", whole.left(whole.size() / 2)},
        {"cut inside a character", whole.left(whole.indexOf(QStringLiteral("Ó").toUtf8()) + 1)},
        {"a byte that is not UTF-8", badUtf8},
        {"no fields", kHeader + "<DATAPACKET Version=\"2.0\"><ROWDATA><ROW/></ROWDATA></DATAPACKET>"},
        // The sections of a whole log in the wrong order.
        {"rows before the fields", whole.left(whole.indexOf("<METADATA>")) +
                                       whole.mid(whole.indexOf("<ROWDATA>")).replace("</DATAPACKET>", "") +
                                       whole.mid(whole.indexOf("<METADATA>"),
                                                 whole.indexOf("<ROWDATA>") - whole.indexOf("<METADATA>")) +
                                       "</DATAPACKET>"},
        {"fields after the rows",
         kHeader + "<DATAPACKET><METADATA><FIELDS>" + kField +
             "</FIELDS></METADATA><ROWDATA><ROW TIPO_LOG=\"ERRO\"/><ROW TIPO_LOG=\"OK\"/></ROWDATA>"
             "<METADATA><FIELDS><FIELD attrname=\"FORM_LOG\" fieldtype=\"string\" WIDTH=\"250\"/></FIELDS>"
             "</METADATA></DATAPACKET>"},
        {"a field without a name",
         kHeader + "<DATAPACKET><METADATA><FIELDS><FIELD fieldtype=\"string\" WIDTH=\"20\"/></FIELDS>"
                   "</METADATA><ROWDATA/></DATAPACKET>"},
        {"a width that is not a number",
         kHeader + "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"TIPO_LOG\" fieldtype=\"string\" "
                   "WIDTH=\"vinte\"/></FIELDS></METADATA><ROWDATA/></DATAPACKET>"},
        {"entities that expand without end", bomb},
    };
    testsupport::TempDir dir;
    const QString path = dir.file(kErrorLog);
    for (const Case& c : cases) {
        write(path, c.bytes);
        MemoryTable log = errorLog(2);
        QString error;
        try {
            log.loadFromFile(path);
        } catch (const std::runtime_error& e) {
            error = QString::fromUtf8(e.what());
        }
        EXPECT_TRUE(error.startsWith(QStringLiteral("Invalid data packet")))
            << c.name << ": " << error.toStdString();
        // A failed load leaves the log as it was, open and ordered.
        EXPECT_EQ(log.rowCount(), 2) << c.name;
        EXPECT_EQ(log.fields().size(), 12u) << c.name;
        EXPECT_EQ(log.value(1, QStringLiteral("REG_FIL_LOG")), QStringLiteral("1|1|2024|1")) << c.name;
    }

    // A folder in place of the file, or no file at all: the file's own error.
    for (const QString& missing : {dir.path(), dir.file(QStringLiteral("nao-existe.xml"))}) {
        MemoryTable log = errorLog(2);
        EXPECT_THROW(log.loadFromFile(missing), std::runtime_error) << qPrintable(missing);
        EXPECT_EQ(log.rowCount(), 2);
    }
}

// The run itself must never write a log it cannot read back: characters
// XML cannot carry (control characters, lone surrogates, U+FFFF) become
// U+FFFD, and everything else of the row stays as it was.
TEST(DamagedErrorLog, ACharacterXmlCannotCarryCostsThatCharacterNotTheFile) {
    MemoryTable log = errorLog(0);
    const QString odd = QStringLiteral("a\x01"
                                       "b\x1F") +
                        QChar(0xD800) + QStringLiteral("c") + QChar(0xFFFF) + QStringLiteral("\t\r\nd") +
                        QString::fromUtf16(u"\U0001F600") + QStringLiteral("é");
    log.append({{QStringLiteral("REG_LOG"), odd}, {QStringLiteral("REG_FIL_LOG"), QStringLiteral("1|2|3")}});
    testsupport::TempDir dir;
    const QString path = dir.file(kErrorLog);
    ASSERT_NO_THROW(log.saveToFile(path));
    MemoryTable loaded;
    ASSERT_NO_THROW(loaded.loadFromFile(path));
    ASSERT_EQ(loaded.rowCount(), 1);
    const QString r = QString(QChar::ReplacementCharacter);
    EXPECT_EQ(loaded.value(0, QStringLiteral("REG_LOG")),
              QStringLiteral("a") + r + QStringLiteral("b") + r + r + QStringLiteral("c") + r +
                  QStringLiteral("\t\r\nd") + QString::fromUtf16(u"\U0001F600") + QStringLiteral("é"));
    EXPECT_EQ(loaded.value(0, QStringLiteral("REG_FIL_LOG")), QStringLiteral("1|2|3"));
}

namespace {

class DamagedFiles : public ::testing::Test {
protected:
    DamagedFiles() { reset(); }
    ~DamagedFiles() override {
        reset();
        QDir::setCurrent(m_before);
    }
    static void reset() {
        qrPrin.reset();
        qrArq.reset();
    }
    // A folder the resolvers make relative to the current folder lands here.
    void stayInATemporaryFolder() { ASSERT_TRUE(QDir::setCurrent(m_current.path())); }

    QString m_before = QDir::currentPath();
    testsupport::TempDir m_current;
};

// The folders of a complete installation on the test server, as the full
// runs use them.
void installationFolders(ProductEnvironment& env) {
    const QString anexos = env.root() + QStringLiteral("anexos/");
    QDir().mkpath(anexos);
    QDir().mkpath(env.root() + QStringLiteral("temp"));
    env.main().execute(QStringLiteral("UPDATE GR_PARAMETROS SET V06_PGR = ?, V08_PGR = ?, V12_PGR = 'S'"),
                       {anexos, env.root() + QStringLiteral("temp/")});
}

} // namespace

// The window writes the error log at the start of every run: a damaged file
// left by an earlier run is simply replaced, and a log that cannot be
// written stops the run with the standard error box.
TEST_F(DamagedFiles, TheRunReplacesADamagedErrorLogAndReportsOneItCannotWrite) {
    ProductEnvironment env;
    installationFolders(env);
    const QString path = env.root() + kErrorLog;
    write(path, garbage(2048));
    TFPrin window(env.tdm, env.dmArq, QString());
    window.show();
    ASSERT_TRUE(env.dialogs.shown().empty()) << env.dialogs.texts().join(u'\n').toStdString();

    controle<QPushButton>(window, "BtnConfirma")->click();
    EXPECT_TRUE(controle<QTextEdit>(window, "MemoReg")
                    ->toPlainText()
                    .contains(QStringLiteral("Importação Finalizada sem Erros!")));
    MemoryTable loaded;
    EXPECT_NO_THROW(loaded.loadFromFile(path));
    EXPECT_EQ(loaded.fields().size(), 12u);

    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkdir(path));
    env.dialogs.answerNext(platform::DialogButton::Ok);
    controle<QPushButton>(window, "BtnConfirma")->click();
    ASSERT_EQ(env.dialogs.shown().size(), 1u);
    EXPECT_EQ(env.dialogs.shown()[0].kind, platform::DialogKind::ErrorBox);
    EXPECT_TRUE(env.dialogs.shown()[0].text.startsWith(QStringLiteral("Cannot create file \"") + path))
        << env.dialogs.shown()[0].text.toStdString();
    EXPECT_TRUE(controle<QPushButton>(window, "BtnConfirma")->isEnabled());
    window.close();
}

// A damaged kvr.ini: the resolvers read what they can and answer their
// defaults for the rest (or raise their own errors), and the window's
// start-up shows the error of the connection they lead to in the standard
// error box, and goes on.
TEST_F(DamagedFiles, ADamagedConfigurationFileGivesTheStartUpAClearError) {
    stayInATemporaryFolder();
    struct Case {
        const char* name;
        std::function<QByteArray(const QByteArray& intact)> damage;
        // What PegaCaminho("SRV") and PegaCaminhoArq("B") answer, given the
        // program folder and the port of the intact file.
        std::function<QString(const QString& root, const QString& port)> servidor;
        std::function<QString(const QString& root, const QString& port)> arquivos;
        bool startsClean = false;
        std::function<void()> more = {};
    };
    using Answer = std::function<QString(const QString&, const QString&)>;
    auto fixed = [](const char* answer) -> Answer {
        return [answer](const QString&, const QString&) {
            return QString::fromLatin1(answer);
        };
    };
    const Answer intactServer = [](const QString&, const QString& port) {
        return QStringLiteral("localhost/") + port;
    };
    auto archiveIn = [](const char* base, const char* port, const char* separator) -> Answer {
        return [=](const QString& root, const QString& intactPort) {
            return QStringLiteral("localhost/") + (qstrlen(port) ? QString::fromLatin1(port) : intactPort) +
                   QLatin1Char(':') + QString::fromLatin1(base).replace(QStringLiteral("<root>"), root) +
                   QString::fromLatin1(separator);
        };
    };
    auto cut = [](const char* after, int keep) {
        return [after, keep](const QByteArray& intact) {
            return intact.left(intact.indexOf(after) + static_cast<qsizetype>(qstrlen(after)) + keep);
        };
    };
    const QString port = QString::number(testsupport::sandboxPort());
    const Case cases[] = {
        {"binary garbage", [](const QByteArray&) { return garbage(3000); }, fixed("localhost/3050"),
         fixed("localhost/3050:QMT_DADOS\\")},
        {"no section headers",
         [](const QByteArray& intact) {
             return QByteArray(intact).replace("[KVR]\r\n", "").replace("[KVR_ANEXO]\r\n", "");
         },
         fixed("localhost/3050"), fixed("localhost/3050:QMT_DADOS\\")},
        // The archive's own section still names the folder; the port is the
        // main section's.
        {"no main section",
         [](const QByteArray& intact) { return intact.mid(intact.indexOf("[KVR_ANEXO]")); },
         fixed("localhost/3050"), archiveIn("<root>QMT_DADOS", "3050", "/")},
        {"a line cut in the port", cut("PORTACON=", 2),
         [](const QString&, const QString& p) { return QStringLiteral("localhost/") + p.left(2); },
         [](const QString&, const QString& p) {
             return QStringLiteral("localhost/") + p.left(2) + QStringLiteral(":QMT_DADOS\\");
         }},
        // Without the archive's section its server system is the default,
        // whatever the main section says.
        {"a line cut in the database folder", cut("Caminho_Base_Dados=", 5), intactServer,
         archiveIn("/tmp/QMT_DADOS", "", "\\")},
        {"a line cut before its equals sign", cut("\r\nSO_Servidor", 0), intactServer,
         archiveIn("QMT_DADOS", "", "\\")},
        {"no archive section",
         [](const QByteArray& intact) { return intact.left(intact.indexOf("[KVR_ANEXO]")); }, intactServer,
         archiveIn("<root>QMT_DADOS", "", "\\"), true},
        {"the year's line cut after its equals sign",
         [](const QByteArray& intact) {
             return QByteArray(intact).replace("[KVR]\r\n", "[KVR]\r\nAno=\r\n");
         },
         intactServer, archiveIn("<root>QMT_DADOS", "", "/"), true,
         [] {
             try {
                 PegaCaminho(QStringLiteral("DA2024"));
                 ADD_FAILURE() << "no error for an empty year";
             } catch (const ErroConversao& e) {
                 EXPECT_EQ(e.mensagem(), QStringLiteral("'' is not a valid integer value"));
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProductEnvironment::Options options;
        options.mainDatabase = c.startsClean;
        options.archiveDatabase = false;
        ProductEnvironment env(options);
        const QByteArray intact = env.defaultKvrIni().toLatin1();
        const QByteArray damaged = c.damage(intact);
        write(env.root() + QStringLiteral("kvr.ini"), damaged);

        // The resolvers: defaults where the file said nothing readable.
        EXPECT_EQ(PegaCaminho(QStringLiteral("SRV")), c.servidor(env.root(), port));
        EXPECT_EQ(PegaCaminhoArq(QStringLiteral("B")), c.arquivos(env.root(), port));
        if (c.more) {
            c.more();
        }

        // The start-up: the error the first connect gives, in the error box.
        QString error;
        try {
            env.tdm.Conexao.open();
        } catch (const std::exception& e) {
            error = TextoErro(std::current_exception());
        }
        env.tdm.Conexao.close();
        EXPECT_EQ(error.isEmpty(), c.startsClean) << error.toStdString();
        if (!error.isEmpty()) {
            env.dialogs.answerNext(platform::DialogButton::Ok);
        }
        TFPrin window(env.tdm, env.dmArq, QString());
        window.show();
        EXPECT_TRUE(window.isVisible());
        if (c.startsClean) {
            EXPECT_TRUE(env.dialogs.shown().empty()) << env.dialogs.texts().join(u'\n').toStdString();
            EXPECT_EQ(window.contexto().vEmpresa, QStringLiteral("1"));
        } else {
            ASSERT_EQ(env.dialogs.shown().size(), 1u);
            EXPECT_EQ(env.dialogs.shown()[0].kind, platform::DialogKind::ErrorBox);
            // A file left without its main section is named after the error.
            const QString note = damaged.contains("[KVR]")
                                     ? QString()
                                     : QStringLiteral("\nArquivo de configuração sem a seção [KVR]: ") +
                                           QDir::toNativeSeparators(env.root() + QStringLiteral("kvr.ini"));
            EXPECT_EQ(env.dialogs.shown()[0].text, error + note);
            EXPECT_TRUE(window.contexto().vEmpresa.isEmpty());
        }
        window.close();
        reset();
    }

    // A folder where the file should be reads as no file at all.
    ProductEnvironment::Options options;
    options.mainDatabase = false;
    options.archiveDatabase = false;
    ProductEnvironment env(options);
    ASSERT_TRUE(QFile::remove(env.root() + QStringLiteral("kvr.ini")));
    ASSERT_TRUE(QDir().mkdir(env.root() + QStringLiteral("kvr.ini")));
    EXPECT_EQ(PegaCaminho(QStringLiteral("SRV")), QStringLiteral("localhost/3050"));
    EXPECT_EQ(PegaCaminhoArq(QStringLiteral("B")), QStringLiteral("localhost/3050:QMT_DADOS\\"));
}
