#pragma once

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QThread>

#include <functional>
#include <optional>

// A count-down on a time label: once a second, on a thread of its own, it
// lowers the label's "hh:mm:ss" by one second, and ends about a second after
// the label shows "00:00:00". Every read and write of the label happens on
// the label's own (user-interface) thread; this thread only computes,
// compares and waits. It frees itself when it ends. It also ends when its
// label is destroyed or does not hold a time, leaving the label as it was.
class TContador : public QThread {
    Q_OBJECT
public:
    // The wait between two steps; one second unless another is given.
    using Espera = std::function<void()>;

    explicit TContador(QLabel* lbl, Espera espera = {});

    // Set before the thread starts.
    QPointer<QLabel> LBL;

protected:
    void run() override;

private:
    // The new text, or nothing when the label is gone or holds no time.
    std::optional<QString> DecrementaTempo();
    std::optional<QString> leRotulo();
    void escreveRotulo(const QString& texto);

    Espera m_espera;
};
