#pragma once

#include <QString>

#include <optional>

// What the tool keeps between runs in "CargaAnexos.ini", section "KVR".
struct ConfiguracaoCarga {
    int comboOrigem = 0;               // "COMBOORIGEM": 0 system-defined source folder, 1 chosen
    std::optional<QString> pathOrigem; // "PATHORIGEM": read only in the chosen mode
    QString extImg;                    // "EXTIMG"
    QString extDoc;                    // "EXTDOC"
};

// The tool's own settings file beside the executable, read and written
// with the profile-file rules of the product's configuration.
class ConfigCargaAnexos {
public:
    // The file in the program folder.
    ConfigCargaAnexos();
    explicit ConfigCargaAnexos(QString caminho);

    const QString& caminho() const { return m_caminho; }

    // Missing keys give mode 0 and the default extension lists; a mode
    // that is not a whole number reads as 0.
    ConfiguracaoCarga le() const;

    // Writes the four keys in the order "COMBOORIGEM", "PATHORIGEM",
    // "EXTIMG", "EXTDOC" (an unset folder is written empty). False, with
    // erro() telling why, when the file cannot be written.
    bool grava(const ConfiguracaoCarga& valores);
    const QString& erro() const { return m_erro; }

private:
    QString m_caminho;
    QString m_erro;
};
