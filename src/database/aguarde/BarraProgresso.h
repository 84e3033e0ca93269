#pragma once

#include <QColor>
#include <QWidget>

// A flat, thin progress bar: the done part in the bar colour over a white
// track, no percentage drawn on it. It tells when its percentage changes.
class BarraProgresso : public QWidget {
    Q_OBJECT
public:
    explicit BarraProgresso(QWidget* parent = nullptr);

    int Percent() const { return m_percent; }
    // Kept within 0 to 100; a change of value emits Change.
    void setPercent(int percent);
    void setBarColor(const QColor& cor);

Q_SIGNALS:
    void Change(int Percent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_percent = 0;
    QColor m_cor = Qt::blue;
};
