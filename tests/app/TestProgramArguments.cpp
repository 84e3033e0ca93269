// The program itself, run the way an administrator runs it: what its
// arguments make it do, print and answer, without a display.

#include "app/CommandLine.h"
#include "fixtures/KvrIni.h"
#include "fixtures/ProductEnvironment.h"
#include "support/TempDir.h"
#include "support/TestServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

// The program copied into a folder of the test's own, since it reads
// kvr.ini beside itself. No display: a run that tried to open the window
// would end with Qt's platform error instead of the expected status.
class Program {
public:
    explicit Program(const QString& folder)
        : m_path(folder + QFileInfo(QStringLiteral(CARGA_EXECUTABLE)).fileName()) {
        EXPECT_TRUE(QFile::copy(QStringLiteral(CARGA_EXECUTABLE), m_path));
    }

    Outcome run(const QStringList& arguments, int guardSeconds = 60) const {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
            environment.remove(QString::fromLatin1(name));
        }
        process.setProcessEnvironment(environment);
        // Where the resolvers' defaults would make a relative folder.
        process.setWorkingDirectory(QFileInfo(m_path).path());
        process.start(m_path, arguments);
        Outcome outcome;
        if (!process.waitForFinished(guardSeconds * 1000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "the program did not end within " << guardSeconds << " s";
            return outcome;
        }
        outcome.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        outcome.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        outcome.err = QString::fromLocal8Bit(process.readAllStandardError());
        return outcome;
    }

private:
    QString m_path;
};

} // namespace

TEST(ProgramArguments, HelpAndRefusedArgumentsPrintTheUsageWithoutOpeningTheWindow) {
    testsupport::TempDir folder;
    const Program program(folder.folder());
    const Outcome help = program.run({QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, commandLineUsage());
    EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();
    for (const char* text :
         {"[operator]", "MASTER", "--CreateDataBase [login]", "--AtualizarBanco [login]"}) {
        EXPECT_TRUE(help.out.contains(QString::fromLatin1(text))) << text;
    }

    const QStringList refused[] = {
        {QStringLiteral("--bogus")},
        {QStringLiteral("--createdatabase")},
        {QStringLiteral("joao"), QStringLiteral("--AtualizarBanco"), QStringLiteral("--CreateDataBase")},
        {QStringLiteral("--help"), QStringLiteral("--help")},
    };
    for (const QStringList& arguments : refused) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const Outcome outcome = program.run(arguments);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_TRUE(outcome.out.isEmpty()) << outcome.out.toStdString();
        EXPECT_EQ(outcome.err,
                  readCommandLine(QStringList{QStringLiteral("CargaAnexos")} + arguments).refusal +
                      QLatin1Char('\n') + commandLineUsage());
    }
    // Nothing was run: no configuration was read, no folder made.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(QStringLiteral(CARGA_EXECUTABLE)).fileName()});
}

TEST(ProgramArguments, AnArchiveOptionAnswersZeroWhenDoneAndOneWhenNot) {
    fixtures::ProductEnvironment env;
    const Program program(env.root());
    const Outcome done = program.run({QStringLiteral("--AtualizarBanco"), QStringLiteral("admin")});
    EXPECT_EQ(done.status, 0) << done.out.toStdString();
    EXPECT_TRUE(done.out.contains(QStringLiteral("AtualizarBanco: OK"))) << done.out.toStdString();

    const Outcome exists = program.run({QStringLiteral("--CreateDataBase")});
    EXPECT_EQ(exists.status, 1) << exists.out.toStdString();
    EXPECT_TRUE(exists.out.contains(QStringLiteral("ERROR: CreateDataBase: "))) << exists.out.toStdString();
}

// A server that takes the connection and never answers: each option gives
// up after the connect timeout, not after the client library's minutes.
// The creation waits for no more than the two attaches of the main
// database (the administrator probe, then the application login): the
// archive on that same server is not tried a third time.
TEST(ProgramArguments, AnArchiveOptionGivesUpOnAServerThatNeverAnswers) {
    struct Case {
        const char* option;
        int attaches;
    };
    const Case cases[] = {{"--AtualizarBanco", 1}, {"--CreateDataBase", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        testsupport::SilentServer silent;
        ASSERT_TRUE(silent.listening());
        testsupport::TempDir folder;
        QFile ini(folder.file(QStringLiteral("kvr.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(fixtures::kvrIniFor(folder.folder(), silent.port()).toLatin1());
        ini.close();
        const Program program(folder.folder());
        const QString option = QString::fromLatin1(c.option);
        const Outcome outcome = program.run({option}, 150);
        EXPECT_EQ(outcome.status, 1) << outcome.out.toStdString();
        EXPECT_TRUE(outcome.out.contains(QStringLiteral("ERROR: ") + option.mid(2) + QStringLiteral(": ")))
            << outcome.out.toStdString();
        EXPECT_EQ(silent.connectionsTaken(), c.attaches);
    }
}

// Without kvr.ini, or without its [KVR] section, the options' error also
// names the file that was looked for and what was wrong with it.
TEST(ProgramArguments, AnArchiveOptionsErrorNamesAMissingKvrIniOrSection) {
    struct Case {
        const char* description;
        QByteArray ini; // null: no file
        QString note;   // with the file's path
    };
    const Case cases[] = {
        {"no file", {}, QStringLiteral("Arquivo de configuração não encontrado: %1")},
        {"another section only", "[KVR_ANEXO]\r\nServidor=localhost\r\n",
         QStringLiteral("Arquivo de configuração sem a seção [KVR]: %1")},
    };
    for (const auto& c : cases) {
        for (const QString& option :
             {QStringLiteral("--AtualizarBanco"), QStringLiteral("--CreateDataBase")}) {
            SCOPED_TRACE(std::string(c.description) + " " + option.toStdString());
            testsupport::TempDir folder;
            const QString ini = folder.file(QStringLiteral("kvr.ini"));
            if (!c.ini.isNull()) {
                QFile file(ini);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(c.ini);
            }
            const Program program(folder.folder());
            const Outcome outcome = program.run({option});
            EXPECT_EQ(outcome.status, 1) << outcome.out.toStdString();
            const QStringList lines = outcome.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            ASSERT_FALSE(lines.isEmpty()) << outcome.out.toStdString();
            EXPECT_TRUE(
                outcome.out.contains(QStringLiteral("ERROR: ") + option.mid(2) + QStringLiteral(": ")))
                << outcome.out.toStdString();
            EXPECT_EQ(lines.last(), c.note.arg(QDir::toNativeSeparators(ini)));
        }
    }
}
