#pragma once

#include "TContador.h"

#include <QLabel>
#include <QThread>
#include <QWidget>

class BarraProgresso;

// The wait form: a small borderless window above all others that asks the
// operator to wait, with a message, an optional thin progress bar with its
// percentage, and a hidden time label that a count-down can lower. The
// button-face colour is its transparent colour: every pixel of exactly that
// colour, in the background picture too, lets the desktop show through.
class Tfrmaguarde : public QWidget {
    Q_OBJECT
public:
    // Where the form appears when shown: centred over the main window, or
    // where its user put it.
    enum class Posicao { poMainFormCenter, poDesigned };

    // Becomes the global frmaguarde, as creating it through the application
    // does.
    explicit Tfrmaguarde(QWidget* parent = nullptr);
    ~Tfrmaguarde() override;

    // Starts a count-down of LTempo of the global instance (lbl is not
    // used); the thread frees itself when it ends. The wait between steps
    // is one second unless another is given.
    TContador* RunThread(QThread::Priority Priority, QLabel* lbl, TContador::Espera espera = {});
    // Does nothing.
    void IniciaTempo(const QString& vModulo, const QString& vAplicacao);

    Posicao Position = Posicao::poMainFormCenter;
    bool ImagemPadrao = true;  // read by nothing
    TContador* cthr = nullptr; // assigned by nothing

    // The components, bottom of the drawing order first.
    QLabel* Image1;
    QLabel* LCab;
    QLabel* LPer;
    BarraProgresso* PB;
    QLabel* LMens1;
    QLabel* LMTempo;
    QLabel* LTempo;
    QLabel* LMens2;
    QLabel* LMens;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FormCreate();
    void FormShow();
    void PBChange(int Percent);
    void FormMouseMove(QMouseEvent* e);
    void FormClose();
    void FormDestroy();

    void ajustaRotulos();
    void atualizaMascara();

    QPoint m_pegada; // where a drag the system cannot start took the form
};

// The wait form that exists, or null.
extern Tfrmaguarde* frmaguarde;
