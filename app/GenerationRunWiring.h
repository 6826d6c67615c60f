#pragma once
// The "Gerar Arquivos" button of the main window: the user's choices read from
// the generator panel, the panel driven by the run, and the run itself.
#include "app/UAguardeVista.h"
#include "platform/system/UpdatePacer.h"
#include "run/GenerationRun.h"

namespace qolt::app {

class TFrmPrincipalvukqx;

// The choices of the generator panel: filter, entity item, fund, bimester,
// file type, output folder and every ticked check box by its name.
RunChoices choicesFrom(const TFrmPrincipalvukqx& window);

// The generator panel as a run drives it: the list of generated files, the
// progress bars p1 and p2, the lock of the panel's inputs with the wait cursor,
// the focus after a failed check, and pending window messages.
class MainWindowRunPanel : public RunPanel {
public:
    explicit MainWindowRunPanel(TFrmPrincipalvukqx& window);
    void clearFiles() override;
    void startFiles(int maximum) override;
    void stepFile() override;
    // The window's list steps p2 itself for every file it sees closed.
    void fileClosed() override {}
    void setRecordsMaximum(int maximum) override;
    void stepRecord() override;
    void processEvents() override;
    void lock() override;
    void unlock() override;
    void focus(const QString& control) override;
    WaitWindow* waitWindow() override { return &m_wait; }

private:
    void setLocked(bool locked);
    TFrmPrincipalvukqx& m_w;
    AguardeVistaWaitWindow m_wait;
    bool m_cursorSet = false;
    // Records run by the thousand per second: the bar and the window's
    // messages are served at most every 50 ms.
    int m_records = 0;
    UpdatePacer m_barPacer;
    UpdatePacer m_eventsPacer;
};

// The lookups of the run in the running program: folder codes, the
// configuration folder and the datapacket store through `window`.
RunServices programRunServices(TFrmPrincipalvukqx& window);

// gerarClick: runs the generation with the panel's choices on `Conexao` and
// leaves the run fields in the window (and the unit-level values) as the run
// set them. Errors inside a generator or an export reach the caller.
void runGeneration(TFrmPrincipalvukqx& window);

} // namespace qolt::app
