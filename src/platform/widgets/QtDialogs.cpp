/*
 * Shows a DialogRequest as a modal QMessageBox with Portuguese captions and maps the clicked
 * button back to a DialogButton. Buttons are added in the fixed order of kButtonTexts, not the
 * order of the request. dismissAll() rejects the box running in exec() through m_showing, and
 * makes every later show() return the closing answer.
 */
#include "QtDialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <array>
#include <utility>

namespace platform {

namespace {

// DialogIcon::None breaks out of the switch and gets NoIcon.
QMessageBox::Icon qtIcon(DialogIcon icon) {
    switch (icon) {
    case DialogIcon::Information:
        return QMessageBox::Information;
    case DialogIcon::Warning:
        return QMessageBox::Warning;
    case DialogIcon::Error:
        return QMessageBox::Critical;
    case DialogIcon::Question:
        return QMessageBox::Question;
    case DialogIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The operators read Portuguese; the captions of the buttons follow them.
const std::array<std::pair<DialogButton, const char*>, 8> kButtonTexts = {{
    {DialogButton::Yes, "&Sim"},
    {DialogButton::No, "&Não"},
    {DialogButton::Ok, "OK"},
    {DialogButton::Cancel, "Cancelar"},
    {DialogButton::Abort, "&Abortar"},
    {DialogButton::Retry, "&Repetir"},
    {DialogButton::Ignore, "&Ignorar"},
    {DialogButton::All, "&Todos"},
}};

// The role decides where the platform style places the button; Ignore is not listed and gets
// ActionRole.
QMessageBox::ButtonRole roleOf(DialogButton button) {
    switch (button) {
    case DialogButton::Yes:
    case DialogButton::Ok:
    case DialogButton::All:
    case DialogButton::Retry:
        return QMessageBox::AcceptRole;
    case DialogButton::No:
        return QMessageBox::NoRole;
    case DialogButton::Cancel:
    case DialogButton::Abort:
        return QMessageBox::RejectRole;
    default:
        return QMessageBox::ActionRole;
    }
}

bool offers(const DialogRequest& request, DialogButton button) {
    return (request.buttons & static_cast<DialogButtons>(button)) != 0;
}

// What closing the box without a click answers.
DialogButton closingAnswer(const DialogRequest& request) {
    // Cancel wins over No: a request with Yes, No and Cancel answers Cancel; one with neither
    // answers Ok, even when Ok is not offered.
    for (const DialogButton button : {DialogButton::Cancel, DialogButton::No}) {
        if (offers(request, button)) {
            return button;
        }
    }
    return DialogButton::Ok;
}

} // namespace

// Sets the flag first, so the show() whose exec() returns from this reject sees it and returns the
// closing answer instead of the clicked button.
void QtDialogs::dismissAll() {
    m_dismissed = true;
    if (m_showing) {
        m_showing->reject();
    }
}

DialogButton QtDialogs::show(const DialogRequest& request) {
    if (m_dismissed) {
        return closingAnswer(request);
    }
    QMessageBox box(qtIcon(request.icon), request.caption, request.text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    std::vector<std::pair<QAbstractButton*, DialogButton>> added;
    for (const auto& [button, text] : kButtonTexts) {
        if (!offers(request, button)) {
            continue;
        }
        QPushButton* widget = box.addButton(QString::fromUtf8(text), roleOf(button));
        added.emplace_back(widget, button);
        if (button == request.defaultButton) {
            box.setDefaultButton(widget);
        }
        if (button == DialogButton::Cancel || (button == DialogButton::No && !(request.buttons & 2))) {
            box.setEscapeButton(widget);
        }
    }
    // A request with no known button still gets one way to close the box, answered as Ok.
    if (added.empty()) {
        added.emplace_back(box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole), DialogButton::Ok);
    }
    // Lets dismissAll(), called while exec() runs, reach this box; it is cleared right after,
    // since the box lives in this stack frame.
    m_showing = &box;
    box.exec();
    m_showing = nullptr;
    if (m_dismissed) {
        return closingAnswer(request);
    }
    for (const auto& [widget, button] : added) {
        if (box.clickedButton() == widget) {
            return button;
        }
    }
    // No added button was clicked and there was no dismissal: Cancel if offered, else None.
    return offers(request, DialogButton::Cancel) ? DialogButton::Cancel : DialogButton::None;
}

} // namespace platform
