/*
 * A form that collects the date, the entity and the value filter for the unpaid-commitments
 * report. btnokClick turns them into a Modelo23Filter, opens Modelo23Data with it and presents
 * Modelo23Report, which is built over that data. lerCadCli supplies the exercise and the
 * municipality used in the header, and btnokClick calls it itself if Exercicio is still empty.
 * FormShow runs on each show made by the program; it rereads CADCLI and refills the entity list.
 */
#include "demonstratives/forms/FrmModelo23.h"
#include "demonstratives/forms/FormTitle.h"
#include "platform/forms/FocusKeys.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataErrors.h"
#include "platform/dialogs/DialogService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace qolt::demonstratives {

// m_report is built from m_data, so m_data must stay declared before m_report in the class.
TFrmModelo23::TFrmModelo23(sql::Backend& db, QWidget* owner)
    : FormDialog(owner), m_db(db), m_data(db), m_report(m_data)
{
    setObjectName(QStringLiteral("FrmModelo23"));
    setWindowTitle(QStringLiteral("Relação de Restos a Pagar"));

    auto* header = createTitlePanel(QStringLiteral("  Relação de Restos a Pagar Processados e Não Processados"), this);

    DATAE2 = new TEvDateEdit(this);
    DATAE2->setObjectName(QStringLiteral("DATAE2"));
    DATAE2->setShowButton(true);
    DATAE2->setHintBtn(QStringLiteral("Calendário"));
    DATAE2->setMaximumWidth(120);
    // Sends the date control's key events through eventFilter.
    DATAE2->installEventFilter(this);
    cbent = new QComboBox(this);
    cbent->setObjectName(QStringLiteral("cbent"));
    cbent->setMinimumWidth(380);
    CkValor = new QCheckBox(QStringLiteral("Filtrar somente empenhos com valores"), this);
    CkValor->setObjectName(QStringLiteral("CkValor"));
    CkValor->setChecked(true);
    btnok = new QPushButton(QStringLiteral("&Confirmar"), this);
    btnok->setObjectName(QStringLiteral("btnok"));
    btnok->setAutoDefault(false);
    btncancel = new QPushButton(QStringLiteral("Fecha&r"), this);
    btncancel->setObjectName(QStringLiteral("btncancel"));
    btncancel->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Situação até"), DATAE2);
    form->addRow(QStringLiteral("Entidade"), cbent);
    form->addRow(QString(), CkValor);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnok);
    buttons->addWidget(btncancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(btnok, &QPushButton::clicked, this, [this] { btnokClick(); });
    connect(btncancel, &QPushButton::clicked, this, [this] { btncancelClick(); });
}

TFrmModelo23::~TFrmModelo23() = default;

void TFrmModelo23::lerCadCli()
{
    m_municipio = readMunicipality(m_db);
    empresa = m_municipio.empresa;
    Exercicio = m_municipio.exercicio;
    // The date text is "31/12/" followed by the exercise.
    DATAE2->setDateText(QStringLiteral("31/12/") + Exercicio);
}

void TFrmModelo23::FormShow()
{
    lerCadCli();

    ClientDataSet cds(QStringLiteral("CdsAux"));
    // Each TABEMPRESA row becomes an item with its number zero-padded to four digits and the
    // number as item data. For example, 7 and "CAMARA" give "0007 - CAMARA" with data 7.
    openQuery(cds, m_db, QStringLiteral("SELECT * FROM TABEMPRESA"));
    cbent->clear();
    cbent->addItem(QStringLiteral("0000 - CONSOLIDADO"), 0);
    int selected = 0;
    for (cds.first(); !cds.eof(); cds.next()) {
        const int number = cds.fieldByName(QStringLiteral("EMPRESA")).asInteger();
        cbent->addItem(QStringLiteral("%1 - %2")
                           .arg(number, 4, 10, QLatin1Char('0'))
                           .arg(cds.fieldByName(QStringLiteral("NOME")).asString()),
                       number);
        // If no row matches empresa, the consolidated item at index 0 stays selected.
        if (number == empresa)
            selected = cbent->count() - 1;
    }
    cbent->setCurrentIndex(selected);
}

void TFrmModelo23::btnokClick()
{
    const QString text = DATAE2->text();
    QString digits = text;
    // A text made only of spaces and slashes counts as no date typed.
    digits.remove(QLatin1Char(' ')).remove(QLatin1Char('/'));
    if (digits.isEmpty()) {
        DialogService::instance().showMessage(QStringLiteral("Informe a Data!"));
        return;
    }
    // Only the exact dd/MM/yyyy form is accepted. Any other non-empty text raises ConvertError
    // instead of showing a message.
    const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        throw ConvertError(QString::fromUtf8(dberr::NotDate).arg(text.trimmed()));
    if (Exercicio.isEmpty())
        lerCadCli();

    // The entity travels as the item's number, bound as a parameter; the
    // consolidated item and an empty list mean the whole municipality.
    Modelo23Filter filter;
    filter.exercicio = Exercicio;
    filter.situacao = date;
    // An empty list gives index -1 and so entity 0. Entity 0 leaves filter.empresa unset, which
    // means the whole municipality.
    const int entity = cbent->currentIndex() >= 0 ? cbent->currentData().toInt() : 0;
    if (entity != 0)
        filter.empresa = entity;
    filter.somenteComValores = CkValor->isChecked();
    // The filter is stored before open runs, so lastFilter holds it even if open throws.
    m_lastFilter = filter;

    m_data.open(filter);
    const QString situacao = QStringLiteral("Exercício de %1 - Situação até %2")
                                 .arg(Exercicio, date.toString(QStringLiteral("dd/MM/yyyy")));
    // The scope line names the chosen item only when an entity was set.
    const QString ambito = filter.empresa ? QStringLiteral("Entidade: ") + cbent->currentText()
                                          : QStringLiteral("Consolidado");
    m_report.setHeader(m_municipio.nome, m_demonstrativo, situacao, ambito);
    ReportPresenter::instance().present(m_report.report(), this);
}

void TFrmModelo23::btncancelClick()
{
    close();
}

void TFrmModelo23::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimized window, so they
    // do not reload the list.
    if (!event->spontaneous())
        FormShow();
}

bool TFrmModelo23::eventFilter(QObject* watched, QEvent* event)
{
    // In the date: Enter or Down goes to the next control, Up to the previous.
    if (watched == DATAE2 && MoveFocusByKey(watched, event))
        return true;
    return QDialog::eventFilter(watched, event);
}

} // namespace qolt::demonstratives
