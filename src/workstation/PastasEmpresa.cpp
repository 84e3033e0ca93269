/*
 * Fills the three folder values from two queries keyed by the company code. Only the first row of
 * each query is read, and qrPrin is reset after each one.
 */
#include "PastasEmpresa.h"

#include "AbreConsulta.h"

#include "database/SharedText.h"

void AplicaPastasEmpresa(const QString& empresa, QString& pathOrigem, QString& dirTemp,
                         QString& pastaDigital) {
    // The company code is the number read from GR_CAD_EMPRESA, written bare.
    const auto& parametros =
        AbreConsulta(0, QStringLiteral("SELECT   * FROM   GR_PARAMETROS WHERE   COD_EMP_PGR = ") + empresa);
    // When there is no row, only pathOrigem is cleared; dirTemp keeps whatever value it had.
    if (parametros.isEmpty()) {
        pathOrigem.clear();
    } else {
        const auto& v06 = parametros.first()[QStringLiteral("V06_PGR")];
        if (!v06.isNull()) {
            pathOrigem = RemoveEspacosEsq(v06.toString());
        }
        const auto& v08 = parametros.first()[QStringLiteral("V08_PGR")];
        if (!v08.isNull()) {
            dirTemp = RemoveEspacosEsq(v08.toString());
        }
    }
    qrPrin.reset();

    // It is cleared before the query runs, so a missing row, a null column or a failing query all
    // leave it empty.
    pastaDigital.clear();
    const auto& configuracoes = AbreConsulta(
        0,
        QStringLiteral("SELECT   PASTADIGITAL_CNF FROM   JU_CONFIGURACOES WHERE   COD_EMP_CNF = ") + empresa);
    if (!configuracoes.isEmpty()) {
        const auto& pasta = configuracoes.first()[QStringLiteral("PASTADIGITAL_CNF")];
        if (!pasta.isNull()) {
            pastaDigital = RemoveEspacosEsq(pasta.toString());
        }
    }
    qrPrin.reset();
}
