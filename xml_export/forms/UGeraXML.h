#pragma once
// The XML generator window: the output folder, the documents to generate
// (PPA, LDO, LOA; the annual-accounts box exists but is never shown), the
// progress of the current document and of the run. The run itself is
// GeraXmlRun; the window only feeds it and shows its progress.
#include "xml_export/GeraXmlRun.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace qolt::xmlexport {

class TFrmGeraXML : public QDialog, public XmlRunView {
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    GeraXmlRun m_run;
};

// The window while it exists (null otherwise). The main window's "Gerador XML"
// creates it through its form registry, shows it modally and frees it.
extern TFrmGeraXML* FrmGeraXML;

} // namespace qolt::xmlexport
