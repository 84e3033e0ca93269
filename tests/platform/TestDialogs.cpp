/*
 * Tests two implementations of the dialog interface: RecordingDialogs answers from a script and
 * records each dialog, and QtDialogs shows a real QMessageBox. Since QtDialogs::ask blocks in a
 * modal loop, each Qt test queues a zero-delay timer before calling it. The timer runs inside that
 * loop, finds the active modal box, and clicks or closes it.
 */
#include "platform/Dialogs.h"
#include "platform/widgets/QtDialogs.h"
#include "support/RecordingDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace platform;

// answerNext queues answers that are used in order. shown records kind and caption, and texts
// records the text of each dialog. scriptUsedUp reports that every queued answer was consumed.
TEST(RecordingDialogs, AnswersFromTheScriptAndRecordsEverything) {
    testsupport::RecordingDialogs dialogs;
    dialogs.answerNext(DialogButton::No);
    dialogs.answerNext(DialogButton::Yes);
    EXPECT_EQ(dialogs.ask(DialogKind::MessageComponent, QStringLiteral("Confirmação"),
                          QStringLiteral("Primeira?"), DialogButton::Yes | DialogButton::No),
              DialogButton::No);
    EXPECT_EQ(dialogs.ask(DialogKind::SystemMessageBox, QStringLiteral("Atenção"), QStringLiteral("Segunda?"),
                          DialogButton::Yes | DialogButton::No),
              DialogButton::Yes);
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[1].kind, DialogKind::SystemMessageBox);
    EXPECT_EQ(dialogs.shown()[1].caption, QStringLiteral("Atenção"));
    EXPECT_EQ(dialogs.texts(), QStringList({QStringLiteral("Primeira?"), QStringLiteral("Segunda?")}));
    EXPECT_TRUE(dialogs.scriptUsedUp());
}

// A dialog with no scripted answer is a non-fatal failure mentioning "unexpected dialog". After
// answerAnyWith, the same call returns that button instead.
TEST(RecordingDialogs, AnUnexpectedDialogFailsTheTest) {
    testsupport::RecordingDialogs dialogs;
    EXPECT_NONFATAL_FAILURE(
        dialogs.inform(DialogKind::StandardDialog, QStringLiteral("Erro"), QStringLiteral("inesperado")),
        "unexpected dialog");
    dialogs.answerAnyWith(DialogButton::Cancel);
    EXPECT_EQ(dialogs.inform(DialogKind::StandardDialog, QStringLiteral("Erro"), QStringLiteral("tolerado")),
              DialogButton::Cancel);
}

namespace {

// Clicks the button of the open message box whose text is `label`.
void clickWhenShown(const QString& label, QString* seenText, QString* seenCaption) {
    // If the box is not up yet, the lambda schedules itself again. The pointers refer to the
    // caller's locals, which stay alive because ask blocks until the box closes. Labels must match
    // exactly, mnemonic '&' included. When no button matches, reject closes the box so the test
    // ends and the result check fails.
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            clickWhenShown(label, seenText, seenCaption);
            return;
        }
        *seenText = box->text();
        *seenCaption = box->windowTitle();
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == label) {
                b->click();
                return;
            }
        }
        box->reject();
    });
}

} // namespace

// Buttons appear with Portuguese labels, and each click must come back as its DialogButton. only
// builds a set holding one button.
TEST(QtDialogs, ShowsTheTextAndReturnsTheClickedButton) {
    QtDialogs dialogs;
    struct Case {
        DialogButtons choices;
        QString click;
        DialogButton expected;
    };
    const Case cases[] = {
        {DialogButton::Yes | DialogButton::No, QStringLiteral("&Não"), DialogButton::No},
        {DialogButton::Yes | DialogButton::No, QStringLiteral("&Sim"), DialogButton::Yes},
        {DialogButton::Ok | DialogButton::Cancel, QStringLiteral("Cancelar"), DialogButton::Cancel},
        {only(DialogButton::Ok), QStringLiteral("OK"), DialogButton::Ok},
    };
    for (const auto& c : cases) {
        QString text;
        QString caption;
        clickWhenShown(c.click, &text, &caption);
        EXPECT_EQ(dialogs.ask(DialogKind::StandardDialog, QStringLiteral("Confirmação"),
                              QStringLiteral("Deseja continuar?"), c.choices),
                  c.expected)
            << c.click.toStdString();
        EXPECT_EQ(text, QStringLiteral("Deseja continuar?"));
        EXPECT_EQ(caption, QStringLiteral("Confirmação"));
    }
}

// A program the system asked to end has no one to answer its dialogs: the
// one up is closed, and each later one answers at once, as closing it
// would, without a box.
TEST(QtDialogs, DismissedDialogsAnswerAsClosingThemWouldWithoutWaiting) {
    // dismissAll closes the box that is up, and ask returns No even though Yes was given as
    // default, as closing the box would.
    QtDialogs dialogs;
    bool dismissed = false;
    QTimer::singleShot(0, [&] {
        ASSERT_NE(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()), nullptr);
        dialogs.dismissAll();
        dismissed = true;
    });
    EXPECT_EQ(dialogs.ask(DialogKind::MessageComponent, QStringLiteral("Confirmação"),
                          QStringLiteral("Prosseguir?"), DialogButton::Yes | DialogButton::No,
                          DialogButton::Yes),
              DialogButton::No);
    EXPECT_TRUE(dismissed);

    struct Case {
        DialogButtons choices;
        DialogButton expected;
    };
    const Case cases[] = {
        {DialogButton::Yes | DialogButton::No, DialogButton::No},
        {DialogButton::Ok | DialogButton::Cancel, DialogButton::Cancel},
        {only(DialogButton::Ok), DialogButton::Ok},
    };
    bool boxShown = false;
    // With an interval of 0 the watcher fires on every pass of the event loop. Any box that did
    // open is closed and noted instead of blocking the test.
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            boxShown = true;
            box->close();
        }
    });
    watcher.start(0);
    for (const auto& c : cases) {
        EXPECT_EQ(dialogs.ask(DialogKind::StandardDialog, QStringLiteral("Erro"), QStringLiteral("Depois"),
                              c.choices, DialogButton::Yes),
                  c.expected);
    }
    // Each later ask answered by choices alone, without a box: Yes|No gives No, Ok|Cancel gives
    // Cancel, Ok alone gives Ok.
    EXPECT_FALSE(boxShown);
}
