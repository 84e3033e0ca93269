/*
 * Loads the 21 parameter texts of one company's GR_PARAMETROS row through the main data module.
 * All 21 are cleared first, so a missing row or a NULL column leaves that text empty.
 */
#include "UClasse_Principal.h"

#include "UDM.h"

#include <array>

QString* TGeral::value(int n) {
    const std::array<QString*, 21> values = {&v01, &v02, &v03, &v04, &v05, &v06, &v07, &v08, &v09, &v10, &v11,
                                             &v12, &v13, &v14, &v15, &v16, &v17, &v18, &v19, &v20, &v21};
    // at() throws for n outside 1 to 21; n = 1 maps to index 0, which is v01.
    return values.at(static_cast<std::size_t>(n - 1));
}

void TGeral::VerConfig_PRIN(const QString& Empresa) {
    for (int n = 1; n <= 21; ++n) {
        value(n)->clear();
    }
    // The company code is a number and is written bare, as the product does.
    const auto rows =
        m_dm.Conexao.select(QStringLiteral("SELECT * FROM GR_PARAMETROS WHERE COD_EMP_PGR = ") + Empresa);
    if (rows.isEmpty()) {
        return;
    }
    const auto& row = rows.first();
    for (int n = 1; n <= 21; ++n) {
        // Padded to two digits, so n = 7 reads column V07_PGR.
        const auto& column = row[QStringLiteral("V%1_PGR").arg(n, 2, 10, QLatin1Char('0'))];
        if (!column.isNull()) {
            *value(n) = column.toString();
        }
    }
}
