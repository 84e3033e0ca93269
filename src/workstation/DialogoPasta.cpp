/*
 * Builds a modal folder picker whose tree of local folders and free-text edit stay in step one way
 * only. Choosing a folder in the tree writes its native path into the edit, but typing never moves
 * the tree. pasta resolves the edit's text against the tree's current folder, and escolhe runs the
 * dialog and returns that result, or nothing.
 */
#include "DialogoPasta.h"

#include "platform/LocalPath.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

DialogoPasta::DialogoPasta(const QString& inicio, QWidget* parent)
    : QDialog(parent), m_modelo(new QFileSystemModel(this)), m_arvore(new QTreeView(this)),
      m_edit(new QLineEdit(this)) {
    setWindowTitle(QStringLiteral("Selecionar Diretório"));
    m_arvore->setObjectName(QStringLiteral("arvorePastas"));
    m_edit->setObjectName(QStringLiteral("edtPasta"));
    resize(440, 400);

    // Only directories and drives are listed, and NoDotAndDotDot keeps "." and ".." out of the
    // tree.
    m_modelo->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    // An empty root path makes the model cover the whole file system from the drives down, so any
    // start folder can be located.
    m_modelo->setRootPath(QString());
    m_arvore->setModel(m_modelo);
    // Every column after the name, such as size, type and date, is hidden.
    for (int coluna = 1; coluna < m_modelo->columnCount(); ++coluna) {
        m_arvore->hideColumn(coluna);
    }
    m_arvore->header()->hide();

    auto* rotulo = new QLabel(QStringLiteral("&Diretório:"), this);
    rotulo->setBuddy(m_edit);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    botoes->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rotulo);
    layout->addWidget(m_edit);
    layout->addWidget(m_arvore, 1);
    layout->addWidget(botoes);

    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // currentChanged fires for keyboard moves as well as clicks, so the edit follows either.
    connect(m_arvore->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &DialogoPasta::pastaSelecionada);

    // A folder the model cannot find, such as one that does not exist yet, gives an invalid index;
    // the tree then has no current folder and only the edit shows the start.
    const QModelIndex atual = m_modelo->index(QDir::cleanPath(platform::localPath(inicio)));
    if (atual.isValid()) {
        m_arvore->setCurrentIndex(atual);
        m_arvore->expand(atual);
        m_arvore->scrollTo(atual);
    }
    // This runs after setCurrentIndex, whose handler has already written the tree's path into the
    // edit, and it restores the text exactly as given.
    m_edit->setText(inicio);
}

void DialogoPasta::pastaSelecionada() {
    m_edit->setText(QDir::toNativeSeparators(m_modelo->filePath(m_arvore->currentIndex())));
}

QString DialogoPasta::pasta() const {
    const QString texto = m_edit->text().trimmed();
    if (texto.isEmpty()) {
        return {};
    }
    // A typed relative name is a folder under the one selected in the tree.
    const QString digitado = platform::localPath(texto);
    const QString absoluto =
        QFileInfo(digitado).isAbsolute()
            ? digitado
            : QDir(m_modelo->filePath(m_arvore->currentIndex())).absoluteFilePath(digitado);
    // cleanPath removes "." and ".." segments and doubled separators.
    return QDir::toNativeSeparators(QDir::cleanPath(absoluto));
}

std::optional<QString> DialogoPasta::escolhe(QWidget* pai, const QString& inicio) {
    DialogoPasta dialogo(inicio, pai);
    // A blank edit after OK counts the same as Cancel.
    if (dialogo.exec() != QDialog::Accepted || dialogo.pasta().isEmpty()) {
        return std::nullopt;
    }
    return dialogo.pasta();
}
