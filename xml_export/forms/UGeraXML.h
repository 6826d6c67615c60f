#pragma once
// The XML generator window: the output folder, the documents to generate
// (PPA, LDO, LOA; the annual-accounts box exists but is never shown), the
// progress of the current document and of the run. The run itself is
// GeraXmlRun; the window only feeds it and shows its progress.
#include "platform/forms/QuietTeardown.h"
#include "platform/system/UpdatePacer.h"
#include "xml_export/GeraXmlRun.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace qolt::xmlexport {

// Asked when the window is closed during a run.
inline const QString kStopRunQuestion =
    QStringLiteral("Há uma geração em andamento.\nDeseja interrompê-la e fechar o Gerador XML?");

class TFrmGeraXML : public FormDialog, public XmlRunView {
    Q_OBJECT
public:
    // `db`: the exercise's database; messages go through DialogService::instance().
    explicit TFrmGeraXML(sql::Backend& db, QWidget* owner = nullptr);
    ~TFrmGeraXML() override;

    // The run logic (to plug further generators in).
    GeraXmlRun& runner() { return m_run; }

    int ANO() const { return m_run.ANO(); }
    int ERROS() const { return m_run.ERROS(); }

    // Components (names as the window's code uses them).
    QLabel* PnTitulo = nullptr;
    QLabel* RzPanel11 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* edtLocal = nullptr;
    QToolButton* pesp = nullptr;
    QCheckBox* CkPPA = nullptr;
    QCheckBox* CkLDO = nullptr;
    QCheckBox* CkLOA = nullptr;
    QCheckBox* CkAnuais = nullptr;
    QLabel* lblArquivo = nullptr;
    QProgressBar* p1 = nullptr;
    QLabel* Label2 = nullptr;
    QProgressBar* p2 = nullptr;
    QPushButton* gerar = nullptr;
    QPushButton* fechar = nullptr;

    // Handlers.
    void gerarClick();
    void fecharClick();
    void pespClick();

    // XmlRunView
    void setCurrentFile(const QString& caption) override;
    void setFileMaximum(int maximum) override;
    void setFilePosition(int position) override;
    void stepFile() override;
    void setOverallMaximum(int maximum) override;
    void setOverallPosition(int position) override;
    void stepOverall() override;
    void focusFolder() override;

    // Esc and the title bar's close during a run ask whether to stop it, as
    // the close button does.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // During a run the window is not closed from under it: the user is asked
    // whether to stop it; "Sim" stops it at its next record (the document being
    // made is not written) and the window closes once it has unwound.
    void closeEvent(QCloseEvent* event) override;

private:
    // The inputs that would change the run or start another one.
    void setLocked(bool locked);

    GeraXmlRun m_run;
    // The window's messages (a close request) are served during a run at most
    // this often.
    UpdatePacer m_eventsPacer;
    bool m_closeAfterRun = false;
};

// The window while it exists (null otherwise). The main window's "Gerador XML"
// creates it through its form registry, shows it modally and frees it.
extern TFrmGeraXML* FrmGeraXML;

} // namespace qolt::xmlexport
