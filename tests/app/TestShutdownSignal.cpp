// The system asks the program to end (SIGTERM at a shutdown or a kill,
// SIGINT at Ctrl+C) while it imports. The Firebird client library has its
// own handlers for both, which leave the process running; ours must win:
// the run stops at its next attachment, every stored attachment is whole
// and written back, the settings are saved, and the process exits. The next
// run imports the rest.

#include "ProgramaReal.h"
#include "workstation/import/ImportFixture.h"

#include "support/TestServer.h"

#include <QFile>

#include <gtest/gtest.h>

#include <csignal>

using apptest::ProgramaReal;
using importtest::RunFixture;

namespace {

constexpr int kAttachments = 150;

QByteArray content(int i) {
    return QStringLiteral("anexo %1 ").arg(i).toUtf8().repeated(4096);
}

int storedCount(RunFixture& f) {
    return f.count(f.env.archive(), QStringLiteral("SELECT COUNT(*) FROM FT_DOCUMENTOS"));
}

// Every stored attachment holds its whole file and is written back, and
// every written-back one is stored: the run stopped between two
// attachments. Answers how many are stored.
int storedWholeAndWrittenBack(RunFixture& f) {
    const auto stored = f.env.archive().select(
        QStringLiteral("SELECT NOME_ARQ_DOC, DOCUMENTO_DOC FROM FT_DOCUMENTOS ORDER BY NOME_ARQ_DOC"));
    for (const auto& row : stored) {
        const int i = row[0].toString().section(QLatin1Char('.'), 0, 0).mid(5).toInt();
        EXPECT_EQ(row[1].toByteArray(), content(i)) << qPrintable(row[0].toString());
        EXPECT_EQ(
            f.count(f.env.main(), QStringLiteral("SELECT COUNT(*) FROM AG_ANEXOS_SS WHERE ARQUIVO_ANS = '%1' "
                                                 "AND COD_IMP_ARQ IS NOT NULL")
                                      .arg(row[0].toString())),
            1)
            << qPrintable(row[0].toString()) << " is stored but not written back";
    }
    EXPECT_EQ(f.count(f.env.main(),
                      QStringLiteral("SELECT COUNT(*) FROM AG_ANEXOS_SS WHERE COD_IMP_ARQ IS NOT NULL")),
              stored.size());
    return static_cast<int>(stored.size());
}

} // namespace

TEST(ShutdownSignal, ASignalDuringAnImportEndsTheProgramInOrderAndTheNextRunImportsTheRest) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        RunFixture f;
        for (int i = 1; i <= kAttachments; ++i) {
            const QString name = QStringLiteral("anexo%1.pdf").arg(i, 3, 10, QLatin1Char('0'));
            f.serviceRequest(100 + (i - 1) / 10, name);
            f.file(name, content(i));
        }
        // The system-defined source and temporary folders, as the product's
        // parameters give them.
        f.env.main().execute(QStringLiteral("UPDATE GR_PARAMETROS SET V06_PGR = ?, V08_PGR = ?"),
                             {f.origem, f.env.contexto.vDirTemp});
        const QString settings = f.env.root() + QStringLiteral("CargaAnexos.ini");
        ASSERT_FALSE(QFile::exists(settings));

        {
            ProgramaReal program(f.env.root());
            // The signal comes once a few attachments are stored.
            ASSERT_TRUE(program.esperaEnquantoRoda([&] { return storedCount(f) >= 5; }, 60000))
                << program.saida().toStdString();
            program.sinal(signal);
            // A generous bound: the run ends at its next attachment.
            program.terminouEmOrdem(20000);
        }
        const int first = storedWholeAndWrittenBack(f);
        ASSERT_LT(first, kAttachments) << "the import ended before the signal came";
        EXPECT_TRUE(QFile::exists(settings)) << "the settings were not saved";

        // The next run imports the rest, then leaves.
        {
            ProgramaReal program(f.env.root());
            program.terminouEmOrdem(120000);
        }
        EXPECT_EQ(storedWholeAndWrittenBack(f), kAttachments);
        f.env.main() = platform::fb::Connection();
        f.env.archive() = platform::fb::Connection();
    }
}
