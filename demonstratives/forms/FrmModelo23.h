#pragma once
// Form of the unpaid-commitments report: Modelo 23 shows it so that the user
// picks the date, the entity and the value filter; Quadro 02 runs its print
// without showing it (consolidated, 31 December, no justification lines).
#include "app/controls/EDateEd.h"
#include "demonstratives/Modelo23Data.h"
#include "demonstratives/Modelo23Report.h"
#include "demonstratives/ReportFrame.h"
#include "platform/forms/QuietTeardown.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace qolt::demonstratives {

class TFrmModelo23 : public FormDialog {
    Q_OBJECT
public:
    TFrmModelo23(sql::Backend& db, QWidget* owner = nullptr);
    ~TFrmModelo23() override;

    // Controls.
    TEvDateEdit* DATAE2 = nullptr;   // "Situação até", dd/mm/yyyy, with its calendar
    QComboBox* cbent = nullptr;      // "0000 - CONSOLIDADO" and one item per entity (item data: its number)
    QCheckBox* CkValor = nullptr;    // "Filtrar somente empenhos com valores"
    QPushButton* btnok = nullptr;
    QPushButton* btncancel = nullptr;

    // From CADCLI.
    int empresa = 0;
    QString Exercicio;

    // Reads CADCLI into empresa, Exercicio and the municipality's name and
    // sets the date to 31/12/<exercise>.
    void lerCadCli();
    // lerCadCli, then the entity list with CADCLI's entity selected.
    void FormShow();
    // Checks the date, reads the three blocks and presents the report.
    // "Informe a Data!" for an empty date; a date that is no date raises
    // ConvertError; database errors propagate to the application's handler.
    void btnokClick();
    void btncancelClick();

    // The header's name of the demonstrative ("Modelo 23" unless set).
    void setDemonstrativo(const QString& name) { m_demonstrativo = name; }
    void setJustificationsVisible(bool visible) { m_report.setJustificationsVisible(visible); }

    Modelo23Data& data() { return m_data; }
    Modelo23Report& relatorio() { return m_report; }
    // The filter btnokClick used last.
    const Modelo23Filter& lastFilter() const { return m_lastFilter; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    sql::Backend& m_db;
    Modelo23Data m_data;
    Modelo23Report m_report;
    Municipality m_municipio;
    QString m_demonstrativo = QStringLiteral("Modelo 23");
    Modelo23Filter m_lastFilter;
};

} // namespace qolt::demonstratives
