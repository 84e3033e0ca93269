#pragma once

#include <QString>

class Tdm;

// The company's general parameters, the 21 values V01_PGR to V21_PGR of its
// row of GR_PARAMETROS, as texts. Loaded afresh by every VerConfig_PRIN.
class TGeral {
public:
    explicit TGeral(Tdm& dados) : m_dm(dados) {}

    // Errors of the connection or the query reach the caller; values read
    // before the error keep their text, the others stay empty.
    void VerConfig_PRIN(const QString& Empresa);

    QString v01, v02, v03, v04, v05, v06, v07, v08, v09, v10, v11, v12, v13, v14, v15, v16, v17, v18, v19,
        v20, v21;

private:
    QString* value(int n);

    Tdm& m_dm;
};
