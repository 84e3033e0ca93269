#pragma once

#include <QProgressBar>

// A progress bar that counts parts: a total and the parts completed. A
// total of 0 shows an empty bar (a plain QProgressBar would turn it into
// a busy indicator).
class ProgressoPartes : public QProgressBar {
    Q_OBJECT
public:
    explicit ProgressoPartes(QWidget* parent = nullptr);

    void setTotalParts(int total);
    int totalParts() const { return m_total; }
    void setPartsComplete(int completas);
    int partsComplete() const { return m_completas; }

private:
    void atualiza();

    int m_total = 0;
    int m_completas = 0;
};
