#pragma once
// The demonstratives window of Resolution 012/2016: fourteen fixed rows; a
// click on a row prints its demonstrative, opens its data-entry window or
// tells the user which other module prints it. Ticking a row's check box does
// nothing.
#include "demonstratives/DemonstrativeServices.h"
#include "platform/forms/QuietTeardown.h"

#include <QDialog>
#include <QTreeWidget>
#include <functional>

class QPushButton;

namespace qolt::sql {
class Backend;
}

namespace qolt::demonstratives {

class TFrmAnexos012_2016;

// The list: a report-style list view whose clicks on a check box are told
// apart from clicks on the row.
class DemonstrativesList : public QTreeWidget {
    Q_OBJECT
public:
    explicit DemonstrativesList(QWidget* parent = nullptr);
    // Where the check box of `row` is drawn (viewport coordinates).
    QRect checkBoxRect(int row) const;
    // Whether the last mouse release was on a check box.
    bool lastReleaseOnCheckBox() const { return m_onCheckBox; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool m_onCheckBox = false;
};

class TFrmAnexos012_2016 : public FormDialog {
    Q_OBJECT
public:
    static constexpr int RowCount = 14;
    static constexpr int SeparatorRow = 9;

    // `db`: the exercise's database (the main window's Conexao).
    explicit TFrmAnexos012_2016(sql::Backend& db, QWidget* owner = nullptr);
    ~TFrmAnexos012_2016() override;

    DemonstrativesList* lstMensais = nullptr;
    QPushButton* fechar = nullptr;

    sql::Backend& database() const { return m_db; }
    // Folders and datapacket store of the program (plain files in the data folder when not set).
    void setServices(DemonstrativeServices services) { m_services = std::move(services); }
    const DemonstrativeServices& services() const { return m_services; }

    // Runs the action of the selected row; none selected and the separator do nothing.
    void lstMensaisClick();
    // The action of row `row` (what a click on it runs).
    void executarLinha(int row);
    void fecharClick();


    // How a data-entry form is run modally (QDialog::exec unless set; tests
    // run forms without blocking). Null restores exec.
    using ModalRunner = std::function<int(QDialog& form)>;
    static void setModalRunner(ModalRunner runner);
    static int runModal(QDialog& form);

    // Row 1: Quadro 02, consolidated at 31 December, without the justification lines.
    void imprimirQuadro02();
    // Row 13: the Modelo 23 form, shown modally.
    void abrirModelo23();

    // Row 5: Quadro 06, after the box that sends the user to print the RREO annex first.
    void imprimirQuadro06();

private:
    sql::Backend& m_db;
    DemonstrativeServices m_services;
};

} // namespace qolt::demonstratives
