#pragma once

#include <QString>

#include <array>

// The columns of the error-log grid of the corrections tab, in order.
struct ColunaLog {
    QString campo;
    QString titulo;
    int largura = 0; // pixels; 0 keeps the grid's default
    bool visivel = true;
};

inline const std::array<ColunaLog, 6> kColunasLog = {{
    {QStringLiteral("TIPO_LOG"), QStringLiteral("....."), 20, true},
    {QStringLiteral("FORM_LOG"), QStringLiteral("Tela de Cadastro"), 200, true},
    {QStringLiteral("REG_LOG"), QStringLiteral("Detalhes do Registro / Arquivo"), 511, true},
    {QStringLiteral("PATH_LOG"), QStringLiteral("Caminho de Origem do Arquivo"), 600, true},
    {QStringLiteral("MSG_LOG"), QStringLiteral("Tipo de Erro"), 300, true},
    {QStringLiteral("DAT_LOG"), QString(), 0, false},
}};
