// The index adjustment measured on a Firebird server of this machine.
//
//   bench_ajuste --port P --work DIR [--sizes 1000,10000]
//
// For each size N: an installation whose N business records (LI_MOBIL)
// each register an image and a document index that hold exactly their own
// rows, as an import leaves them, so a run reads everything and moves
// nothing. The tool runs over "Mobiliário" twice: on the archive as the
// program creates it, and again after an index on the archive's form and
// key-text columns, which the archive's schema does not have. Prints the
// time per record of both, the calls into the Firebird client per record,
// and two ratios: per-record time at the largest size over the smallest
// (1.0 is flat), and as-created over indexed (what the scans cost).

#include "BenchFixture.h"

#include "database/OperatorContext.h"
#include "database/UDM.h"
#include "database/UDMArquivos.h"
#include "platform/ProgramFolder.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/RoundTrips.h"
#include "workstation/tools/AjustaIndices.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>
#include <optional>

namespace {

struct Run {
    double seconds = 0;
    quint64 calls = 0;
    int adjusted = 0;
};

Run runTool(const QString& root) {
    platform::setProgramFolder(root);
    bench::CountedDialogs dialogs;
    TDMArq arq;
    Tdm tdm(dialogs);
    const OperatorContext contexto{QStringLiteral("bench"), QStringLiteral("1"), {}, {}, {}};
    arq.bind(tdm, contexto);
    Run run;
    AjustaIndices::Cadastros mobiliario;
    mobiliario.mobiliario = true;
    tdm.Conexao.open();
    arq.ConARQ.open();
    platform::fb::resetRoundTrips();
    QElapsedTimer timer;
    timer.start();
    run.adjusted = AjustaIndices(tdm, arq, contexto).executa(mobiliario);
    run.seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    run.calls = platform::fb::roundTrips();
    arq.unbind();
    tdm.Conexao.close();
    arq.ConARQ.close();
    return run;
}

void fill(const bench::Installation& inst, int n) {
    auto main = platform::fb::Connection::attach(inst.mainDatabase(), QStringLiteral("OPRKVR"),
                                                 QStringLiteral("wobnul"));
    main.execute(QStringLiteral("DELETE FROM LI_MOBIL"));
    main.execute(QStringLiteral("EXECUTE BLOCK AS DECLARE i INT = 1; BEGIN WHILE (i <= %1) DO BEGIN "
                                "INSERT INTO LI_MOBIL (COD_EMP_MBL, COD_MBL, INDICE_IMG_MBL, INDICE_DOC_MBL) "
                                "VALUES (1, :i, :i, :i); i = i + 1; END END")
                     .arg(n));
    main.detach();
    auto archive = platform::fb::Connection::attach(inst.archiveDatabase(), QStringLiteral("OPRKVR"),
                                                    QStringLiteral("wobnul"));
    archive.execute(QStringLiteral("EXECUTE BLOCK AS DECLARE i INT = 1; BEGIN WHILE (i <= %1) DO BEGIN "
                                   "INSERT INTO FT_IMAGENS (INDICE_IMG, SEQ_IMG, CHAVE_KVR_IMG, FORM_IMG) "
                                   "VALUES (:i, 1, '1|' || :i, 'FCadEmpre'); "
                                   "INSERT INTO FT_DOCUMENTOS (INDICE_DOC, SEQ_DOC, CHAVE_KVR_DOC, FORM_DOC) "
                                   "VALUES (:i, 1, '1|' || :i, 'FCadEmpre'); i = i + 1; END END")
                        .arg(n));
    archive.detach();
}

void addIndices(const bench::Installation& inst) {
    auto archive = platform::fb::Connection::attach(inst.archiveDatabase(), QStringLiteral("OPRKVR"),
                                                    QStringLiteral("wobnul"));
    archive.execute(
        QStringLiteral("CREATE INDEX BENCH_FT_IMAGENS_CHAVE ON FT_IMAGENS (FORM_IMG, CHAVE_KVR_IMG)"));
    archive.execute(
        QStringLiteral("CREATE INDEX BENCH_FT_DOCUMENTOS_CHAVE ON FT_DOCUMENTOS (FORM_DOC, CHAVE_KVR_DOC)"));
    archive.detach();
}

struct Options {
    int port = 0;
    QString work;
    QList<int> sizes{1000, 10000};
};

std::optional<Options> parse(const QStringList& args) {
    Options o;
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const QString& value = args.at(i + 1);
        if (args.at(i) == QStringLiteral("--port")) {
            o.port = value.toInt();
        } else if (args.at(i) == QStringLiteral("--work")) {
            o.work = value;
        } else if (args.at(i) == QStringLiteral("--sizes")) {
            o.sizes.clear();
            for (const QString& s : value.split(QLatin1Char(','))) {
                o.sizes.append(s.toInt());
            }
        } else {
            return std::nullopt;
        }
    }
    if (o.port <= 0 || o.work.isEmpty() || o.sizes.isEmpty()) {
        return std::nullopt;
    }
    return o;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // Each size's figures as soon as they are known: a large size runs long.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::optional<Options> options = parse(QCoreApplication::arguments());
    if (!options) {
        std::fprintf(stderr, "usage: bench_ajuste --port PORT --work DIR [--sizes N,N,...]\n");
        return 2;
    }
    try {
        double firstMs = 0;
        double lastMs = 0;
        for (int n : options->sizes) {
            const QString folder = options->work + QStringLiteral("/ajuste-%1").arg(n);
            bench::FixtureRequest request;
            request.attachments = 0;
            const bench::Installation inst = bench::buildInstallation(folder, options->port, request);
            fill(inst, n);
            const Run created = runTool(inst.root);
            addIndices(inst);
            const Run indexed = runTool(inst.root);
            const double msEach = 1000.0 * created.seconds / n;
            std::printf(
                "N = %6d  as created: %8.2f s, %6.2f ms and %5.1f client calls per record, %d adjusted\n", n,
                created.seconds, msEach, static_cast<double>(created.calls) / n, created.adjusted);
            std::printf(
                "            key indexed: %6.2f s, %6.2f ms per record; as created / indexed = %.1f\n",
                indexed.seconds, 1000.0 * indexed.seconds / n, created.seconds / indexed.seconds);
            if (firstMs == 0) {
                firstMs = msEach;
            }
            lastMs = msEach;
            QDir(folder).removeRecursively();
        }
        std::printf("per-record time, largest size / smallest: %.2f\n", lastMs / firstMs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_ajuste: %s\n", e.what());
        return 1;
    }
    return 0;
}
