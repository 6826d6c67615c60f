#include "demonstratives/Modelo23Report.h"
#include "demonstratives/Modelo23Data.h"

namespace qolt::demonstratives {

namespace {

struct Column {
    const char* caption;
    const char* field;   // null: the block's amount column `amountIndex`
    qreal width;
    Qt::Alignment align;
    int amountIndex;
};

// Widths in millimetres; together the printable width of landscape A4.
const Column kColumns[] = {
    {"Unidade Orçamentária", "UNIDADE", 22, Qt::AlignHCenter, -1},
    {"Fonte de Recurso", "FONTE", 22, Qt::AlignHCenter, -1},
    {"Empenho", "NEMPG", 16, Qt::AlignHCenter, -1},
    {"Data Inscrição", "DATAE", 20, Qt::AlignHCenter, -1},
    {"Classificação Funcional", "FUNCIONAL", 34, Qt::AlignHCenter, -1},
    {"Credor", "DESFORNOME", 101, Qt::AlignLeft, -1},
    {"Valor Processado", nullptr, 31, Qt::AlignRight, 0},
    {"Valor Não Processado", nullptr, 31, Qt::AlignRight, 1},
};

constexpr qreal kRow = 4.6;
constexpr qreal kHeaderRow = 8;
const QColor kHeaderFill(0xE4, 0xE9, 0xF0);
const QColor kTitleFill(0xCF, 0xD9, 0xE6);
const QColor kStripe(0xF4, 0xF6, 0xF9);

// One block: a shaded title, the column header (repeated on each page), the
// rows and the totals line.
void addBlock(report::Band& band, report::ReportPipeline& pipeline, const QString& name, const QString& title,
              const QString& totalCaption, const QString& procField, const QString& naoProcField, qreal width)
{
    report::SubReport* sub = band.addSubReport(name);
    report::Section& s = sub->section();
    s.setPipeline(&pipeline);

    s.title().setHeight(9);
    report::Box* titleBox = s.title().addBox({0, 3, width, 6}, 0.2);
    titleBox->setFill(kTitleFill);
    report::Label* t = s.title().addLabel(title.toUpper(), {0, 3.6, width, 5});
    t->setBold(true);
    t->setPointSize(9);
    t->setName(name + QStringLiteral("Titulo"));

    const QString amounts[2] = {procField, naoProcField};
    s.columnHeader().setHeight(kHeaderRow);
    s.detail().setHeight(kRow);
    report::Box* stripe = s.detail().addBox({0, 0, width, kRow}, 0);
    stripe->setFill(kStripe);
    s.detail().setBeforePrint([stripe](report::ReportContext& ctx) { stripe->setVisible(ctx.rowIndex() % 2 == 1); });

    qreal x = 0;
    for (const Column& c : kColumns) {
        report::Box* box = s.columnHeader().addBox({x, 0, c.width, kHeaderRow}, 0.2);
        box->setFill(kHeaderFill);
        report::Label* h = s.columnHeader().addLabel(QString::fromUtf8(c.caption), {x, 0.6, c.width, kHeaderRow - 1},
                                                     Qt::AlignHCenter | Qt::AlignVCenter);
        h->setBold(true);
        h->setPointSize(7);
        h->setWordWrap(true);

        const QString field = c.field ? QString::fromLatin1(c.field) : amounts[c.amountIndex];
        const QString format = c.field ? (QLatin1String(c.field) == QLatin1String("DATAE") ? kDateFormat : QString())
                                       : kAmountFormat;
        report::DataField* f = s.detail().addField(field, {x, 0.3, c.width, kRow - 0.3}, format, c.align | Qt::AlignVCenter);
        f->setPointSize(7);
        x += c.width;
    }
    s.detail().addRule(kRow, 0.05);

    const qreal amountsX = width - 62;
    s.summary().setHeight(12);
    s.summary().addLine(QLineF(0, 0, width, 0), 0.3);
    report::Label* total = s.summary().addLabel(totalCaption, {0, 1.2, amountsX, 5}, Qt::AlignRight);
    total->setBold(true);
    total->setPointSize(7.5);
    report::SumField* proc = s.summary().addSum(procField, {amountsX, 1.2, 31, 5}, kAmountFormat);
    proc->setName(name + QStringLiteral("Proc"));
    proc->setBold(true);
    proc->setPointSize(7.5);
    report::SumField* naoProc = s.summary().addSum(naoProcField, {amountsX + 31, 1.2, 31, 5}, kAmountFormat);
    naoProc->setName(name + QStringLiteral("NaoProc"));
    naoProc->setBold(true);
    naoProc->setPointSize(7.5);
}

} // namespace

Modelo23Report::Modelo23Report(Modelo23Data& data)
    : m_inscr(data.CdsInscr, QStringLiteral("ppInscr")),
      m_pagos(data.CdsPagos, QStringLiteral("ppPagos")),
      m_canc(data.CdsCanc, QStringLiteral("ppCanc"))
{
    setUpReportFrame(Relatorio, true, {{}, {}, Title, {}, {}});
    const qreal w = Relatorio.contentWidth();

    report::Band& body = Relatorio.detail();
    addBlock(body, m_inscr, QStringLiteral("subInscritos"), QStringLiteral("Restos a Pagar Inscritos"),
             QStringLiteral("Total dos restos a pagar processados e não processados inscritos"),
             QStringLiteral("INSCR_PROC"), QStringLiteral("INSCR_NAOPROC"), w);
    addBlock(body, m_pagos, QStringLiteral("subPagos"), QStringLiteral("Restos a Pagar Pagos"),
             QStringLiteral("Total dos restos a pagar processados e não processados pagos"),
             QStringLiteral("PAGO_PROC"), QStringLiteral("PAGO_NAOPROC"), w);
    addBlock(body, m_canc, QStringLiteral("subCancelados"), QStringLiteral("Restos a Pagar Cancelados"),
             QStringLiteral("Total dos restos a pagar processados e não processados cancelados"),
             QStringLiteral("ANULA_PROC"), QStringLiteral("ANULA_NAOPROC"), w);

    report::Band& end = Relatorio.summary();
    end.setHeight(34);
    report::Label* canc = end.addLabel(QStringLiteral("Justificativa para os cancelamentos:"), {0, 6, w, 5});
    canc->setName(QStringLiteral("lblJustCanc"));
    canc->setBold(true);
    report::Line* cancLine = end.addLine(QLineF(0, 16, w, 16), 0.2);
    cancLine->setName(QStringLiteral("linJustCanc"));
    report::Label* pend = end.addLabel(QStringLiteral("Justificativa para pendências de exercícios anteriores:"),
                                       {0, 21, w, 5});
    pend->setName(QStringLiteral("lblJustPend"));
    pend->setBold(true);
    report::Line* pendLine = end.addLine(QLineF(0, 31, w, 31), 0.2);
    pendLine->setName(QStringLiteral("linJustPend"));
}

void Modelo23Report::setHeader(const QString& municipio, const QString& demonstrativo, const QString& subtitulo1,
                               const QString& subtitulo2)
{
    setFrameTexts(Relatorio, {municipio, demonstrativo, Title, subtitulo1, subtitulo2});
}

void Modelo23Report::setJustificationsVisible(bool visible)
{
    for (const char* name : {"lblJustCanc", "linJustCanc", "lblJustPend", "linJustPend"}) {
        if (report::Element* e = Relatorio.findElement(QLatin1String(name)))
            e->setVisible(visible);
    }
    // Nothing else prints there: the space goes with the lines.
    Relatorio.summary().setVisible(visible);
}

} // namespace qolt::demonstratives
