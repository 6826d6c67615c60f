#pragma once
// A modal lookup over one database table: lists chosen columns, narrows the
// list by the beginning of a code and of a description, and leaves the row
// the user confirms current in cdsPesq. The caller sets the six public fields
// (its own constants: they name columns and a table) before showing it; what
// the user types reaches the statement only as bound values.
#include "platform/dataset/ClientDataSet.h"
#include "platform/forms/QuietTeardown.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qolt::sql {
class Backend;
}

namespace qolt::demonstratives {

class TFrmPesquisa : public FormDialog {
    Q_OBJECT
public:
    explicit TFrmPesquisa(sql::Backend& db, QWidget* owner = nullptr);
    ~TFrmPesquisa() override;

    QString ExibirCampos;    // the select list with aliases
    QString Tabela;
    QString CampoCodigo;
    QString CampoDescricao;
    QString OrderBy;         // blank: no ordering
    QString MascaraCodigo;   // blank: no mask

    ClientDataSet cdsPesq{QStringLiteral("cdsPesq")};

    QLineEdit* edCodigo = nullptr;
    QLineEdit* edDescricao = nullptr;
    QPushButton* btnPesquisa = nullptr;
    QTableWidget* gridPesquisa = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    void FormShow();
    void btnPesquisaClick();

    // The filter extended by one condition on `coluna`: " WHERE " while the
    // filter has none yet, else " AND "; the pattern (the value with blanks
    // turned into "_", trimmed, "%" appended) goes into `params`.
    static QString MontarFiltroPesquisa(const QString& filtro, const QString& coluna, const QString& valor,
                                        QVariantList& params);
    // What the code box shows when nothing is typed: the mask with every "9" a blank.
    static QString textoCodigoVazio(const QString& mascara);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void listar(const QString& filtro, const QVariantList& params);

    sql::Backend& m_db;
};

} // namespace qolt::demonstratives
