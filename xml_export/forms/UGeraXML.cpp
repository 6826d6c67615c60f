/*
 * Builds the XML generator dialog and serves as the view that a GeraXmlRun reports its progress
 * to. The constructor lays out the folder field, the document check boxes, two progress bars and
 * the buttons, and connects the buttons to their handlers. gerarClick reads the boxes, locks the
 * inputs and hands the folder and selection to m_run inside app::guarded. While the run goes on,
 * stepFile lets the window serve its events as often as m_eventsPacer allows, so a close request
 * can reach closeEvent. That request asks whether to stop, requests the stop and closes the window
 * once RunningWork reports idle.
 */
#include "xml_export/forms/UGeraXML.h"

#include "platform/files/LocalPath.h"
#include "platform/forms/FocusKeys.h"
#include "platform/system/AppLifecycle.h"
#include "platform/system/RunningWork.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qolt::xmlexport {

// Set by the constructor and cleared by the destructor only while it still points to that
// instance, so tearing down an older window never clears a newer one.
TFrmGeraXML* FrmGeraXML = nullptr;

TFrmGeraXML::TFrmGeraXML(sql::Backend& db, QWidget* owner)
    : FormDialog(owner), m_run(db, DialogService::instance(), this)
{
    FrmGeraXML = this;
    setObjectName(QStringLiteral("TFrmGeraXML"));
    setWindowTitle(QStringLiteral("Gerador XML"));

    PnTitulo = new QLabel(QStringLiteral("  Gerador de Arquivos XML"), this);
    PnTitulo->setObjectName(QStringLiteral("PnTitulo"));
    PnTitulo->setStyleSheet(QStringLiteral(
        "QLabel { color: white; font-weight: bold; padding: 8px;"
        " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1f2f4f, stop:1 #4a6a9a); }"));

    auto* group = new QGroupBox(this);
    RzPanel11 = new QLabel(QStringLiteral("Selecione o(s) Arquivo(s) a ser(em) Gerado(s)"), group);
    RzPanel11->setObjectName(QStringLiteral("RzPanel11"));
    Label3 = new QLabel(QStringLiteral("Pasta onde os arquivos serão salvos"), group);
    Label3->setObjectName(QStringLiteral("Label3"));
    edtLocal = new QLineEdit(group);
    edtLocal->setObjectName(QStringLiteral("edtLocal"));
    edtLocal->setReadOnly(true);
    // Routes this edit's key events through eventFilter, where they move the focus.
    edtLocal->installEventFilter(this);
    pesp = new QToolButton(group);
    pesp->setObjectName(QStringLiteral("pesp"));
    pesp->setText(QStringLiteral("..."));
    CkPPA = new QCheckBox(QStringLiteral("PPA"), group);
    CkPPA->setObjectName(QStringLiteral("CkPPA"));
    CkLDO = new QCheckBox(QStringLiteral("LDO"), group);
    CkLDO->setObjectName(QStringLiteral("CkLDO"));
    CkLOA = new QCheckBox(QStringLiteral("LOA"), group);
    CkLOA->setObjectName(QStringLiteral("CkLOA"));
    CkAnuais = new QCheckBox(QStringLiteral("Vodado Anuais"), group);
    CkAnuais->setObjectName(QStringLiteral("CkAnuais"));
    // Hidden and tristate; gerarClick counts only the full Checked state, so a partially checked
    // box selects nothing.
    CkAnuais->setTristate(true);
    CkAnuais->setVisible(false);

    auto* groupLayout = new QGridLayout(group);
    groupLayout->addWidget(RzPanel11, 0, 0, 1, 4);
    groupLayout->addWidget(Label3, 1, 0, 1, 4);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(edtLocal, 1);
    folderRow->addWidget(pesp);
    groupLayout->addLayout(folderRow, 2, 0, 1, 4);
    groupLayout->addWidget(CkPPA, 3, 0);
    groupLayout->addWidget(CkLDO, 3, 1);
    groupLayout->addWidget(CkLOA, 3, 2);
    groupLayout->addWidget(CkAnuais, 3, 3);

    lblArquivo = new QLabel(QStringLiteral("Arquivo Atual"), this);
    lblArquivo->setObjectName(QStringLiteral("lblArquivo"));
    QFont bold = lblArquivo->font();
    bold.setBold(true);
    lblArquivo->setFont(bold);
    p1 = new QProgressBar(this);
    p1->setObjectName(QStringLiteral("p1"));
    p1->setTextVisible(false);
    Label2 = new QLabel(QStringLiteral("Progresso Geral de Criação dos Arquivos de Envio ao Tribunal de Vodado"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    p2 = new QProgressBar(this);
    p2->setObjectName(QStringLiteral("p2"));
    p2->setTextVisible(false);
    // An empty range shows a busy bar in Qt; a bar with nothing to do stays still.
    p1->setRange(0, 1);
    p1->setValue(0);
    p2->setRange(0, 1);
    p2->setValue(0);

    gerar = new QPushButton(QStringLiteral("&Gerar XML"), this);
    gerar->setObjectName(QStringLiteral("gerar"));
    gerar->setFont(bold);
    fechar = new QPushButton(QStringLiteral("Fecha&r"), this);
    fechar->setObjectName(QStringLiteral("fechar"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(gerar);
    buttons->addWidget(fechar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PnTitulo);
    layout->addWidget(group);
    layout->addWidget(lblArquivo);
    layout->addWidget(p1);
    layout->addWidget(Label2);
    layout->addWidget(p2);
    layout->addLayout(buttons);
    // A window of fixed size, as nothing in it gains from another: no resize
    // border or grip along its bottom.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(edtLocal, pesp);
    setTabOrder(pesp, CkPPA);
    setTabOrder(CkPPA, CkLDO);
    setTabOrder(CkLDO, CkLOA);
    setTabOrder(CkLOA, gerar);
    setTabOrder(gerar, fechar);

    connect(gerar, &QPushButton::clicked, this, [this] { gerarClick(); });
    connect(fechar, &QPushButton::clicked, this, [this] { fecharClick(); });
    connect(pesp, &QToolButton::clicked, this, [this] { pespClick(); });
}

TFrmGeraXML::~TFrmGeraXML()
{
    if (FrmGeraXML == this)
        FrmGeraXML = nullptr;
}

void TFrmGeraXML::gerarClick()
{
    XmlSelection selection;
    // Only Qt::Checked counts as selected.
    selection.ppa = CkPPA->checkState() == Qt::Checked;
    selection.ldo = CkLDO->checkState() == Qt::Checked;
    selection.loa = CkLOA->checkState() == Qt::Checked;
    selection.anuais = CkAnuais->checkState() == Qt::Checked;
    // The window serves its messages during the run (a close request reaches
    // it), so nothing may start another run or change this one meanwhile.
    setLocked(true);
    // Restarts the pacing that stepFile uses for processEvents, so each run starts its own count.
    m_eventsPacer.reset();
    // An error ends the run where it happened (the documents written before stay)
    // and goes to the application's error handler.
    app::guarded([&] { m_run.run(edtLocal->text(), selection); });
    // Reached both when the run ends normally and when it ends by an error, because guarded hands
    // the error on rather than letting it leave this method.
    setLocked(false);
}

void TFrmGeraXML::setLocked(bool locked)
{
    // fechar is locked too, so fecharClick cannot close the run's datasets mid-run; the hidden
    // CkAnuais is included as well.
    for (QWidget* input : QList<QWidget*>{edtLocal, pesp, CkPPA, CkLDO, CkLOA, CkAnuais, gerar, fechar})
        input->setEnabled(!locked);
}

void TFrmGeraXML::reject()
{
    // During a run, Esc goes through close() so that closeEvent asks the stop question instead of
    // the dialog being rejected at once.
    if (RunningWork::active()) {
        close();
        return;
    }
    QDialog::reject();
}

void TFrmGeraXML::closeEvent(QCloseEvent* event)
{
    if (!RunningWork::active()) {
        QDialog::closeEvent(event);
        return;
    }
    // The event is refused in every case here; the window only closes later, from the whenIdle
    // callback.
    event->ignore();
    // A stop is already pending, so a repeated close request asks nothing again.
    if (m_closeAfterRun)
        return;
    // The default answer is No; on No the run simply continues.
    if (!DialogService::instance().askYesNo(QStringLiteral("Atenção"), kStopRunQuestion, DialogIcon::Question, No))
        return;
    m_closeAfterRun = true;
    RunningWork::requestStop();
    // The QPointer skips the callback if the window was destroyed before the work went idle.
    // Clearing m_closeAfterRun before close() lets closeEvent, now seeing no active work, close
    // normally.
    RunningWork::whenIdle([self = QPointer<TFrmGeraXML>(this)] {
        if (!self)
            return;
        self->m_closeAfterRun = false;
        self->close();
    });
}

void TFrmGeraXML::fecharClick()
{
    // The generators' own datasets close when they end; the run's stay open until here.
    m_run.closeDatasets();
    close();
}

void TFrmGeraXML::pespClick()
{
    const QString folder = DialogService::instance().chooseFolder(
        QStringLiteral("Selecione a Pasta onde os Arquivos Serão Gerados"), edtLocal->text());
    // An empty result means the choice was cancelled, and the current folder stays.
    if (!folder.isEmpty())
        edtLocal->setText(LocalPath::pickedFolder(folder));
}

bool TFrmGeraXML::eventFilter(QObject* watched, QEvent* event)
{
    // Enter or Down moves to the next control, Up to the previous one; unlike the
    // other edits, the key is not consumed.
    if (watched == edtLocal)
        MoveFocusByKey(watched, event);
    return QDialog::eventFilter(watched, event);
}

void TFrmGeraXML::setCurrentFile(const QString& caption)
{
    lblArquivo->setText(caption);
    // Paints at once, as the run holds the event loop except when stepFile lets events through.
    lblArquivo->repaint();
}

void TFrmGeraXML::setFileMaximum(int maximum)
{
    // Keeps the range non-empty: a maximum of 0 becomes the range 0..1, a still bar rather than
    // Qt's busy bar.
    p1->setMaximum(qMax(1, maximum));
}

void TFrmGeraXML::setFilePosition(int position)
{
    p1->setValue(position);
}

void TFrmGeraXML::stepFile()
{
    // This is the only progress call that lets the window serve its events; the others only set
    // values.
    p1->setValue(p1->value() + 1);
    if (m_eventsPacer.due())
        QCoreApplication::processEvents();
}

void TFrmGeraXML::setOverallMaximum(int maximum)
{
    p2->setMaximum(qMax(1, maximum));
}

void TFrmGeraXML::setOverallPosition(int position)
{
    p2->setValue(position);
}

void TFrmGeraXML::stepOverall()
{
    // Serves no events itself; the bar shows its new value when events are next served or the
    // window is painted.
    p2->setValue(p2->value() + 1);
}

void TFrmGeraXML::focusFolder()
{
    edtLocal->setFocus();
}

} // namespace qolt::xmlexport
