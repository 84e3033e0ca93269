#include "TContador.h"

#include <QTime>

namespace {

const QString kZero = QStringLiteral("00:00:00");

// The operators' time format: hours, minutes and seconds, hours from 0 to
// 23, with or without a leading zero.
std::optional<QTime> comoHora(const QString& texto) {
    for (const QString& formato : {QStringLiteral("H:mm:ss"), QStringLiteral("H:mm")}) {
        const QTime hora = QTime::fromString(texto.trimmed(), formato);
        if (hora.isValid()) {
            return hora;
        }
    }
    return std::nullopt;
}

} // namespace

TContador::TContador(QLabel* lbl, Espera espera)
    : LBL(lbl), m_espera(espera ? std::move(espera) : Espera([] { QThread::msleep(1000); })) {
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TContador::run() {
    while (!isInterruptionRequested()) {
        const std::optional<QString> texto = DecrementaTempo();
        if (!texto) {
            return;
        }
        if (*texto == kZero) {
            requestInterruption();
        }
        m_espera();
    }
}

std::optional<QString> TContador::DecrementaTempo() {
    const std::optional<QString> atual = leRotulo();
    if (!atual) {
        return std::nullopt;
    }
    const std::optional<QTime> hora = comoHora(*atual);
    if (!hora) {
        return std::nullopt;
    }
    // At zero it stays at zero rather than turning to the day's last second.
    const QTime nova = *hora == QTime(0, 0) ? *hora : hora->addSecs(-1);
    const QString texto = nova.toString(QStringLiteral("HH:mm:ss"));
    escreveRotulo(texto);
    return texto;
}

std::optional<QString> TContador::leRotulo() {
    std::optional<QString> texto;
    // This object lives on the thread that created it, the label's; the
    // label itself is touched only there, where its pointer is checked.
    QMetaObject::invokeMethod(
        this,
        [this, &texto] {
            if (LBL) {
                texto = LBL->text();
            }
        },
        Qt::BlockingQueuedConnection);
    return texto;
}

void TContador::escreveRotulo(const QString& texto) {
    QMetaObject::invokeMethod(
        this,
        [this, texto] {
            if (LBL) {
                LBL->setText(texto);
            }
        },
        Qt::BlockingQueuedConnection);
}
