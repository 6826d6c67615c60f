#pragma once
// The data-entry window of Quadros 08 and 09 (TFrmQuadro08_012_2016 and
// TFrmQuadro09_012_2016 share it): one tab per block, edited between
// "Alterar" and "Confirmar" or "Cancelar"; agreements and their payments are
// added and removed through boxes and stored at once.
#include "demonstratives/QuadroContribuicoes.h"
#include "platform/forms/QuietTeardown.h"

#include <QMap>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace qolt {
class TEvDBDateEdit;
}

namespace qolt::demonstratives {

class TFrmQuadroContribuicoes : public FormDialog {
    Q_OBJECT
public:
    explicit TFrmQuadroContribuicoes(QuadroContribuicoes& dados, QWidget* owner = nullptr);
    ~TFrmQuadroContribuicoes() override;

    QPushButton* BtnAlterar = nullptr;
    QPushButton* BtnExcluir = nullptr;
    QPushButton* BtnImp = nullptr;
    QPushButton* BtnConfirma = nullptr;
    QPushButton* BtnFechar = nullptr;
    QTabWidget* abas = nullptr;
    QPushButton* BtnInc = nullptr;    // agreements
    QPushButton* BtnRem = nullptr;
    QPushButton* BtnInc2 = nullptr;   // payments
    QPushButton* BtnRem2 = nullptr;
    QLabel* LblCod = nullptr;
    // The boxes of a new agreement and of a new payment, by field name.
    QMap<QString, QLineEdit*> boxesParcelamento;
    QMap<QString, QLineEdit*> boxesPagamento;
    // The principal row's edits under "Alíquotas de Contribuição", by field
    // name (the law's date and the transfer date are data-aware date edits).
    QMap<QString, QLineEdit*> editsPrincipal;

    // The grid of block `i` of the Quadro's table (the agreements' list for
    // the agreements block, the payments of the current agreement for theirs).
    QTableWidget* grid(int i) const { return m_grids.value(i); }
    bool editando() const { return m_editando; }

    void FormShow();
    void BtnAlterarClick();
    void BtnConfirmaClick();
    void BtnFecharClick();
    void BtnExcluirClick();
    void BtnImpClick();
    void BtnIncClick();
    void BtnRemClick();
    void BtnInc2Click();
    void BtnRem2Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void estado(bool editando);
    void atualizar();
    void preencher(int i);
    void celulaAlterada(int i, int row, int column);
    // The principal edits' texts into the principal row; false (after the
    // message) when a text is not a value of its field.
    bool gravarPrincipal();
    bool gravarPrincipal(const QString& field);
    void mostrarPrincipal();
    void parcelamentoAtual();
    QString idAtual() const;

    QuadroContribuicoes& m_q;
    QMap<int, QTableWidget*> m_grids;
    QList<QWidget*> m_editaveis;   // the controls enabled only while editing
    bool m_editando = false;
    bool m_preenchendo = false;
};

} // namespace qolt::demonstratives
