#include "platform/forms/WidgetDialogService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace qolt;

namespace {

// Shows `request` through the desktop service and, once the box is up, does
// `act` to it; returns the service's answer.
DialogButton answer(const MessageRequest& request, const std::function<void(QMessageBox&)>& act)
{
    bool acted = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || acted)
            return;
        acted = true;
        act(*box);
    });
    poll.start();
    WidgetDialogService service;
    const DialogButton result = service.message(request);
    EXPECT_TRUE(acted);
    return result;
}

void press(QMessageBox& box, QMessageBox::StandardButton which)
{
    box.button(which)->click();
}

} // namespace

TEST(WidgetDialogService, ClosingTheWindowAnswersAsTheRequestSays)
{
    MessageRequest choice;
    choice.caption = QStringLiteral("Escolha");
    choice.text = QStringLiteral("Uma ou outra?");
    choice.icon = DialogIcon::Question;
    choice.buttons = Yes | No;
    MessageRequest question = choice;
    choice.closingChoosesNothing = true;
    MessageRequest withCancel = question;
    withCancel.buttons = Yes | No | Cancel;

    const auto close = [](QMessageBox& box) { box.close(); };
    // The window system's close (the title bar's close button).
    const auto closeWindow = [](QMessageBox& box) { box.windowHandle()->close(); };
    const auto escape = [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); };
    // What the program does to the open boxes when it is asked to end.
    const auto reject = [](QMessageBox& box) { box.reject(); };
    const struct {
        const char* name;
        const MessageRequest& request;
        std::function<void(QMessageBox&)> act;
        DialogButton expected;
    } cases[] = {
        {"a choice closed", choice, close, NoButton},
        {"a choice closed by its window's close button", choice, closeWindow, NoButton},
        {"a choice escaped", choice, escape, NoButton},
        {"a choice rejected by the program", choice, reject, NoButton},
        {"a choice answered with Enter", choice, [](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Return); }, Yes},
        {"a choice answered Yes", choice, [](QMessageBox& b) { press(b, QMessageBox::Yes); }, Yes},
        {"a choice answered No", choice, [](QMessageBox& b) { press(b, QMessageBox::No); }, No},
        {"a question closed", question, close, No},
        {"a question with Cancel closed", withCancel, close, Cancel},
        {"a question escaped", question, escape, No},
        {"a question rejected by the program", question, reject, No},
        {"a question with Cancel escaped", withCancel, escape, Cancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(answer(c.request, c.act), c.expected);
    }
}
