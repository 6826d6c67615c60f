#include "app/GenerationRunWiring.h"

#include "app/AppConfig.h"
#include "app/GeneratedFilesList.h"
#include "app/MainWindow.h"

#include <QApplication>
#include <QPalette>

namespace qolt::app {

RunChoices choicesFrom(const TFrmPrincipalvukqx& w)
{
    RunChoices c;
    c.filterKind = w.rbfundo->isChecked() ? RunFilter::Kind::Fund : RunFilter::Kind::Entity;
    c.entityItem = w.cbent->currentText();
    c.fundCode = w.edfundo->text();
    c.bimesterIndex = w.bim_ref->currentIndex();
    c.original = w.RBOriginal->isChecked();
    c.outputFolder = w.edtLocal->text();
    for (const QCheckBox* box : w.PnGerar->findChildren<QCheckBox*>())
        if (box->isChecked() && !box->objectName().isEmpty())
            c.ticked << box->objectName();
    return c;
}

MainWindowRunPanel::MainWindowRunPanel(TFrmPrincipalvukqx& window) : m_w(window), m_wait(&window) {}

namespace {
// A bar out of its busy state (maximum 0), at `value` of `maximum`.
void resetBar(QProgressBar* bar, int maximum = 1, int value = 0)
{
    bar->setMaximum(maximum);
    bar->setValue(value);
}
} // namespace

void MainWindowRunPanel::clearFiles()
{
    m_w.ListaArquivos->clear();
    resetBar(m_w.p1);
    resetBar(m_w.p2);
    m_records = 0;
}

void MainWindowRunPanel::startFiles(int maximum)
{
    m_w.p1->setValue(0);
    m_records = 0;
    m_w.p2->setMaximum(maximum);
    m_w.p2->setValue(0);
}

void MainWindowRunPanel::stepFile()
{
    m_w.p1->setValue(m_w.p1->maximum());
    m_w.p2->setValue(m_w.p2->value() + 1);
}

void MainWindowRunPanel::setRecordsMaximum(int maximum)
{
    m_w.p1->setMaximum(maximum);
    m_w.p1->setValue(0);
    m_records = 0;
    m_barPacer.reset();
}

// The bar is counted per record but redrawn at most every 50 ms, and always
// at its last record, so that a finished file shows a full bar.
void MainWindowRunPanel::stepRecord()
{
    ++m_records;
    if (m_records >= m_w.p1->maximum() || m_barPacer.due())
        m_w.p1->setValue(m_records);
}

void MainWindowRunPanel::processEvents()
{
    if (m_eventsPacer.due())
        QCoreApplication::processEvents();
}

void MainWindowRunPanel::setLocked(bool locked)
{
    // The inputs that would let the user change the run or start another one.
    QList<QWidget*> inputs = {m_w.edfundo, m_w.cbent,  m_w.pesp,   m_w.bim_ref,  m_w.BtnDeducao, m_w.RBOriginal,
                              m_w.RBRegeracao, m_w.gerar, m_w.fechar, m_w.BTNENT, m_w.BTNREC,     m_w.BtnObra,
                              m_w.BtnImporta};
    // The buttons that open other work: a window opened during the run would
    // hold it in its own message loop.
    inputs << m_w.SpeedButton4 << m_w.SbUnid << m_w.SpeedButton2 << m_w.btncatec << m_w.SpeedButton3
           << m_w.SpeedButton5;
    for (const AnnexEntry& e : annexCatalogue())
        if (e.locked)
            if (QCheckBox* box = m_w.annexBox(e.box))
                inputs << box;
    for (QWidget* input : inputs)
        input->setEnabled(!locked);
    const QColor colour = QApplication::palette().color(locked ? QPalette::Button : QPalette::Base);
    for (QWidget* edit : QList<QWidget*>{m_w.edfundo, m_w.cbent, m_w.bim_ref}) {
        QPalette p = edit->palette();
        p.setColor(QPalette::Base, colour);
        edit->setPalette(p);
    }
}

void MainWindowRunPanel::lock()
{
    setLocked(true);
    if (!m_cursorSet) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursorSet = true;
    }
}

void MainWindowRunPanel::unlock()
{
    setLocked(false);
    // A run that ended before a file counted its records, or before the run
    // counted its files, leaves no bar in its busy state.
    for (QProgressBar* bar : {m_w.p1, m_w.p2})
        if (bar->maximum() == 0)
            resetBar(bar);
    if (m_cursorSet) {
        QApplication::restoreOverrideCursor();
        m_cursorSet = false;
    }
}

void MainWindowRunPanel::focus(const QString& control)
{
    if (QWidget* w = m_w.findChild<QWidget*>(control))
        w->setFocus();
}

RunServices programRunServices(TFrmPrincipalvukqx& window)
{
    RunServices s;
    s.RetornaCaminho = [](const QString& code) { return RetornaCaminho(code); };
    s.RetornaPastaIni = [](const QString& fileName) { return RetornaPastaIni(fileName); };
    // The window's store operations (the session's one store).
    s.XML_DB_EXISTE = [&window](const QString& full) { return window.XML_DB_EXISTE(full); };
    s.LOAD_XML_DB = [&window](ClientDataSet& cds, const QString& full) { window.LOAD_XML_DB(cds, full); };
    return s;
}

void runGeneration(TFrmPrincipalvukqx& window)
{
    MainWindowRunPanel panel(window);
    GenerationRun run(window.session(), programRunServices(window), panel, window.ListaArquivos);
    run.run(choicesFrom(window));
}

} // namespace qolt::app
