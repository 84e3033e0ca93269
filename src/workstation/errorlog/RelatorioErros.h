#pragma once

#include "platform/report/BandReport.h"

#include <QDateTime>
#include <QString>

// The totals of the report's summary: printed rows of each of the three
// kinds; rows of any other kind count in none.
struct TotaisRelatorio {
    int erros = 0;
    int advertencias = 0;
    int sucessos = 0;
};

TotaisRelatorio ContaTotais(const platform::report::DataSource& dados);

// The report "RELATORIO DE RESULTADOS DA IMPORTAÇÃO" over the error log:
// A4 landscape, grouped by TIPO_LOG and then FORM_LOG, with the operator's
// login after "Usuário:" and the date and time of printing.
platform::report::ReportLayout Relatorio(const QString& usuario, const QDateTime& emissao,
                                         const TotaisRelatorio& totais);
