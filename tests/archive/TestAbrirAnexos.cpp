/*
 * Opens the attachments register for the current record of a data set through
 * `TArquivos::AbrirAnexos`, then checks what the register was given, which dialogs it raised, and
 * whether the data set was reloaded afterwards; it also checks the form's layout and the global
 * `FCadImagemDocs` pointer. The fixture creates four tables covering a two-column key, a
 * one-column key, no index columns and no primary key. `abre` runs the real form: a zero-delay
 * timer fires inside the register's modal loop, copies its values, runs an optional action and
 * clicks "&Sair" so the call returns. `abreContando` uses `TelaContada` instead, which only counts
 * and never blocks.
 */
#include "archive/UClasse_Arquivos.h"
#include "archive/forms/AbreCadImagemDocs.h"
#include "archive/forms/UCadImagemDocs.h"

#include "fixtures/ProductEnvironment.h"
#include "platform/datasets/DatabaseError.h"
#include "platform/datasets/FetchedDataSet.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

using fixtures::ProductEnvironment;
using platform::DialogButton;
using platform::DialogKind;
using platform::data::FetchedDataSet;

namespace {

// Counts the registers it was asked to show, without showing any.
class TelaContada final : public TelaCadImagemDocs {
public:
    // Returns at once, so `AbrirAnexos` continues without a modal loop.
    void mostraModal(const ValoresCadImagemDocs&) override { ++vezes; }
    int vezes = 0;
};

// The register's values as it held them while shown.
struct Visto : ValoresCadImagemDocs {
    // Whether the form was the active modal widget when its values were copied.
    bool modal = false;
};

class RegistroDeAnexos : public ::testing::Test {
protected:
    // Table names and their index columns differ per table (suffixes DCH, UMA, SCH) so the test
    // shows which columns were picked. In UMA_CHAVE the document index comes before the image
    // index, so values must be matched by name, not position.
    void SetUp() override {
        for (const char* ddl : {
                 // The key is (A, B) although B comes first among the columns.
                 "CREATE TABLE DUAS_CHAVES (B INTEGER NOT NULL, A INTEGER NOT NULL, NOME VARCHAR(20), "
                 "INDICE_IMG_DCH INTEGER, INDICE_DOC_DCH INTEGER, CONSTRAINT PK_DUAS_CHAVES PRIMARY KEY (A, "
                 "B))",
                 "CREATE TABLE UMA_CHAVE (COD INTEGER NOT NULL PRIMARY KEY, INDICE_DOC_UMA INTEGER, "
                 "INDICE_IMG_UMA INTEGER)",
                 "CREATE TABLE SEM_INDICE (COD INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))",
                 "CREATE TABLE SEM_CHAVE (COD INTEGER, INDICE_IMG_SCH INTEGER)",
             }) {
            env.main().execute(QString::fromLatin1(ddl));
        }
        // The second DUAS_CHAVES row is A=10, B=3 with a NULL image index; SEM_CHAVE has a row but
        // no primary key.
        for (const char* dml : {
                 "INSERT INTO DUAS_CHAVES VALUES (1, 4, 'quatro', 20, 21)",
                 "INSERT INTO DUAS_CHAVES VALUES (3, 10, 'dez', NULL, 7)",
                 "INSERT INTO UMA_CHAVE VALUES (5, 9, 8)",
                 "INSERT INTO SEM_INDICE VALUES (6, 'seis')",
                 "INSERT INTO SEM_CHAVE VALUES (7, 70)",
             }) {
            env.main().execute(QString::fromLatin1(dml));
        }
        chamador.setObjectName(QStringLiteral("FCadTeste"));
        chamador.setWindowTitle(QStringLiteral("Cadastro de Teste"));
    }

    FetchedDataSet conjunto(const QString& sql) {
        // The query runs against the fixture's main connection when the data set opens, so the
        // data set must not outlive the fixture.
        return FetchedDataSet([this, sql] { return env.tdm.Conexao.select(sql); });
    }

    // Opens the register with the real form; `enquantoAberto` runs while it
    // is shown, then "&Sair" closes it.
    bool abre(FetchedDataSet& dados, const QString& tabela, Visto& visto,
              const std::function<void()>& enquantoAberto = {}) {
        // A zero-delay timer runs only once an event loop turns, which here is the modal loop the
        // register starts inside `AbrirAnexos`.
        QTimer::singleShot(0, [&] {
            TFCadImagemDocs* form = FCadImagemDocs;
            if (form == nullptr) {
                ADD_FAILURE() << "the register is not shown";
                return;
            }
            // Copies only the base part of the form's values, before `enquantoAberto` can change
            // anything.
            static_cast<ValoresCadImagemDocs&>(visto) = *form;
            visto.modal = QApplication::activeModalWidget() == form;
            if (enquantoAberto) {
                enquantoAberto();
            }
            // Clicking "&Sair" ends the modal loop, which lets `AbrirAnexos` return.
            form->findChild<QPushButton*>(QStringLiteral("BtnSair"))->click();
        });
        AbreCadImagemDocs tela(&chamador);
        TArquivos arquivos(env.tdm, env.dmArq, env.contexto, &tela);
        // "DOC" and 1 come back in `TipoAba` and `NovoAtend`.
        const bool aberto = arquivos.AbrirAnexos(dados, QStringLiteral("DOC"), 1, tabela, chamador);
        // After closing, the register has cleared the global pointer, as the
        // `DestroyClearsTheGlobal` test shows for deletion.
        EXPECT_EQ(FCadImagemDocs, nullptr);
        return aberto;
    }

    bool abreContando(FetchedDataSet& dados, const QString& tabela) {
        TArquivos arquivos(env.tdm, env.dmArq, env.contexto, &contada);
        // Passes "IMG" and 0 and uses the counting screen, so no timer or button click is needed.
        return arquivos.AbrirAnexos(dados, QStringLiteral("IMG"), 0, tabela, chamador);
    }

    ProductEnvironment env;
    QWidget chamador;
    TelaContada contada;
};

TEST_F(RegistroDeAnexos, TwoColumnKeyInKeyOrderAndANullImageIndex) {
    FetchedDataSet dados = conjunto(QStringLiteral("SELECT * FROM DUAS_CHAVES ORDER BY A"));
    dados.open();
    // Record numbers start at zero: with ORDER BY A this is A=10, B=3.
    dados.setRecNo(1);
    Visto visto;
    ASSERT_TRUE(abre(dados, QStringLiteral("DUAS_CHAVES"), visto));
    EXPECT_TRUE(visto.modal);
    // Key columns follow the primary key order (A, B), not the table's column order, joined by
    // '|', so the record key is "10|3".
    EXPECT_EQ(visto.CHAVE_PAI, QStringLiteral("A||'|'||B"));
    EXPECT_EQ(visto.REGISTRO_PAI, QStringLiteral("10|3"));
    // A NULL index is given to the register as "0".
    EXPECT_EQ(visto.INDICE_IMG, QStringLiteral("0"));
    EXPECT_EQ(visto.INDICE_DOC, QStringLiteral("7"));
    EXPECT_EQ(visto.ANEXO_PAI_IMG, QStringLiteral("INDICE_IMG_DCH"));
    EXPECT_EQ(visto.ANEXO_PAI_DOC, QStringLiteral("INDICE_DOC_DCH"));
    EXPECT_EQ(visto.TABELA_PAI, QStringLiteral("DUAS_CHAVES"));
    EXPECT_EQ(visto.TipoAba, QStringLiteral("DOC"));
    EXPECT_EQ(visto.NovoAtend, 1);
    EXPECT_FALSE(visto.TipoTela.isValid());
    // The caller's object name and title are passed on as the calling form's name and title.
    EXPECT_EQ(visto.VAR_FORM, QStringLiteral("FCadTeste"));
    EXPECT_EQ(visto.VAR_TIT_FORM, QStringLiteral("Cadastro de Teste"));
    EXPECT_TRUE(env.dialogs.shown().empty());
}

TEST_F(RegistroDeAnexos, OneColumnKeyAndATableWithoutIndexColumns) {
    FetchedDataSet uma = conjunto(QStringLiteral("SELECT * FROM UMA_CHAVE"));
    uma.open();
    Visto visto;
    // The data set was not positioned, so its first record (COD 5) is used.
    ASSERT_TRUE(abre(uma, QStringLiteral("UMA_CHAVE"), visto));
    EXPECT_EQ(visto.CHAVE_PAI, QStringLiteral("COD"));
    EXPECT_EQ(visto.REGISTRO_PAI, QStringLiteral("5"));
    EXPECT_EQ(visto.INDICE_IMG, QStringLiteral("8"));
    EXPECT_EQ(visto.INDICE_DOC, QStringLiteral("9"));

    FetchedDataSet sem = conjunto(QStringLiteral("SELECT * FROM SEM_INDICE"));
    sem.open();
    // `visto` is overwritten as a whole, so the invalid values below come from this second
    // opening, not left over from the first.
    ASSERT_TRUE(abre(sem, QStringLiteral("SEM_INDICE"), visto));
    EXPECT_EQ(visto.REGISTRO_PAI, QStringLiteral("6"));
    for (const QVariant* indice :
         {&visto.INDICE_DOC, &visto.INDICE_IMG, &visto.ANEXO_PAI_DOC, &visto.ANEXO_PAI_IMG}) {
        EXPECT_FALSE(indice->isValid());
    }
}

TEST_F(RegistroDeAnexos, NoKeyFoundOrNoRecordShowsItsDialogAndNoRegister) {
    // Every dialog is answered with Ok so neither call blocks.
    env.dialogs.answerAnyWith(DialogButton::Ok);
    FetchedDataSet semChave = conjunto(QStringLiteral("SELECT * FROM SEM_CHAVE"));
    semChave.open();
    FetchedDataSet inexistente = conjunto(QStringLiteral("SELECT * FROM SEM_INDICE"));
    inexistente.open();
    // SEM_CHAVE has no primary key, so no key columns are found.
    EXPECT_FALSE(abreContando(semChave, QStringLiteral("SEM_CHAVE")));
    // Names are compared as the system tables keep them.
    EXPECT_FALSE(abreContando(inexistente, QStringLiteral("sem_indice")));
    // Both failures raise the same message, and the register is never shown.
    ASSERT_EQ(env.dialogs.shown().size(), 2u);
    for (const auto& dialogo : env.dialogs.shown()) {
        EXPECT_EQ(dialogo.kind, DialogKind::MessageComponent);
        EXPECT_EQ(dialogo.text,
                  QStringLiteral("Erro ao carregar as definições do Registro. Contate o Suporte!"));
    }
    EXPECT_EQ(contada.vezes, 0);
}

TEST(RegistroDeAnexosSemBanco, EmptyDataSetWarnsAndRunsNoQuery) {
    ProductEnvironment::Options semBancos;
    semBancos.mainDatabase = false;
    semBancos.archiveDatabase = false;
    ProductEnvironment env(semBancos);
    env.dialogs.answerNext(DialogButton::Ok);
    // A data set with no rows.
    FetchedDataSet vazio([] { return platform::fb::RowSet(); });
    vazio.open();
    TelaContada contada;
    QObject chamador;
    TArquivos arquivos(env.tdm, env.dmArq, env.contexto, &contada);
    EXPECT_FALSE(arquivos.AbrirAnexos(vazio, QString(), QString(), QStringLiteral("UMA_CHAVE"), chamador));
    ASSERT_EQ(env.dialogs.shown().size(), 1u);
    EXPECT_EQ(env.dialogs.shown()[0].kind, DialogKind::MessageComponent);
    EXPECT_EQ(env.dialogs.shown()[0].icon, platform::DialogIcon::Warning);
    EXPECT_EQ(env.dialogs.shown()[0].text,
              QStringLiteral("Escolha um registro antes de Visualizar/Inserir os Anexos!"));
    // The warning comes before any query, so the main connection is never opened.
    EXPECT_FALSE(env.tdm.Conexao.connected());
    EXPECT_EQ(contada.vezes, 0);
}

TEST_F(RegistroDeAnexos, AKeyColumnTheDataSetLacksReachesTheCaller) {
    FetchedDataSet parcial = conjunto(QStringLiteral("SELECT A, NOME FROM DUAS_CHAVES"));
    parcial.open();
    // The key needs B, which this data set lacks; the database error reaches the caller without a
    // dialog.
    EXPECT_THROW(abreContando(parcial, QStringLiteral("DUAS_CHAVES")), platform::data::DatabaseError);
    EXPECT_TRUE(env.dialogs.shown().empty());
    EXPECT_EQ(contada.vezes, 0);
}

TEST_F(RegistroDeAnexos, DataSetRefreshedAfterwardsOnlyWithoutUnsavedWork) {
    struct Caso {
        const char* nome;
        std::function<void(FetchedDataSet&)> prepara;
        bool atualizado;
    };
    // Only the browse case expects a reload; editing, a posted but pending change, and an insert
    // must each be left as they were.
    const Caso casos[] = {
        {"consulta", [](FetchedDataSet&) {}, true},
        {"edição", [](FetchedDataSet& d) { d.edit(); }, false},
        {"alteração pendente",
         [](FetchedDataSet& d) {
             d.edit();
             d.setFieldText(QStringLiteral("INDICE_DOC_DCH"), QStringLiteral("22"));
             d.post();
         },
         false},
        {"inclusão",
         [](FetchedDataSet& d) {
             d.insert();
             d.setFieldText(QStringLiteral("A"), QStringLiteral("11"));
             d.setFieldText(QStringLiteral("B"), QStringLiteral("1"));
         },
         false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Resets the name, because the previous case's register changed it to 'novo'.
        env.main().execute(QStringLiteral("UPDATE DUAS_CHAVES SET NOME = 'quatro'"));
        FetchedDataSet dados = conjunto(QStringLiteral("SELECT * FROM DUAS_CHAVES ORDER BY A"));
        dados.open();
        caso.prepara(dados);
        const auto estado = dados.state();
        const int alteracoes = dados.changeCount();
        Visto visto;
        // Changes the name in the database while the register is shown; only a reload afterwards
        // can make the data set see it.
        ASSERT_TRUE(abre(dados, QStringLiteral("DUAS_CHAVES"), visto, [this] {
            env.main().execute(QStringLiteral("UPDATE DUAS_CHAVES SET NOME = 'novo'"));
        }));
        if (caso.atualizado) {
            dados.setRecNo(0);
            EXPECT_EQ(dados.fieldAsText(QStringLiteral("NOME")), QStringLiteral("novo"));
        } else {
            EXPECT_EQ(dados.state(), estado);
            EXPECT_EQ(dados.changeCount(), alteracoes);
            // Cancelling drops the edit or insert; the first row still reading 'quatro' shows the
            // data set was not reloaded.
            dados.cancel();
            dados.setRecNo(0);
            EXPECT_EQ(dados.fieldAsText(QStringLiteral("NOME")), QStringLiteral("quatro"));
        }
    }
}

TEST(FormCadImagemDocs, LayoutKeysAndScreenshot) {
    QWidget principal;
    principal.resize(800, 600);
    TFCadImagemDocs form(&principal);
    // Set by hand because the form is built directly here, not through `AbrirAnexos`.
    FCadImagemDocs = &form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    EXPECT_EQ(form.windowTitle(), QStringLiteral("Cadastro de Imagens e Documentos"));
    EXPECT_EQ(form.size(), QSize(462, 150));
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowCloseButtonHint);
    auto* painel = form.findChild<QFrame*>(QStringLiteral("RzPanel2"));
    ASSERT_NE(painel, nullptr);
    // The button panel sits at the bottom: 39 pixels high, starting at 150 - 39 = 111.
    EXPECT_EQ(painel->geometry(), QRect(0, 150 - 39, 462, 39));

    struct Botao {
        const char* nome;
        const char* titulo;
    };
    const Botao botoes[] = {{"BtnConfirma", "&Confirma"}, {"BtnCancela", "Ca&ncela"}, {"BtnSair", "&Sair"}};
    std::vector<QPushButton*> achados;
    for (const Botao& b : botoes) {
        auto* botao = painel->findChild<QPushButton*>(QString::fromLatin1(b.nome));
        ASSERT_NE(botao, nullptr) << b.nome;
        EXPECT_EQ(botao->text(), QString::fromLatin1(b.titulo));
        EXPECT_EQ(botao->size(), QSize(100, 31));
        EXPECT_TRUE(botao->font().bold());
        // The disabled icon must differ from the normal one, so each button shows two states.
        EXPECT_FALSE(botao->icon().pixmap(16, 16, QIcon::Disabled).toImage() ==
                     botao->icon().pixmap(16, 16, QIcon::Normal).toImage())
            << b.nome << ": two states";
        achados.push_back(botao);
    }
    // Right-aligned, the margins between them: 1 + 1, 10 + 1, and 1 + the
    // panel's two-pixel border at the right edge.
    EXPECT_EQ(achados[2]->geometry().right(), 462 - 1 - 2 - 1);
    // The gap between the second and third buttons is 1 + 10 + 1 = 12 pixels.
    EXPECT_EQ(achados[1]->geometry().right() + 1 + 10 + 1, achados[2]->geometry().left());
    EXPECT_EQ(achados[0]->geometry().right() + 1 + 1 + 1, achados[1]->geometry().left());
    EXPECT_EQ(achados[0]->geometry().top(), 4);
    EXPECT_EQ(achados[0]->nextInFocusChain(), achados[1]);
    EXPECT_EQ(achados[1]->nextInFocusChain(), achados[2]);

    const QString pasta = QStringLiteral(CARGA_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(pasta));
    const QPixmap imagem = form.grab();
    EXPECT_EQ(imagem.size(), QSize(462, 150));
    // Saves the window grab as a PNG under `CARGA_SCREENSHOT_DIR`.
    EXPECT_TRUE(imagem.save(pasta + QStringLiteral("/TFCadImagemDocs.png"), "PNG"));

    // Esc presses "Ca&ncela", which does nothing; "&Sair" closes.
    QSignalSpy cancela(achados[1], &QPushButton::clicked);
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_EQ(cancela.count(), 1);
    EXPECT_TRUE(form.isVisible());
    achados[0]->click();
    // "&Confirma" does not close the form either.
    EXPECT_TRUE(form.isVisible());
    achados[2]->click();
    EXPECT_FALSE(form.isVisible());
    // Closing only hides the form, so the global still points at it.
    EXPECT_EQ(FCadImagemDocs, &form);
}

TEST(FormCadImagemDocs, DestroyClearsTheGlobal) {
    auto* form = new TFCadImagemDocs;
    FCadImagemDocs = form;
    delete form;
    // Deleting the form clears the global pointer.
    EXPECT_EQ(FCadImagemDocs, nullptr);
}

} // namespace
