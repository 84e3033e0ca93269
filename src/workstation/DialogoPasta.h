#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QFileSystemModel;
class QLineEdit;
class QTreeView;

// How the main window asks the operator for a folder: given the window and
// the folder to start at, the folder confirmed (absolute, native
// separators, possibly one that does not exist yet), or nothing when the
// operator cancels. Tests put their own in place of the dialog.
using SeletorPasta = std::function<std::optional<QString>(QWidget* pai, const QString& inicio)>;

// The folder picker: the tree of local folders and an edit in which the
// operator may also type a folder that does not exist yet. (The platform's
// own directory dialog refuses such a folder.)
class DialogoPasta : public QDialog {
    Q_OBJECT
public:
    DialogoPasta(const QString& inicio, QWidget* parent = nullptr);

    // The confirmed folder; empty when the edit is blank.
    QString pasta() const;

    // Runs the dialog modally: the SeletorPasta of the program.
    static std::optional<QString> escolhe(QWidget* pai, const QString& inicio);

private:
    void pastaSelecionada();

    QFileSystemModel* m_modelo;
    QTreeView* m_arvore;
    QLineEdit* m_edit;
};
