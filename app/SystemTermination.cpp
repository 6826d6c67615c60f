#include "app/SystemTermination.h"

#include "platform/system/AppLifecycle.h"
#include "platform/system/RunningWork.h"
#include "app/MainWindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace qolt::app {

namespace {

// Closes the message boxes and file choices open now, as closing them by
// hand would: the questions of a run that is asked to stop answer themselves.
void closeOpenMessages()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        if (auto* box = qobject_cast<QMessageBox*>(w))
            box->reject();
        else if (auto* files = qobject_cast<QFileDialog*>(w))
            files->reject();
    }
}

} // namespace

void endAtSystemRequest()
{
    // A run on the stack is never closed under: it is asked to stop (its
    // open questions close), and the program ends once it has unwound.
    if (RunningWork::requestStop()) {
        closeOpenMessages();
        RunningWork::whenIdle(endAtSystemRequest);
        return;
    }
    // As "Sair" answered Yes: the window closes and every message loop, modal
    // ones included, ends; the connections close (rolling back what they hold
    // open) when the window is destroyed.
    if (FrmPrincipalvukqx)
        FrmPrincipalvukqx->close();
    requestTermination(0);
}

} // namespace qolt::app
