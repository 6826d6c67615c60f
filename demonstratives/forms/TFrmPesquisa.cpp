/*
 * Builds and runs the lookup dialog: a code box and a description box above a read-only grid,
 * filled from cdsPesq. Showing the dialog (FormShow) applies the code mask and lists the whole
 * table. Each search (btnPesquisaClick) builds a WHERE clause from the non-empty boxes with
 * MontarFiltroPesquisa, which collects the typed text as bound parameters in placeholder order,
 * then re-runs listar. The grid's current row is mirrored into cdsPesq's record number, so the row
 * the user confirms is the dataset's current record once the dialog is accepted. Enter is
 * intercepted: in a box it searches, in the grid it confirms.
 */
#include "demonstratives/forms/TFrmPesquisa.h"
#include "demonstratives/forms/FormTitle.h"
#include "demonstratives/forms/GridRowColours.h"
#include "platform/report/DisplayFormat.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qolt::demonstratives {

TFrmPesquisa::TFrmPesquisa(sql::Backend& db, QWidget* owner) : FormDialog(owner), m_db(db)
{
    setObjectName(QStringLiteral("FrmPesquisa"));
    setWindowTitle(QStringLiteral("Pesquisa"));
    resize(640, 420);
    auto* header = createTitlePanel(QStringLiteral("Pesquisa"), this);

    edCodigo = new QLineEdit(this);
    edCodigo->setObjectName(QStringLiteral("edCodigo"));
    edDescricao = new QLineEdit(this);
    edDescricao->setObjectName(QStringLiteral("edDescricao"));
    btnPesquisa = new QPushButton(QStringLiteral("Pesquisar"), this);
    // Every button has autoDefault turned off, so no button takes Enter; eventFilter decides what
    // Enter does.
    btnPesquisa->setAutoDefault(false);
    gridPesquisa = new QTableWidget(this);
    gridPesquisa->setObjectName(QStringLiteral("gridPesquisa"));
    gridPesquisa->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridPesquisa->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridPesquisa->setSelectionMode(QAbstractItemView::SingleSelection);
    gridPesquisa->verticalHeader()->hide();
    gridPesquisa->horizontalHeader()->setStretchLastSection(true);
    // The two numbers are $BBGGRR values for the first and second rows of each pair.
    paintRowsAlternately(gridPesquisa, 0xE6EFEF, 0xEFF7F7);
    BtnOk = new QPushButton(QStringLiteral("Confirmar"), this);
    BtnOk->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancel->setAutoDefault(false);

    auto* search = new QFormLayout;
    search->addRow(QStringLiteral("Código"), edCodigo);
    search->addRow(QStringLiteral("Descrição"), edDescricao);
    search->addRow(QString(), btnPesquisa);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addLayout(search);
    layout->addWidget(gridPesquisa);
    layout->addLayout(buttons);

    for (QWidget* w : {static_cast<QWidget*>(edCodigo), static_cast<QWidget*>(edDescricao),
                       static_cast<QWidget*>(gridPesquisa)})
        w->installEventFilter(this);
    connect(btnPesquisa, &QPushButton::clicked, this, [this] { btnPesquisaClick(); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { accept(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(gridPesquisa, &QTableWidget::cellDoubleClicked, this, [this] { BtnOk->click(); });
    // The grid row is 0-based and the record number 1-based, e.g. grid row 2 makes record 3
    // current. The range check skips the -1 row and the rows passed while the grid is cleared or
    // resized.
    connect(gridPesquisa, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0 && row < cdsPesq.recordCount())
            cdsPesq.setRecNo(row + 1);
    });
}

TFrmPesquisa::~TFrmPesquisa() = default;

QString TFrmPesquisa::MontarFiltroPesquisa(const QString& filtro, const QString& coluna, const QString& valor,
                                           QVariantList& params)
{
    // The first condition adds " WHERE " and later ones add " AND ". For example, an empty filter
    // with coluna "COD" and valor "ab c" gives " WHERE COD LIKE CAST(? AS VARCHAR(1024)) " and the
    // parameter "ab_c%".
    const QString conector = filtro.contains(QLatin1String("WHERE")) ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ");
    QString padrao = valor;
    // Blanks become "_" before trimming, so each blank, the unfilled slots of a masked code
    // included, matches any one character in LIKE.
    padrao.replace(QLatin1Char(' '), QLatin1Char('_'));
    params << padrao.trimmed() + QLatin1Char('%');
    // Typed text longer than the column is still a pattern, not an error.
    return filtro + conector + coluna + QStringLiteral(" LIKE CAST(? AS VARCHAR(1024)) ");
}

QString TFrmPesquisa::textoCodigoVazio(const QString& mascara)
{
    // Only the part before the first ';' is the mask itself. For example, "999-99;1" gives
    // "999-99" and then "   -  ".
    QString vazio = mascara.section(QLatin1Char(';'), 0, 0);
    vazio.replace(QLatin1Char('9'), QLatin1Char(' '));
    return vazio;
}

void TFrmPesquisa::listar(const QString& filtro, const QVariantList& params)
{
    // The six public fields must be set before the first call. Only `params` carries typed text.
    QString sql = QStringLiteral("SELECT ") + ExibirCampos + QStringLiteral(" FROM ") + Tabela + filtro;
    if (!OrderBy.trimmed().isEmpty())
        sql += QStringLiteral(" ORDER BY ") + OrderBy;
    // Closing first drops the previous result so that the field list is taken from this query.
    cdsPesq.close();
    openQuery(cdsPesq, m_db, sql, params);

    QStringList fields;
    for (const FieldDef& d : cdsPesq.fieldDefs())
        fields << d.name;
    gridPesquisa->clear();
    gridPesquisa->setColumnCount(int(fields.size()));
    gridPesquisa->setHorizontalHeaderLabels(fields);
    gridPesquisa->setRowCount(cdsPesq.recordCount());
    int row = 0;
    // `row` counts the rows actually read. It guards the setCurrentCell below, which fires
    // currentCellChanged and so makes record 1 current.
    for (cdsPesq.first(); !cdsPesq.eof(); cdsPesq.next(), ++row)
        for (int c = 0; c < fields.size(); ++c)
            gridPesquisa->setItem(row, c, new QTableWidgetItem(report::formatValue(cdsPesq.fieldByName(fields[c]).value())));
    cdsPesq.first();
    if (row > 0)
        gridPesquisa->setCurrentCell(0, 0);
}

void TFrmPesquisa::FormShow()
{
    // The "; " suffix makes a blank the placeholder character, which is what textoCodigoVazio
    // expects.
    if (!MascaraCodigo.trimmed().isEmpty())
        edCodigo->setInputMask(MascaraCodigo + QStringLiteral("; "));
    listar({}, {});
    // The caller may hide the code box; the focus then goes to the description.
    if (edCodigo->isVisible())
        edCodigo->setFocus();
    else
        edDescricao->setFocus();
}

void TFrmPesquisa::btnPesquisaClick()
{
    QString filtro;
    QVariantList params;
    // A masked box shows its separators and blanks when nothing is typed.
    const QString codigo = edCodigo->displayText();
    const QString vazio = MascaraCodigo.trimmed().isEmpty() ? QString() : textoCodigoVazio(MascaraCodigo);
    // A code box showing only its blank mask adds no condition. Code goes before description, so
    // the order of `params` matches the order of the '?' placeholders.
    if (!codigo.trimmed().isEmpty() && codigo != vazio)
        filtro = MontarFiltroPesquisa(filtro, CampoCodigo, codigo, params);
    if (!edDescricao->text().trimmed().isEmpty())
        filtro = MontarFiltroPesquisa(filtro, CampoDescricao, edDescricao->text(), params);
    listar(filtro, params);
    gridPesquisa->setFocus();
}

void TFrmPesquisa::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only shows made by the program reload the list. A show from the window system, such as a
    // restore from minimized, keeps the current results.
    if (!event->spontaneous())
        FormShow();
}

bool TFrmPesquisa::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == edCodigo || watched == edDescricao)
                btnPesquisa->click();
            else if (watched == gridPesquisa)
                BtnOk->click();
            // Returning true consumes Enter, so the line edits and the grid never see it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qolt::demonstratives
