#include "demonstratives/Quadro04Report.h"
#include "demonstratives/ReportTable.h"

namespace qolt::demonstratives {

namespace {

constexpr qreal kAmountWidth = 40;
const QStringList kAmounts = {QStringLiteral("INICIAL"), QStringLiteral("INCRICAO"), QStringLiteral("BAIXA"),
                              QStringLiteral("ATUAL")};

// The year a payable belongs to and its unit: a carried-over commitment keeps
// the year and unit it was registered with.
const QString kAno = QStringLiteral("COALESCE(DESPES.ANO_RESTO, EXTRACT(YEAR FROM DESPES.DATAE))");
const QString kUnidade = QStringLiteral("COALESCE(DESPES.CODLO_ANT, DESDIS.CODLO)");
// Carried-over commitments: lines outside the budget of the unpaid-commitments account.
const QString kRestos = QStringLiteral("DESDIS.EXTRA = 'S' AND DESDIS.BALCO LIKE '3211%' ");
const QString kNaoProcessado = QStringLiteral("AND COALESCE(DESDIS.RPROC, 'N') = 'N' ");
const QString kProcessado = QStringLiteral("AND DESDIS.RPROC = 'S' ");
// Commitments of the exercise registered as payable: neither a reduction nor
// one whose parent is a reduction (as the commitment listings read them).
const QString kInscricao = QStringLiteral(
    "DESDIS.EXTRA = 'N' AND COALESCE(DESPES.TPEM, '') <> 'RD' "
    "AND NOT EXISTS (SELECT 1 FROM DESPES PAI WHERE PAI.PKEMP = DESPES.PKEMPA AND PAI.TPEM = 'RD') ");

// One partial sum: `value` goes into column `column` (0..7), zeros elsewhere.
QString partial(int column, const QString& value, const QString& from, const QString& where)
{
    static const char* const names[] = {"SALDOANT_NPROC", "SALDOANT_PROC", "INSCR_NPROC", "INSCR_PROC",
                                        "PAGO_NPROC",     "PAGO_PROC",     "ANU_NPROC",   "ANU_PROC"};
    QString s = QStringLiteral("SELECT ") + kAno + QStringLiteral(" AS ANO, ") + kUnidade + QStringLiteral(" AS CODLO");
    for (int i = 0; i < 8; ++i)
        s += QStringLiteral(", CAST(%1 AS NUMERIC(18,2)) AS %2")
                 .arg(i == column ? QStringLiteral("COALESCE(%1, 0)").arg(value) : QStringLiteral("0"),
                      QLatin1String(names[i]));
    return s + QLatin1Char(' ') + from + QStringLiteral(" WHERE ") + where;
}

const QString kApagarFrom = QStringLiteral(
    "FROM CALCULA_APAGAR(?) C INNER JOIN DESPES ON DESPES.PKEMP = C.PKEMP INNER JOIN DESDIS ON DESDIS.FICHA = DESPES.FICHA");
const QString kPagoFrom = QStringLiteral(
    "FROM VIEWVAPAG A INNER JOIN DESPES ON DESPES.PKEMP = A.PKEMP INNER JOIN DESDIS ON DESDIS.FICHA = DESPES.FICHA");
const QString kAnuladoFrom = QStringLiteral("FROM DESPES INNER JOIN DESDIS ON DESDIS.FICHA = DESPES.FICHA");

// The columns of the whole report: titles, then the four amounts.
QList<ReportColumn> columns(qreal width)
{
    const QString movimento = QStringLiteral("MOVIMENTO DO EXERCÍCIO");
    return {
        {QStringLiteral("Títulos"), {}, width - 4 * kAmountWidth, Qt::AlignLeft, {}, {}},
        {QStringLiteral("SALDO DO EXERCÍCIO ANTERIOR (a)"), QStringLiteral("INICIAL"), kAmountWidth, Qt::AlignRight,
         kAmountFormat, {}},
        {QStringLiteral("INSCRIÇÃO (b)"), QStringLiteral("INCRICAO"), kAmountWidth, Qt::AlignRight, kAmountFormat,
         movimento},
        {QStringLiteral("BAIXA (c)"), QStringLiteral("BAIXA"), kAmountWidth, Qt::AlignRight, kAmountFormat, movimento},
        {QStringLiteral("SALDO PARA O EXERCÍCIO SEGUINTE (a+ b - c)"), QStringLiteral("ATUAL"), kAmountWidth,
         Qt::AlignRight, kAmountFormat, {}},
    };
}

void addAmounts(report::Band& band, qreal x, qreal y, qreal h, bool sums, bool bold)
{
    for (const QString& field : kAmounts) {
        report::FormattedElement* e = sums
            ? static_cast<report::FormattedElement*>(band.addSum(field, {x, y, kAmountWidth, h}, kAmountFormat))
            : band.addField(field, {x, y, kAmountWidth, h}, kAmountFormat, Qt::AlignRight);
        e->setPointSize(7.5);
        e->setBold(bold);
        x += kAmountWidth;
    }
}

report::Section& addBlock(report::Band& body, report::ReportPipeline& pipeline, const QString& name,
                          const QString& heading, const QString& title, qreal width)
{
    report::SubReport* sub = body.addSubReport(name);
    report::Section& s = sub->section();
    s.setPipeline(&pipeline);
    qreal y = 1;
    if (!heading.isEmpty()) {
        report::Label* h = s.title().addLabel(heading, {0, y, width, 5});
        h->setBold(true);
        h->setPointSize(8.5);
        y += 5.5;
    }
    report::Label* t = s.title().addLabel(title, {0, y, width, 5});
    t->setName(name + QStringLiteral("Titulo"));
    t->setBold(true);
    t->setPointSize(8);
    s.title().setHeight(y + 5.5);
    s.title().addLine(QLineF(0, y + 5.2, width, y + 5.2), 0.2);
    return s;
}

} // namespace

QString Quadro04Report::sqlConta()
{
    return QStringLiteral("SELECT A.BALCO_VUK, CONPLA_VUK.TITCO, SUM(A.SALDO_INICIAL) AS INICIAL, "
                          "SUM(A.CREDIT) AS INCRICAO, SUM(A.DEBIT) AS BAIXA, SUM(A.SALDO) AS ATUAL "
                          "FROM EXTRA A LEFT JOIN CONPLA_VUK ON CONPLA_VUK.BALCO = A.BALCO_VUK "
                          "WHERE A.EXTRA <> 0 AND A.BALCO_VUK LIKE ? GROUP BY 1, 2 ORDER BY 1, 2");
}

QString Quadro04Report::sqlDTesouraria()
{
    return QStringLiteral(
        "SELECT TITCO, SUM(INICIAL) AS INICIAL, SUM(INSCRICAO) AS INCRICAO, SUM(BAIXA) AS BAIXA, SUM(ATUAL) AS ATUAL "
        "FROM (SELECT TITCO, CAST(0 AS NUMERIC(18,2)) AS INICIAL, CAST(0 AS NUMERIC(18,2)) AS INSCRICAO, "
        "CAST(0 AS NUMERIC(18,2)) AS BAIXA, CAST(0 AS NUMERIC(18,2)) AS ATUAL FROM CONPLA_VUK "
        "WHERE (LEFT(BALCO, 3) = '113' AND LEFT(BALCO, 5) <> '11311') AND TIPO = 'A') "
        "GROUP BY TITCO HAVING SUM(INICIAL) + SUM(INSCRICAO) + SUM(BAIXA) + SUM(ATUAL) <> 0");
}

QString Quadro04Report::sqlRPagar()
{
    const QStringList parts = {
        partial(0, QStringLiteral("C.APAGAR"), kApagarFrom, kRestos + kNaoProcessado),
        partial(1, QStringLiteral("C.APAGAR"), kApagarFrom, kRestos + kProcessado),
        partial(2, QStringLiteral("C.NPROCESSADO"), kApagarFrom, kInscricao),
        partial(3, QStringLiteral("C.PROCESSADO"), kApagarFrom, kInscricao),
        partial(4, QStringLiteral("A.VAPAG"), kPagoFrom, kRestos + QStringLiteral("AND A.DTPAG <= ? ") + kNaoProcessado),
        partial(5, QStringLiteral("A.VAPAG"), kPagoFrom, kRestos + QStringLiteral("AND A.DTPAG <= ? ") + kProcessado),
        partial(6, QStringLiteral("DESPES.VADEM"), kAnuladoFrom,
                kRestos + QStringLiteral("AND DESPES.VADEM < 0 AND DESPES.DATAE <= ? ") + kNaoProcessado),
        partial(7, QStringLiteral("DESPES.VADEM"), kAnuladoFrom,
                kRestos + QStringLiteral("AND DESPES.VADEM < 0 AND DESPES.DATAE <= ? ") + kProcessado),
    };
    return QStringLiteral(
               "WITH PARCIAIS AS (")
        + parts.join(QStringLiteral(" UNION ALL "))
        + QStringLiteral(
            "), SOMAS AS (SELECT ANO, CODLO, SUM(SALDOANT_NPROC) + SUM(SALDOANT_PROC) AS INICIAL, "
            "SUM(INSCR_NPROC) + SUM(INSCR_PROC) AS INCRICAO, "
            "SUM(PAGO_NPROC) + SUM(PAGO_PROC) - SUM(ANU_NPROC) - SUM(ANU_PROC) AS BAIXA "
            "FROM PARCIAIS GROUP BY ANO, CODLO) "
            "SELECT S.ANO, S.CODLO, U.NOME, S.INICIAL, S.INCRICAO, S.BAIXA, S.INICIAL + S.INCRICAO - S.BAIXA AS ATUAL "
            "FROM SOMAS S LEFT JOIN TABUNIDADE U ON U.CODLO = S.CODLO ORDER BY S.ANO, S.CODLO");
}

QVariantList Quadro04Report::parametrosRPagar(const QDate& inicio, const QDate& termino)
{
    return {inicio, inicio, termino, termino, termino, termino, termino, termino};
}

Quadro04Report::Quadro04Report(sql::Backend& db)
    : m_db(db),
      m_adiantamento(cdsAdiantamento, QStringLiteral("ppAdiantamento")),
      m_oValores(cdsOValores, QStringLiteral("ppOValores")),
      m_rPagar(cdsRPagar, QStringLiteral("ppRPagar")),
      m_depositos(cdsDepositos, QStringLiteral("ppDepositos")),
      m_dTesouraria(cdsDTesouraria, QStringLiteral("ppDTesouraria")),
      m_oObrigacoes(cdsOObrigacoes, QStringLiteral("ppOObrigacoes"))
{
    setUpReportFrame(relQuadro4, true, {{}, QStringLiteral("QUADRO Nº 4"), Titulo, {}, {}});
    const qreal w = relQuadro4.contentWidth();
    const qreal titleWidth = w - 4 * kAmountWidth;
    const qreal row = 4.6;

    // One column header for the whole report, repeated on every page.
    addColumnHeader(relQuadro4.columnHeader(), columns(w), {10, row, 7, false});

    report::Band& body = relQuadro4.detail();
    const struct {
        report::ReportPipeline* pipeline;
        const char* name;
        const char* heading;
        const char* title;
    } accounts[] = {
        {&m_adiantamento, "subAdiantamento", "APLICAÇÕES (VARODI DO ATIVO)", "ADIANTAMENTOS"},
        {&m_oValores, "subOValores", nullptr, "OUTROS VALORES"},
        {&m_rPagar, "subRPagar", "ORIGENS (VARODI DO PASSIVO)", "RESTOS A PAGAR"},
        {&m_depositos, "subDepositos", nullptr, "DEPÓSITOS"},
        {&m_dTesouraria, "subDTesouraria", nullptr, "DÉBITOS DE TESOURARIA"},
        {&m_oObrigacoes, "subOObrigacoes", nullptr, "OUTRAS OBRIGAÇÕES"},
    };
    for (const auto& a : accounts) {
        report::Section& s = addBlock(body, *a.pipeline, QString::fromLatin1(a.name),
                                      a.heading ? QString::fromUtf8(a.heading) : QString(), QString::fromUtf8(a.title), w);
        s.detail().setHeight(row);
        if (a.pipeline == &m_rPagar) {
            // Per year: its line with the year's sums, then one line per unit.
            report::Group& g = s.addGroup(QStringLiteral("ANO"));
            g.header().setHeight(row + 0.5);
            report::DataField* ano = g.header().addField(QStringLiteral("ANO"), {2, 0.5, titleWidth - 2, row},
                                                         QStringLiteral("\"EXERCÍCIO: \"0"));
            ano->setBold(true);
            ano->setPointSize(7.5);
            addAmounts(g.header(), titleWidth, 0.5, row, true, true);
            report::DataField* codlo = s.detail().addField(QStringLiteral("CODLO"), {6, 0.3, 20, row - 0.3});
            codlo->setPointSize(7);
            report::DataField* nome = s.detail().addField(QStringLiteral("NOME"), {26, 0.3, titleWidth - 26, row - 0.3});
            nome->setPointSize(7);
        } else {
            report::DataField* titco = s.detail().addField(QStringLiteral("TITCO"), {4, 0.3, titleWidth - 4, row - 0.3});
            titco->setPointSize(7);
        }
        addAmounts(s.detail(), titleWidth, 0.3, row - 0.3, false, false);
        s.detail().addRule(row, 0.05);
    }
}

void Quadro04Report::open(const QString& exercicio)
{
    const QDate inicio = exerciseDate(exercicio, 1, 1);
    const QDate termino = exerciseDate(exercicio, 12, 31);
    openQuery(cdsAdiantamento, m_db, sqlConta(), {QStringLiteral("1131%")});
    openQuery(cdsOValores, m_db, sqlConta(), {QStringLiteral("1138%")});
    openQuery(cdsRPagar, m_db, sqlRPagar(), parametrosRPagar(inicio, termino));
    openQuery(cdsDepositos, m_db, sqlConta(), {QStringLiteral("2188%")});
    openQuery(cdsDTesouraria, m_db, sqlDTesouraria());
    openQuery(cdsOObrigacoes, m_db, sqlConta(), {QStringLiteral("2189%")});
}

void Quadro04Report::imprimir(QWidget* parent)
{
    const Municipality m = readMunicipality(m_db);
    open(m.exercicio);
    setFrameTexts(relQuadro4, {m.nome, QStringLiteral("QUADRO Nº 4"), Titulo,
                               QStringLiteral("Exercício de ") + m.exercicio, {}});
    ReportPresenter::instance().present(relQuadro4, parent);
}

} // namespace qolt::demonstratives
