#pragma once
// The Quadro 07 window: page "Imprimir" lists the three deductions whose
// categories the user can change and prints; page "Alterar" edits the
// categories of one item (added through the lookup, removed, or restored to
// the defaults) and "Voltar" writes them to the filter file of the data folder.
#include "demonstratives/DemonstrativeServices.h"
#include "demonstratives/Quadro07Filtros.h"
#include "platform/forms/QuietTeardown.h"

#include <memory>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace qolt::sql {
class Backend;
}

namespace qolt::demonstratives {

class TFrmPesquisa;

class TFrmQuadro7 : public FormDialog {
    Q_OBJECT
public:
    TFrmQuadro7(sql::Backend& db, DemonstrativeServices services, QWidget* owner = nullptr);
    ~TFrmQuadro7() override;

    QStackedWidget* paginas = nullptr;   // 0 "Imprimir", 1 "Alterar"
    QTableWidget* gridItens = nullptr;
    QTableWidget* gridFiltros = nullptr;
    QLabel* lblItem = nullptr;
    QPushButton* btnImprimir = nullptr;
    QPushButton* RzBitBtn1 = nullptr;   // "Voltar"
    QPushButton* RzBitBtn2 = nullptr;   // "Adicionar categoria"
    QPushButton* RzBitBtn3 = nullptr;   // "Remover categoria"
    QPushButton* RzBitBtn4 = nullptr;   // "Restaurar categorias padrão"

    void FormShow();
    void gridItensDblClick();
    void RzBitBtn1Click();
    void RzBitBtn2Click();
    void RzBitBtn3Click();
    void RzBitBtn4Click();
    void btnImprimirClick();

    // The lookup over the expenditure categories that "Adicionar categoria" opens.
    static void configurarPesquisa(TFrmPesquisa& lookup);

    const Quadro07Filtros& filtros() const { return *m_filtros; }
    QString caminhoArquivo() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void mostrarFiltros();
    int itemAtual() const;

    sql::Backend& m_db;
    DemonstrativeServices m_services;
    std::unique_ptr<Quadro07Filtros> m_filtros;
    int m_item = 0;
};

} // namespace qolt::demonstratives
