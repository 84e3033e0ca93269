// The corrections tab on large error logs, measured on a Firebird server of
// this machine.
//
//   bench_corrections --port P --work DIR [--sizes 10000,100000] [--row-by-row no]
//       For each size N: a main database whose N attachment rows of one
//       child table (AG_ANEXOS_SS) belong to N/4 records of one parent table
//       (AG_CADSS), and an error log of N rows naming them, loaded as
//       "&Corrigir Erros" loads it, with the grid of the tab attached. Prints
//       the time of "Marcar todos" and how often the grid was told of a
//       change; the time of "Resolver Erros" with every row marked, grouped
//       and row by row, with the statements each sent; and the cost per row
//       at each size (aim: "Marcar todos" and the grouped resolution flat,
//       largest/smallest at most 1.3). Each figure is the best of a few
//       repetitions. "--row-by-row no" leaves out the row-by-row resolution
//       (about 10 minutes at 100,000 rows).
//
// The key conditions compare each table's key expression with a text. The
// product's tables have no index on those expressions, so on a table of N
// rows every statement would read the whole table and any resolution would
// grow with N squared; the benchmark gives both tables an index computed by
// the expression, as an installation with large logs would, so that the
// figures are the program's own.

#include "BenchOutput.h"
#include "fixtures/KvrIni.h"
#include "fixtures/MainDatabase.h"

#include "database/UDM.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "platform/datasets/MemoryTable.h"
#include "platform/firebird/Connection.h"
#include "workstation/errorlog/Corrections.h"
#include "workstation/errorlog/LogTableModel.h"
#include "workstation/import/ResultLog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QXmlStreamWriter>

#include <cstdio>
#include <vector>

namespace {

constexpr double kFlatAim = 1.3;
const QString kChildKey = QStringLiteral("COD_EMP_ANS||'|'||COD_SS_ANS||'|'||EXERC_SS_ANS||'|'||COD_ANS");
const QString kParentKey = QStringLiteral("COD_EMP_CSS||'|'||COD_CSS||'|'||EXERC_CSS");

using bench::fixed;
using bench::say;

// Answers every dialog with its default button, as an operator who agrees.
class Agreeing final : public platform::Dialogs {
public:
    platform::DialogButton show(const platform::DialogRequest& request) override {
        ++shown;
        return request.defaultButton;
    }
    int shown = 0;
};

void buildDatabase(const QString& database, int n) {
    fixtures::createMainDatabase(database, QStringLiteral("OPRKVR"), QStringLiteral("wobnul"));
    auto db =
        platform::fb::Connection::attach(database, QStringLiteral("SYSDBA"), QStringLiteral("plumtrees"));
    db.execute(
        QStringLiteral("EXECUTE BLOCK AS DECLARE r INTEGER = 1; DECLARE a INTEGER; BEGIN "
                       "WHILE (r <= %1) DO BEGIN "
                       "  INSERT INTO AG_CADSS (COD_EMP_CSS, COD_CSS, EXERC_CSS) VALUES (1, :r, 2024); "
                       "  a = 1; WHILE (a <= 4) DO BEGIN "
                       "    INSERT INTO AG_ANEXOS_SS (COD_EMP_ANS, COD_SS_ANS, EXERC_SS_ANS, COD_ANS, "
                       "    ARQUIVO_ANS) VALUES (1, :r, 2024, :a, 'falta.pdf'); a = a + 1; END "
                       "  r = r + 1; END END")
            .arg(n / 4));
    db.execute(QStringLiteral("CREATE INDEX IX_BENCH_ANS ON AG_ANEXOS_SS COMPUTED BY (%1)").arg(kChildKey));
    db.execute(QStringLiteral("CREATE INDEX IX_BENCH_CSS ON AG_CADSS COMPUTED BY (%1)").arg(kParentKey));
}

void resetMarkers(const QString& database) {
    auto db =
        platform::fb::Connection::attach(database, QStringLiteral("SYSDBA"), QStringLiteral("plumtrees"));
    db.execute(QStringLiteral("UPDATE AG_ANEXOS_SS SET COD_IMP_ARQ = NULL"));
    db.execute(QStringLiteral("UPDATE AG_CADSS SET COD_IMP_ARQ = NULL"));
}

int marked(const QString& database, const QString& table) {
    auto db =
        platform::fb::Connection::attach(database, QStringLiteral("SYSDBA"), QStringLiteral("plumtrees"));
    return db.select(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE COD_IMP_ARQ = 999999").arg(table))
        .first()[0]
        .toInt();
}

// The error log an import run leaves for N missing files, in its file format.
void writeLog(const QString& path, int n) {
    platform::data::MemoryTable fields;
    ResultLog::defineCdsLog(fields);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw std::runtime_error("cannot write the error log");
    }
    QXmlStreamWriter xml(&file);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    xml.writeStartElement(QStringLiteral("DATAPACKET"));
    xml.writeStartElement(QStringLiteral("METADATA"));
    xml.writeStartElement(QStringLiteral("FIELDS"));
    for (const auto& f : fields.fields()) {
        xml.writeEmptyElement(QStringLiteral("FIELD"));
        xml.writeAttribute(QStringLiteral("attrname"), f.name);
        xml.writeAttribute(QStringLiteral("fieldtype"), QStringLiteral("string"));
        xml.writeAttribute(QStringLiteral("WIDTH"), QString::number(f.width));
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("ROWDATA"));
    for (int i = 0; i < n; ++i) {
        const int record = i / 4 + 1;
        const int attachment = i % 4 + 1;
        xml.writeEmptyElement(QStringLiteral("ROW"));
        xml.writeAttribute(QStringLiteral("TIPO_LOG"), QStringLiteral("ERRO"));
        xml.writeAttribute(QStringLiteral("FORM_LOG"), QStringLiteral("Solicitação de Serviços"));
        xml.writeAttribute(QStringLiteral("REG_LOG"),
                           QStringLiteral("Registro nº: 1|%1|2024 - Nome do Arquivo: anexo%2.pdf")
                               .arg(record, 7, 10, QLatin1Char('0'))
                               .arg(attachment));
        xml.writeAttribute(QStringLiteral("MSG_LOG"),
                           QStringLiteral("Arquivo não encontrado na Pasta Origem!"));
        xml.writeAttribute(QStringLiteral("DAT_LOG"), QStringLiteral("01/02/2024"));
        xml.writeAttribute(QStringLiteral("TAB_PAI_LOG"), QStringLiteral("AG_CADSS"));
        xml.writeAttribute(QStringLiteral("CHV_PAI_LOG"), kParentKey);
        xml.writeAttribute(QStringLiteral("REG_PAI_LOG"), QStringLiteral("1|%1|2024").arg(record));
        xml.writeAttribute(QStringLiteral("TAB_FIL_LOG"), QStringLiteral("AG_ANEXOS_SS"));
        xml.writeAttribute(QStringLiteral("CHV_FIL_LOG"), kChildKey);
        xml.writeAttribute(QStringLiteral("REG_FIL_LOG"),
                           QStringLiteral("1|%1|2024|%2").arg(record).arg(attachment));
        xml.writeAttribute(QStringLiteral("PATH_LOG"), QStringLiteral("\\\\servidor\\anexos\\"));
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
}

struct Resolution {
    double seconds = 0; // the best of the repetitions
    int statements = 0;
    bool complete = false;
};

struct SizeResult {
    int n = 0;
    double loadSeconds = 0;
    double firstMarkSeconds = 0; // the first click, which drops the texts the file was loaded with
    double markAllSeconds = 0;   // the best of the clicks after it
    int gridNotices = 0;
    Resolution grouped;
    Resolution rowByRow;
};

double elapsed(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

double usEach(double seconds, int n) {
    return 1e6 * seconds / n;
}

// The machine is shared and the server's share varies from run to run: each
// figure is the best of a few repetitions.
constexpr int kMarkRepetitions = 7;
constexpr int kGroupedRepetitions = 3;

SizeResult measure(const QString& work, int port, int n, bool rowByRow) {
    const QString root = work + QStringLiteral("/corrections-%1/").arg(n);
    QDir(root).removeRecursively();
    QDir().mkpath(root + QStringLiteral("QMT_DADOS"));
    QFile ini(root + QStringLiteral("kvr.ini"));
    if (!ini.open(QIODevice::WriteOnly)) {
        throw std::runtime_error("cannot write kvr.ini");
    }
    ini.write(fixtures::kvrIniFor(root, port).toLatin1());
    ini.close();
    platform::setProgramFolder(root);
    const QString database = QStringLiteral("localhost/%1:%2QMT_DADOS/KVRDADOS.FDB").arg(port).arg(root);
    buildDatabase(database, n);
    const QString logFile = root + QStringLiteral("LOG_ERROS_IMP_ARQ.XML");
    writeLog(logFile, n);

    SizeResult r;
    r.n = n;
    Agreeing dialogs;
    Tdm tdm(dialogs);
    int statements = 0;
    tdm.Conexao.setExecuteObserver([&statements](const QString&) { ++statements; });
    platform::data::MemoryTable log;
    ResultLog::defineCdsLog(log);
    int busy = 0;
    Corrections corrections(tdm, dialogs, log, logFile, [&busy](bool) { ++busy; });

    // The tab's grid, shown, follows the log as it does in the window.
    LogTableModel model(log);
    QTableView grid;
    grid.setModel(&model);
    grid.resize(800, 400);
    grid.show();
    int notices = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&notices] { ++notices; });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&notices] { ++notices; });

    QElapsedTimer timer;
    timer.start();
    corrections.btnErrosClick();
    r.loadSeconds = elapsed(timer);
    QApplication::processEvents();

    auto markAll = [&] {
        notices = 0;
        QElapsedTimer t;
        t.start();
        corrections.checkTodosClick(true);
        const double s = elapsed(t);
        QApplication::processEvents();
        return s;
    };
    auto resolve = [&](bool grouped) {
        Resolution res;
        statements = 0;
        QElapsedTimer t;
        t.start();
        corrections.btnCorrigeClick(grouped);
        res.seconds = elapsed(t);
        res.statements = statements;
        int ok = 0;
        for (int row = 0; row < log.rowCount(); ++row) {
            ok += log.value(row, QStringLiteral("TIPO_LOG")) == QLatin1String("OK") ? 1 : 0;
        }
        res.complete = ok == n && marked(database, QStringLiteral("AG_ANEXOS_SS")) == n &&
                       marked(database, QStringLiteral("AG_CADSS")) == n / 4;
        QApplication::processEvents();
        resetMarkers(database);
        return res;
    };

    r.firstMarkSeconds = markAll();
    r.gridNotices = notices;
    r.markAllSeconds = r.firstMarkSeconds;
    for (int i = 0; i < kMarkRepetitions; ++i) {
        corrections.checkTodosClick(false);
        r.markAllSeconds = std::min(r.markAllSeconds, markAll());
    }
    for (int i = 0; i < kGroupedRepetitions; ++i) {
        markAll();
        const Resolution once = resolve(true);
        if (i == 0 || once.seconds < r.grouped.seconds) {
            r.grouped = once;
        }
        r.grouped.complete = r.grouped.complete && once.complete;
    }
    if (rowByRow) {
        markAll();
        r.rowByRow = resolve(false);
    }
    tdm.Conexao.close();
    QDir(root).removeRecursively();
    return r;
}

void report(const QString& mode, const Resolution& r, int n) {
    say(QStringLiteral("  Resolver Erros, %1 %2 s, %3 us per row, %4 statements (%5 per 100 rows)%6")
            .arg(mode, fixed(r.seconds, 2), fixed(usEach(r.seconds, n), 1))
            .arg(r.statements)
            .arg(fixed(100.0 * r.statements / n, 1),
                 r.complete ? QString() : QStringLiteral(" (NOT ALL ROWS RESOLVED)")));
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    int port = 0;
    QString work;
    QList<int> sizes = {10000, 100000};
    bool rowByRow = true;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--port")) {
            port = args[i + 1].toInt();
        } else if (args[i] == QLatin1String("--work")) {
            work = args[i + 1];
        } else if (args[i] == QLatin1String("--row-by-row")) {
            rowByRow = args[i + 1] != QLatin1String("no");
        } else if (args[i] == QLatin1String("--sizes")) {
            sizes.clear();
            for (const QString& s : args[i + 1].split(QLatin1Char(','))) {
                sizes.append(s.toInt());
            }
        }
    }
    if (port <= 0 || work.isEmpty()) {
        say(QStringLiteral(
            "usage: bench_corrections --port P --work DIR [--sizes 10000,100000] [--row-by-row no]"));
        return 2;
    }
    std::vector<SizeResult> results;
    try {
        for (const int n : sizes) {
            const SizeResult r = measure(work, port, n, rowByRow);
            say(QStringLiteral("N = %1 log rows over 1 child and 1 parent table (log loaded in %2 s)")
                    .arg(n)
                    .arg(fixed(r.loadSeconds, 2)));
            say(QStringLiteral("  Marcar todos: %1 us per row (the first click %2 us per row), grid told "
                               "%3 time(s)")
                    .arg(fixed(usEach(r.markAllSeconds, n), 3), fixed(usEach(r.firstMarkSeconds, n), 3))
                    .arg(r.gridNotices));
            report(QStringLiteral("grouped:   "), r.grouped, n);
            if (rowByRow) {
                report(QStringLiteral("row by row:"), r.rowByRow, n);
            }
            results.push_back(r);
        }
    } catch (const std::exception& e) {
        say(QStringLiteral("bench_corrections: %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }
    if (results.size() >= 2) {
        const SizeResult& small = results.front();
        const SizeResult& large = results.back();
        auto ratio = [&](double a, double b) {
            return usEach(b, large.n) / usEach(a, small.n);
        };
        const double markRatio = ratio(small.markAllSeconds, large.markAllSeconds);
        say(QStringLiteral("Cost per row, N = %1 against N = %2 (aim: at most %3):")
                .arg(large.n)
                .arg(small.n)
                .arg(kFlatAim));
        say(QStringLiteral("  Marcar todos %1 (the first click %2); grouped %3")
                .arg(fixed(markRatio, 2), fixed(ratio(small.firstMarkSeconds, large.firstMarkSeconds), 2),
                     fixed(ratio(small.grouped.seconds, large.grouped.seconds), 2)));
        if (rowByRow) {
            say(QStringLiteral("  row by row %1 (no aim)")
                    .arg(fixed(ratio(small.rowByRow.seconds, large.rowByRow.seconds), 2)));
        }
    }
    return 0;
}
