/*
 * Builds the band layout of the import results report and counts its totals. Relatorio assembles
 * one band per part: the page header with title, date, time, user and page count; the column
 * captions; two group bands on TIPO_LOG and then FORM_LOG; the data band with record, message and
 * path; the totals summary; and the page footer. Positions are given on a 297 by 210 page with a
 * margin of 10. ContaTotais must run over the same data source the report prints, because the
 * summary shows only the numbers it is passed.
 */
#include "RelatorioErros.h"

#include <QColor>

using platform::report::Band;
using platform::report::Item;
using platform::report::PrintState;

namespace {

constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignTop;
// Left aligned and vertically centred, used for the column captions.
constexpr Qt::Alignment kCentred = Qt::AlignLeft | Qt::AlignVCenter;

// The system's 3-D light colour, behind the column captions.
const QColor kLuz3D(0xE3, 0xE3, 0xE3);
// One and a half pixels of the designer's 96 dots per inch.
constexpr double kRegraTotais = 1.5 * 25.4 / 96;

// Title on the left, and four caption and value pairs in a framed box at the right. The values are
// callbacks, so the page count is filled in when each page prints; for example, page 3 of 7 prints
// "3 de 7".
Band cabecalhoPagina(const QString& usuario, const QDateTime& emissao) {
    Band band;
    band.height = 18.3;
    band.items = {
        Item::label({3, 2, 118, 5.2}, 14, true, QStringLiteral("RELATORIO DE RESULTADOS DA IMPORTAÇÃO")),
        Item::label({3, 8.7, 118, 5.2}, 6, true, QString()),
        Item::frame({239.8, 0.3, 36, 17}),
    };
    struct Par {
        double y;
        QString rotulo;
        std::function<QString(const PrintState&)> valor;
        bool negrito;
    };
    // Date and time are formatted once and captured by value, so every page shows the same texts.
    const QString data = emissao.date().toString(QStringLiteral("dd/MM/yyyy"));
    const QString hora = emissao.time().toString(QStringLiteral("hh:mm:ss"));
    const Par pares[] = {
        {0.5, QStringLiteral("Data Emissão:"), [data](const PrintState&) { return data; }, false},
        {4.4, QStringLiteral("Hora:"), [hora](const PrintState&) { return hora; }, false},
        {8.7, QStringLiteral("Usuário:"), [usuario](const PrintState&) { return usuario; }, false},
        {12.8, QStringLiteral("Página(s):"),
         [](const PrintState& estado) {
             return QStringLiteral("%1 de %2").arg(estado.page).arg(estado.totalPages);
         },
         true},
    };
    // Each pair puts its caption at x 240.6 and its right-aligned value at 258.8, both at the
    // pair's y; only the page count is bold.
    for (const Par& par : pares) {
        band.items.push_back(Item::label({240.6, par.y, 17, 3.9}, 7, par.negrito, par.rotulo));
        band.items.push_back(Item::computed({258.8, par.y, 16, 3.9}, 7, par.negrito, par.valor, kRight));
    }
    return band;
}

Band cabecalhoColunas() {
    Band band;
    band.height = 5;
    band.items.push_back(Item::bar({0, 0.25, 276, 4.5}, kLuz3D));
    const std::pair<const char16_t*, std::pair<double, double>> titulos[] = {
        {u"Tipo", {1.3, 8.3}},
        {u"Tela", {10.4, 8.3}},
        {u"Registro", {19.7, 25.0}},
        {u"Descrição", {45.5, 25.0}},
        {u"Tipo de Erro", {111.7, 25.0}},
        {u"Caminho de Origem do Arquivo", {166.2, 45.1}},
    };
    for (const auto& [titulo, coluna] : titulos) {
        band.items.push_back(
            Item::label({coluna.first, 0, coluna.second, 5}, 8, true, QString::fromUtf16(titulo), kCentred));
    }
    return band;
}

// A group band on the field campo, printing its value in bold; FORM_LOG starts 4.5 further right
// than TIPO_LOG (5.8 against 1.3).
Band grupo(const QString& campo, double x, double largura) {
    Band band;
    band.height = 4;
    band.groupField = campo;
    band.items.push_back(Item::field({x, 0, largura, 4}, 7, true, campo));
    return band;
}

Band dados() {
    Band band;
    band.height = 4.4;
    band.items = {
        Item::field({1.8, 0, 107.8, 4.4}, 7, false, QStringLiteral("REG_LOG")),
        Item::field({111.1, 0, 54.6, 4.4}, 7, false, QStringLiteral("MSG_LOG")),
        Item::field({167.3, 0, 108.0, 4.4}, 7, false, QStringLiteral("PATH_LOG")),
    };
    return band;
}

// A rule kRegraTotais thick (1.5 × 25.4 / 96 ≈ 0.397), the caption TOTAIS, and three right-aligned
// captions with their counts, 4.4 apart.
Band sumario(const TotaisRelatorio& totais) {
    Band band;
    band.height = 17.6;
    band.items = {
        Item::line({1.3, 2}, 187.5, kRegraTotais),
        Item::label({1.3, 3.1, 30, 4}, 8, true, QStringLiteral("TOTAIS")),
    };
    const std::pair<double, std::pair<const char16_t*, int>> linhas[] = {
        {2.8, {u"Erros: ", totais.erros}},
        {7.2, {u"Advertências: ", totais.advertencias}},
        {11.6, {u"Sucessos: ", totais.sucessos}},
    };
    for (const auto& [y, linha] : linhas) {
        band.items.push_back(
            Item::label({138.7, y, 32.9, 4}, 8, true, QString::fromUtf16(linha.first), kRight));
        band.items.push_back(Item::label({172.4, y, 15, 4}, 8, true, QString::number(linha.second)));
    }
    return band;
}

Band rodape() {
    Band band;
    band.height = 5;
    band.items = {
        Item::line({0, 0}, 190),
        Item::label({1, 0.5, 24, 4}, 8, false, QStringLiteral("Data da Geração:")),
        Item::field({26, 0.5, 41, 4}, 7, false, QStringLiteral("DAT_LOG")),
    };
    return band;
}

} // namespace

// Counts over whatever rows the source exposes. Values other than ERRO, ADVERTENCIA and SUCESSO,
// such as OK or CORRIGIR, count in none.
TotaisRelatorio ContaTotais(const platform::report::DataSource& dados) {
    TotaisRelatorio totais;
    const QString tipo = QStringLiteral("TIPO_LOG");
    for (int linha = 0; linha < dados.rowCount(); ++linha) {
        const QString valor = dados.value(linha, tipo);
        if (valor == QStringLiteral("ERRO")) {
            ++totais.erros;
        } else if (valor == QStringLiteral("ADVERTENCIA")) {
            ++totais.advertencias;
        } else if (valor == QStringLiteral("SUCESSO")) {
            ++totais.sucessos;
        }
    }
    return totais;
}

// Holds the layout only; the rows come from the data source the prepared report is given.
platform::report::ReportLayout Relatorio(const QString& usuario, const QDateTime& emissao,
                                         const TotaisRelatorio& totais) {
    platform::report::ReportLayout layout;
    layout.title = QStringLiteral("RELATORIO DE RESULTADOS DA IMPORTAÇÃO");
    layout.paper = QSizeF(297, 210);
    layout.margin = 10;
    layout.pageHeader = cabecalhoPagina(usuario, emissao);
    layout.columnHeader = cabecalhoColunas();
    layout.groupHeaders = {grupo(QStringLiteral("TIPO_LOG"), 1.3, 166.3),
                           grupo(QStringLiteral("FORM_LOG"), 5.8, 162.1)};
    layout.data = dados();
    layout.summary = sumario(totais);
    layout.pageFooter = rodape();
    return layout;
}
