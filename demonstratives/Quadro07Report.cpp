#include "demonstratives/Quadro07Report.h"
#include "demonstratives/ReportTable.h"
#include "platform/report/DisplayFormat.h"

namespace qolt::demonstratives {

namespace {

// Decimals kept when M, P and the difference from 15 are rounded.
constexpr int kQuadro7Scale = 4;

// Block A: item, text, revenue condition, title code.
const struct {
    int ordem;
    const char* descricao;
    // condicao is pasted into a WHERE over RECDIS aliased RD. titulo is a LIKE pattern on RECTAB,
    // and its first 13 characters become the NT column.
    const char* condicao;
    const char* titulo;
} kQuadro7BlocoA[] = {
    {1, "Imposto sobre a Propriedade Predial e Territorial Urbana - IPTU", "RD.CODRE LIKE '1112.02%'", "1112.02.00.00%"},
    {2, "Imposto sobre Transmissão Inter Vivos - ITBI", "RD.CODRE LIKE '1112.08%'", "1112.08.00.00%"},
    {3, "Imposto sobre Serviços de Qualquer Natureza - ISS", "RD.CODRE LIKE '1113.05%'", "1113.05.00.00%"},
    {4, "Imposto de Renda Retido na Fonte - IRRF", "RD.CODRE LIKE '1112.04%'", "1112.04.00.00%"},
    {5, "Dívida Ativa Tributária",
     "(RD.CODRE LIKE '1931%' AND RD.CODRE NOT LIKE '1931.09%' AND RD.CODRE NOT LIKE '1931.10%' AND RD.CODRE NOT LIKE "
     "'1931.16%' AND RD.CODRE NOT LIKE '1931.9%' AND RD.CODRE NOT LIKE '1931.35%') AND RD.EXTRA = 'N' AND "
     "(RD.PERCE <> 100 OR RD.PERCE IS NULL) AND UPPER(RT.NOMRE) NOT LIKE '%TAXA%'",
     "1931.00.00.00%"},
    {6, "Multas, Juros de Mora e Atualização Monetária de Impostos e Dívida Ativa (Proveniente de Impostos)",
     "RD.CODRE LIKE '1911.0%' OR RD.CODRE LIKE '1911.2%' OR RD.CODRE LIKE '1911.38%' OR RD.CODRE LIKE '1911.4%' OR "
     "RD.CODRE LIKE '1911.39%' OR ((RD.CODRE LIKE '1913.0%' OR RD.CODRE LIKE '1913.1%' OR RD.CODRE LIKE '1913.99%') "
     "AND RD.CODRE NOT LIKE '1913.09%' AND  RD.CODRE NOT LIKE '1913.16%')",
     "1911.00.00.00%"},
    {7, "Cota Parte do FPM", "RD.CODRE LIKE '1721.01.02%'", "1721.01.02.00%"},
    {8, "Cota Parte do ICMS", "RD.CODRE LIKE '1722.01.01%'", "1722.01.01.00%"},
    {9, "ICMS - Desoneração - LC nº 87/1996", "RD.CODRE LIKE '1721.09.01%' OR RD.CODRE LIKE '1721.36%'", "1721.00.00.00%"},
    {10, "Cota Parte do IPI-Exportação", "RD.CODRE LIKE '1722.01.04%'", "1722.01.04.00%"},
    {11, "Cota Parte do ITR", "RD.CODRE LIKE '1721.01.05%'", "1721.01.05.00%"},
    {12, "Cota Parte do IPVA", "RD.CODRE LIKE '1722.01.02%'", "1722.01.02.00%"},
};

// Captions of block B in ORDEM order: entry i becomes ORDEM i + 1. The (+) and (-) marks agree
// with montar, which adds ORDEM 1–2 and subtracts ORDEM 3–9.
const char* const kBlocoB[] = {
    "(+) Gastos com Saúde – FUNÇÃO 10",
    "(+) Restosa Pagar Inscritos em Exercícios Anteriores e Liquidados no Atual Exercício",
    "(-) Restos a Pagar Não Processados relativos à Saúde, Inscritos no Exercício",
    "(-) Inativos e Pensionistas",
    "(-) Serviços de limpeza e tratamento de resíduos sólidos",
    "(-) Assistência Médica e Odontológica a Servidores",
    "(-) Saneamento Básico (Exceto para controle de vetores)",
    "(-) Despesas Realizadas com Recursos de Transferências Voluntárias",
    "(-) Outras Ações e Serviços Não Computados (Art. 4º da LC 141/2012)",
};

// One marker per bound category code. For n = 2 this gives "CAST(? AS VARCHAR(50)), CAST(? AS
// VARCHAR(50))". n must equal the number of codes parametrosBlocoB binds for that item.
QString placeholders(int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("CAST(? AS VARCHAR(50))");   // the filter file's width, wider than the column
    return marks.join(QStringLiteral(", "));
}

// Revenue codes beginning with any of `prefixes`.
QString codes(const QStringList& prefixes)
{
    QStringList parts;
    for (const QString& p : prefixes)
        parts << QStringLiteral("RECDIS.CODRE LIKE '%1%'").arg(p);
    // For {"1761", "1762"} this gives "(RECDIS.CODRE LIKE '1761%' OR RECDIS.CODRE LIKE '1762%')".
    // The parentheses keep the ORs together when the group is ANDed with other conditions.
    return QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

const QStringList kVoluntarias = {"1761", "1762", "2471", "2472", "1763", "2473"};
// The ninth block B figure sums SD revenues under these prefixes and adds the SD revenues under
// neither these nor kVoluntarias.
const QStringList kSus = {"1721.33", "2421", "1722", "2422", "1723", "2423", "16", "19", "1325", "2114", "2123"};

// Spending of function 10 with source "00%" up to a date, limited to n categories. It binds the
// end date first and then the n codes, which is the order parametrosBlocoB appends them.
QString categoriaItem(int n)
{
    return QStringLiteral("SELECT SUM(DESPES.VADEM) FROM DESPES INNER JOIN DESDIS ON DESDIS.FICHA = DESPES.FICHA "
                          "WHERE DESPES.DATAE <= ? AND DESDIS.CFPRO LIKE '10%' AND DESDIS.CATEC IN (%1) "
                          "AND DESDIS.FONCODIGO LIKE '00%'")
        .arg(placeholders(n));
}

// A null or unconvertible field value counts as the default Decimal instead of failing the sum.
Decimal quadro7Decimal(const QVariant& v)
{
    return report::toDecimal(v).value_or(Decimal());
}

// A bold 7.5-point caption fills the width less 45, and the named variable takes the last 45 units
// on the same row y. montar later finds the variable by that name to set its value.
void amountLine(report::Band& band, const QString& caption, const QString& variable, qreal y, qreal w,
                const QString& format)
{
    report::Label* l = band.addLabel(caption, {0, y, w - 45, 5});
    l->setBold(true);
    l->setPointSize(7.5);
    report::Variable* v = band.addVariable(variable, {w - 45, y, 45, 5}, format);
    v->setBold(true);
    v->setPointSize(7.5);
}

} // namespace

// Each line binds two parameters to RECEITA_NIVEL(?, ?), so the statement takes 24 values, start
// and end once per line, as montar passes them. The LEFT JOIN from RDB$DATABASE keeps a line even
// when no RECTAB title matches, and COALESCE turns a line without revenue into 0. The
// multi-argument arg fills %2–%5 in one pass, so the '%' wildcards inside the conditions are not
// read as markers.
QString Quadro07Report::sqlBlocoA()
{
    QStringList parts;
    for (const auto& a : kQuadro7BlocoA)
        parts << QStringLiteral(
                     "SELECT %1 AS ORDEM, CAST('%2' AS VARCHAR(98)) AS DESCRICAO, "
                     "CAST('%3' AS VARCHAR(13)) AS NT, CAST(UPPER(RT.NOMRE) AS VARCHAR(60)) AS NOMETITULO, "
                     "CAST(COALESCE((SELECT SUM(RN.MES) FROM RECEITA_NIVEL(?, ?) RN INNER JOIN RECDIS RD ON RD.FICHA = "
                     "RN.FICHA WHERE %4), 0) AS NUMERIC(18,2)) AS VALOR "
                     "FROM RDB$DATABASE LEFT JOIN RECTAB RT ON RT.CODRE LIKE '%5'")
                     .arg(a.ordem)
                     .arg(QString::fromUtf8(a.descricao), QString::fromLatin1(a.titulo).left(13),
                          QString::fromLatin1(a.condicao), QString::fromLatin1(a.titulo));
    return QStringLiteral("WITH BLOCOA AS (") + parts.join(QStringLiteral(" UNION ALL "))
        + QStringLiteral(") SELECT ORDEM, DESCRICAO, VALOR FROM BLOCOA ORDER BY ORDEM");
}

// Each figure is wrapped in COALESCE(..., 0) below, so an empty sum prints 0. Figures 1 and 9 take
// two parameters each, figures 5–7 take one plus their category count, and the others take one
// each. That is 11 + n5 + n6 + n7 in total, which is exactly what parametrosBlocoB produces.
QString Quadro07Report::sqlBlocoB(int n5, int n6, int n7)
{
    const QString figures[9] = {
        QStringLiteral("SELECT SUM(DN.EMPMES) FROM DESPESA_NIVEL(?, ?) DN INNER JOIN DESDIS DD ON DD.FICHA = DN.FICHA "
                       "INNER JOIN TABACAO TA ON TA.PROJATIV = DD.PROJATIV AND TA.ACAO = DD.ACAO "
                       "INNER JOIN TABCATEC TC ON TC.CATEC = DD.CATEC "
                       "WHERE (DD.FUNCAO = '10') AND (DD.BALCO NOT LIKE '3211%' OR DD.BALCO IS NULL)"),
        QStringLiteral("SELECT SUM(DP.VADEM) FROM DESPES DP INNER JOIN VIEWLIQ VL ON VL.PKEMP = DP.PKEMP "
                       "INNER JOIN DESDIS DD ON DD.FICHA = DP.FICHA WHERE DP.CFPRO_ANT LIKE '10%' "
                       "AND DD.BALCO LIKE '3211%' AND DD.RPROC = 'N' AND VL.DATAE >= ?"),
        QStringLiteral("SELECT SUM(CA.NPROCESSADO) FROM CALCULA_APAGAR(?) CA INNER JOIN DESDIS DD ON DD.FICHA = CA.FICHA "
                       "WHERE DD.EXTRA = 'N' AND DD.CFPRO LIKE '10%'"),
        QStringLiteral("SELECT SUM(DESPES.VADEM) FROM DESPES INNER JOIN DESDIS ON DESDIS.FICHA = DESPES.FICHA "
                       "WHERE DESPES.DATAE <= ? AND (DESDIS.CFPRO LIKE '10%') AND ((DESDIS.CATEC LIKE '_._.__.01%') "
                       "OR (DESDIS.CATEC LIKE '_._.__.03%')) AND DESDIS.MODALIDADE <> '91'"),
        categoriaItem(n5),
        categoriaItem(n6),
        categoriaItem(n7),
        QStringLiteral("SELECT SUM(RECEIT.VAREC) FROM RECEIT INNER JOIN RECDIS ON RECDIS.FICHA = RECEIT.FICHA "
                       "WHERE RECEIT.DTLAN <= ? AND ")
            + codes(kVoluntarias) + QStringLiteral(" AND (UPPER(RECDIS.TIPO) LIKE 'SD')"),
        QStringLiteral("SELECT COALESCE((SELECT SUM(RECEIT.VAREC) FROM RECEIT INNER JOIN RECDIS ON RECDIS.FICHA = "
                       "RECEIT.FICHA WHERE RECEIT.DTLAN <= ? AND ")
            + codes(kSus)
            + QStringLiteral(" AND (UPPER(RECDIS.TIPO) LIKE 'SD')), 0) + COALESCE((SELECT SUM(RECEIT.VAREC) FROM RECEIT "
                             "INNER JOIN RECDIS ON RECDIS.FICHA = RECEIT.FICHA WHERE RECEIT.DTLAN <= ? AND NOT ")
            + codes(kSus + kVoluntarias) + QStringLiteral(" AND (UPPER(RECDIS.TIPO) LIKE 'SD')), 0) FROM RDB$DATABASE"),
    };
    QStringList parts;
    // ORDEM runs 1 to 9. As in block A, %2 and %3 are filled in one pass, so the wildcards inside
    // the figures stay intact.
    for (int i = 0; i < 9; ++i)
        parts << QStringLiteral("SELECT %1 AS ORDEM, CAST('%2' AS VARCHAR(84)) AS DESCRICAO, "
                                "CAST(COALESCE((%3), 0) AS NUMERIC(18,2)) AS VALOR FROM RDB$DATABASE")
                     .arg(i + 1)
                     .arg(QString::fromUtf8(kBlocoB[i]), figures[i]);
    return QStringLiteral("WITH BLOCOB AS (") + parts.join(QStringLiteral(" UNION ALL "))
        + QStringLiteral(") SELECT ORDEM, DESCRICAO, VALOR, (VALOR * -1) AS VALOR_NEGATIVO FROM BLOCOB ORDER BY ORDEM");
}

// Order: start and end for figure 1; start for figure 2; end for figures 3 and 4; then for each of
// items 5–7 the end date and its codes; then the end date for figure 8 and twice for figure 9. The
// lists come by value, so replacing an empty one with SemCategoria leaves the caller's list alone.
// Lists of sizes 2, 0 and 1 give 5 + 3 + 2 + 2 + 3 = 15 values.
QVariantList Quadro07Report::parametrosBlocoB(const QDate& inicio, const QDate& fim, QStringList l5, QStringList l6,
                                              QStringList l7)
{
    QVariantList p{inicio, fim, inicio, fim, fim};
    for (QStringList* l : {&l5, &l6, &l7}) {
        if (l->isEmpty())
            *l = QStringList{SemCategoria};
        p << fim;
        for (const QString& c : *l)
            p << c;
    }
    p << fim << fim << fim;
    return p;
}

// Exactly 15 gives a difference of zero, which is not negative, so it counts as a surplus. A
// percentage of 17.5 gives "SUPERÁVIT +2,50%".
QString Quadro07Report::resultado(const Decimal& percentual)
{
    const Decimal d = (percentual - Decimal(15)).rounded(kQuadro7Scale);
    const QString number = report::formatNumber(d, QStringLiteral("#,0.00"));
    return d.isNegative() ? QStringLiteral("DÉFICIT ") + number + QLatin1Char('%')
                          : QStringLiteral("SUPERÁVIT +") + number + QLatin1Char('%');
}

// cdsQuadro7A and cdsQuadro7B are declared before m_a and m_b, so the datasets already exist when
// the pipelines are built over them. Reordering those members would break this.
Quadro07Report::Quadro07Report(sql::Backend& db)
    : m_db(db), m_a(cdsQuadro7A, QStringLiteral("PipelineQuadro7A")), m_b(cdsQuadro7B, QStringLiteral("PipelineQuadro7B"))
{
    setUpReportFrame(RelQuadro7, true, {{}, QStringLiteral("QUADRO Nº 7"), Titulo, {}, {}});
    const qreal w = RelQuadro7.contentWidth();
    TableStyle style{7, 4.6, 7.5, true};

    report::SubReport* subA = RelQuadro7.detail().addSubReport(QStringLiteral("subBlocoA"));
    report::Section& a = subA->section();
    a.setPipeline(&m_a);
    addBlockTitle(a.title(), QStringLiteral("BLOCO A - RECEITAS DA SAÚDE"), w, QStringLiteral("tituloA"));
    const QList<ReportColumn> colsA = {
        {QStringLiteral("RECEITAS DE IMPOSTOS E TRANSFERÊNCIAS CONSTITUCIONAIS E LEGAIS"), QStringLiteral("DESCRICAO"),
         w - 45, Qt::AlignLeft, {}, {}},
        {QStringLiteral("VALOR"), QStringLiteral("VALOR"), 45, Qt::AlignRight, kAmountFormat, {}},
    };
    addTable(a, colsA, style);
    addTotals(a.summary(), colsA, QStringLiteral("TOTAL DOS IMPOSTOS E TRANSFERÊNCIAS (I)"), {QStringLiteral("VALOR")},
              QStringLiteral("total"));
    // addTotals with the "total" prefix made the sum of VALOR that is found here as "totalVALOR".
    // It is renamed right after being created.
    RelQuadro7.sum(QStringLiteral("totalVALOR"))->setName(QStringLiteral("totalImpostos"));
    amountLine(a.summary(), QStringLiteral("Valor a aplicar: 15% de (I) conforme art. 77 do ADCT"),
               QStringLiteral("ppVariable1"), 7, w, kAmountFormat);
    // Tall enough for the totals row and the 5-high amount line placed at y 7.
    a.summary().setHeight(13);

    report::SubReport* subB = RelQuadro7.detail().addSubReport(QStringLiteral("subBlocoB"));
    // Block B always starts on its own page.
    subB->setNewPage(true);
    report::Section& b = subB->section();
    b.setPipeline(&m_b);
    addBlockTitle(b.title(), QStringLiteral("BLOCO B - DEMONSTRATIVO DAS DESPESAS PARA FINS DE LIMITE"), w,
                  QStringLiteral("tituloB"));
    addTable(b,
             {{QStringLiteral("DESPESAS PRÓPRIA COM AÇÕES E SERVIÇOS PÚBLICOS DE SAÚDE"), QStringLiteral("DESCRICAO"),
               w - 45, Qt::AlignLeft, {}, {}},
              {QStringLiteral("VALOR"), QStringLiteral("VALOR"), 45, Qt::AlignRight, kAmountFormat, {}}},
             style);
    b.summary().addLine(QLineF(0, 0, w, 0), 0.3);
    amountLine(b.summary(), QStringLiteral("(=) Despesas com Recursos Próprios"), QStringLiteral("Item10B"), 1, w,
               kAmountFormat);
    amountLine(b.summary(), QStringLiteral("PERCENTUAL APLICADO"), QStringLiteral("Item11B"), 6.5, w,
               QStringLiteral("#,0.00"));
    // No number format, because montar puts the result text into this variable.
    amountLine(b.summary(), QStringLiteral("SUPERÁVIT / DÉFICIT DE APLICAÇÃO"), QStringLiteral("Item12B"), 12, w, {});
    // The three lines sit at y 1, 6.5 and 12, each 5 high, so 18 holds the last one.
    b.summary().setHeight(18);
}

void Quadro07Report::montar(const QString& exercicio, const QStringList& itens5, const QStringList& itens6,
                            const QStringList& itens7)
{
    const QDate inicio = exerciseDate(exercicio, 1, 1);
    const QDate fim = exerciseDate(exercicio, 12, 31);
    // Cleared so that a second call does not add onto the previous figures.
    m_ta = m_m = m_o = m_p = Decimal();

    QVariantList pa;
    for (int i = 0; i < 12; ++i)
        pa << inicio << fim;
    openQuery(cdsQuadro7A, m_db, sqlBlocoA(), pa);
    for (cdsQuadro7A.first(); !cdsQuadro7A.eof(); cdsQuadro7A.next())
        m_ta += quadro7Decimal(cdsQuadro7A.fieldByName(QStringLiteral("VALOR")).value());
    // For a TA of 1.000.000,00 this gives M = 150.000,0000.
    m_m = (m_ta * Decimal::parse(QStringLiteral("0.15"))).rounded(kQuadro7Scale);
    // The summing loop leaves the dataset at eof. Rewinding lets the report pipeline start at the
    // first line.
    cdsQuadro7A.first();

    // An empty list counts as one marker, because parametrosBlocoB binds SemCategoria in its
    // place. Without this, the markers and the parameters would disagree in number.
    auto size = [](const QStringList& l) { return int(std::max<qsizetype>(1, l.size())); };
    openQuery(cdsQuadro7B, m_db, sqlBlocoB(size(itens5), size(itens6), size(itens7)),
              parametrosBlocoB(inicio, fim, itens5, itens6, itens7));
    for (cdsQuadro7B.first(); !cdsQuadro7B.eof(); cdsQuadro7B.next()) {
        const int ordem = int(cdsQuadro7B.fieldByName(QStringLiteral("ORDEM")).value().toLongLong());
        const Decimal valor = quadro7Decimal(cdsQuadro7B.fieldByName(QStringLiteral("VALOR")).value());
        // Only ORDEM decides the sign. The VALOR_NEGATIVO column of the statement is not read
        // here.
        if (ordem == 1 || ordem == 2)
            m_o += valor;
        else if (ordem >= 3 && ordem <= 9)
            m_o -= valor;
    }
    cdsQuadro7B.first();
    // O × 15 ÷ M, that is O ÷ TA × 100; a base of zero gives 0.
    m_p = m_ta.isZero() ? Decimal() : (m_o * Decimal(100)).divided(m_ta, kQuadro7Scale);
    // With O = 160.000 and TA = 1.000.000, P = 16,0000 and the text reads "SUPERÁVIT +1,00%".
    m_resultado = resultado(m_p);

    // These names must match those given to amountLine in the constructor.
    RelQuadro7.variable(QStringLiteral("ppVariable1"))->setValue(m_m);
    RelQuadro7.variable(QStringLiteral("Item10B"))->setValue(m_o);
    RelQuadro7.variable(QStringLiteral("Item11B"))->setValue(m_p);
    RelQuadro7.variable(QStringLiteral("Item12B"))->setValue(QVariant(m_resultado));
}

void Quadro07Report::imprimir(const QStringList& itens5, const QStringList& itens6, const QStringList& itens7,
                              QWidget* parent, WaitWindow* espera)
{
    if (espera)
        espera->show(QStringLiteral("Aguarde.... "));
    try {
        // The exercise read here sets the period of both blocks and the heading text.
        const Municipality m = readMunicipality(m_db);
        montar(m.exercicio, itens5, itens6, itens7);
        setFrameTexts(RelQuadro7, {m.nome, QStringLiteral("QUADRO Nº 7"), Titulo,
                                   QStringLiteral("Exercício de ") + m.exercicio, {}});
    } catch (...) {
        if (espera)
            espera->close();
        // The error reaches the caller unchanged, with the wait window already closed.
        throw;
    }
    // The wait is over once the report is built: the preview is not covered by it.
    if (espera)
        espera->close();
    ReportPresenter::instance().present(RelQuadro7, parent);
}

} // namespace qolt::demonstratives
