#pragma once

#include <QString>

// The folders that the company's own settings give the import when the
// source folder is "Definido pelo Sistema": the files folder (V06_PGR) as
// the source folder, the temporary folder (V08_PGR) and the folder of
// process attachments (PASTADIGITAL_CNF), each without its leading blanks.
//
// A null column leaves its value as it was; a company without a parameter
// row gets an empty source folder, and one without a legal-settings row an
// empty process folder. Each value is written as soon as its query has
// answered, so when the second query fails the first one's values stay, as
// the operator then sees them. Errors reach the caller.
void AplicaPastasEmpresa(const QString& empresa, QString& pathOrigem, QString& dirTemp,
                         QString& pastaDigital);
