#pragma once
// Where the court system's database of this municipality and exercise lies:
// the path is kept in the configuration file that the "Gerar Arquivos" run
// reads (see KaruPath.h).
#include "platform/forms/QuietTeardown.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace qolt::fb {
class Connection;
}

namespace qolt::registers {

class TFrmImpKaru : public FormDialog {
    Q_OBJECT
public:
    // `configFolder`: the folder of the configuration file the run reads, with
    // its trailing separator.
    TFrmImpKaru(fb::Connection& conexao, const QString& configFolder, QWidget* owner = nullptr);
    // The form as the main window opens it (RegisterServices gives the
    // connection and the configuration folder).
    static QDialog* create(QWidget* owner);

    QLineEdit* edtCaminho() const { return m_path; }
    const QString& cnpj() const { return m_cnpj; }
    const QString& exercicio() const { return m_exercise; }

    // Reads CADCLI's CNPJ and exercise and the recorded path into the box.
    void formShow();
    // The browse button: a picked file replaces the box's text.
    void procurarClick();
    // Records the box's text and says so; the form stays open.
    void confirmarClick();
    void cancelarClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    fb::Connection& m_conn;
    QString m_configFolder;
    QString m_cnpj;
    QString m_exercise;
    QLineEdit* m_path;
};

} // namespace qolt::registers
