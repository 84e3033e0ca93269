#pragma once

#include <QString>

// Where the error messages send the operator for updates and support: the
// maker's web address and support e-mail, values of the installation kept
// in the program's own settings file ("CargaAnexos.ini", section "KVR",
// keys "SITEFABRICANTE" and "EMAILSUPORTE").
struct DadosFabricante {
    QString site;
    QString emailSuporte;
};

// Reads the two keys from the settings file at that path; a missing file,
// key or empty value gives the default.
DadosFabricante LeDadosFabricante(const QString& caminhoIni);
