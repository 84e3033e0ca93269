#pragma once

#include "archive/CadImagemDocs.h"

#include <QDialog>

class QFrame;
class QPushButton;

// The attachment register of a record. Here it only shows itself: its
// buttons but "&Sair" have no action, and it reads none of its public
// values (those of ValoresCadImagemDocs).
class TFCadImagemDocs : public QDialog, public ValoresCadImagemDocs {
    Q_OBJECT
public:
    explicit TFCadImagemDocs(QWidget* parent = nullptr);
    ~TFCadImagemDocs() override;

    void BtnSairClick();
    void FormDestroy();

    QFrame* RzPanel2;
    QPushButton* BtnConfirma;
    QPushButton* BtnCancela;
    QPushButton* BtnSair;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The one instance while it exists.
extern TFCadImagemDocs* FCadImagemDocs;
