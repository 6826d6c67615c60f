#include "demonstratives/Quadro06Report.h"
#include "demonstratives/ReportTable.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dialogs/DialogService.h"
#include "platform/report/DisplayFormat.h"

#include <QMap>
#include <algorithm>

namespace qolt::demonstratives {

namespace {

// Used for the percentages' division and for the 25% row of block A.
constexpr int kScale = 4;   // amounts are kept to the nearest 0.0001

// One row of block A. linhas lists the LINHA_QX numbers it sums; an empty list leaves the row for
// montar to fill.
struct Mapa {
    int codigo;
    const char* nome;
    std::initializer_list<int> linhas;
};

// Block A: each row adds the packet lines it names.
const Mapa kBlocoA[] = {
    {1, "Imposto sobre a Propriedade Predial e Territorial Urbana - IPTU", {3, 4, 7}},
    {2, "Imposto sobre Transmissão Inter Vivos - ITBI", {9, 10, 13}},
    {3, "Imposto sobre Serviços de Qualquer Natureza - ISS", {15, 16, 19}},
    {4, "Imposto de Renda Retido na Fonte - IRRF", {21, 22, 25}},
    {5, "Dívida Ativa Tributária", {5, 11, 17, 23}},
    {6, "Multas, Juros de Mora e AtualizaçãoMonetáriadeImpostoseDívidaAtiva (Proveniente de Impostos).", {6, 12, 18, 24}},
    {7, "Cota Parte do FPM", {33}},
    {8, "Cota Parte do ICMS", {36}},
    {9, "ICMS - Desoneração - LC nº 87/1996", {37}},
    {10, "Cota Parte do IPI-Exportação", {38}},
    {11, "Cota Parte do ITR", {39}},
    {12, "Cota Parte do IPVA", {40}},
    {13, "TOTAL DOS IMPOSTOS E TRANSFERÊNCIAS (I)", {}},
    {14, "Valor a aplicar: 25% de (I) conforme art. 212 da Constituição Federal", {}},
};

// montar writes block C by position (codigo - 1), so reordering these captions moves the values
// onto other lines.
const char* const kBlocoC[] = {
    "1. PAGAMENTO DOS PROFISSIONAIS DO MAGISTÉRIO",
    "1.1. Com Educação Infantil",
    "1.2. Com Ensino Fundamental",
    "2. DEDUÇÕES",
    "2.1. Restos a pagar não-processados",
    "3. VALOR LÍQUIDO PAGO AOS PROFISSIONAIS DO MAGISTÉRIO (1 - 2)",
    "4. RECEITAS RECEBIDAS DO FUNDEB (Item 2 do QUADRO B)",
    "5. PERCENTUAL APLICADO NA REMUNERAÇÃO DOS PROFISSIONAIS DO MAGISTÉRIO ((3/4) X 100)",
};

// Every index into m_d depends on this order: kLinhasD, kDespesasD, kDeducoesD and montar's fixed
// positions, for example 22 for "4. TOTAL DA RECEITA".
const char* const kBlocoD[] = {
    "1. DESPESAS COM AÇÕES TÍPICAS DE MDE (1.1 + ... + 1.4)",
    "1.1 Educação Infantil",
    "Despesas custeadas com recursos do FUNDEB",
    "Despesas custeadas com outros Recursos de Impostos",
    "Restos a pagar não-processados pagos no exercício",
    "1.2. Ensino Fundamental",
    "Despesas custeadas com recursos do FUNDEB",
    "Despesas custeadas com outros Recursos de Impostos",
    "Restos a pagar não-processados pagos no exercício",
    "1.3. Diferença Negativa do FUNDEB (Item 3 do QUADRO B)",
    "1.4. Outros (especificar)",
    "2. DEDUÇÕES (2.1 + ... + 2.9)",
    "2.1. Despesas indevidas com a MDE",
    "2.2. Diferença positiva do FUNDEB (Item 3 do QUADRO B)",
    "2.3. Complementação da União ao FUNDEB (Item 2.2 do QUADRO B)",
    "2.4. Salário Educação",
    "2.5. Cancelamento, no exercício, de restos a pagar processados",
    "2.6. Restos a Pagar não-processados inscritos no exercício",
    "2.7. Receita de Aplicação Financeira dos Recursos do FUNDEB (Item 2.3 do QUADRO B)",
    "2.8. Receita de Aplicação Financeira dos Recursos de Convênios",
    "2.9. Despesas realizadas com recursos transferidos através de convênio/acordos/congêneres",
    "3. TOTAL DAS DESPESAS PARA FINS DE LIMITE (1 - 2)",
    "4. TOTAL DA RECEITA DE IMPOSTOS E TRANSFERÊNCIAS ( I )",
    "5. PERCENTUAL APLICADO NA MDE ((3/4) x 100)",
};

// Packet lines that set a row of block D.
const struct {
    // The packet's LINHA_QX whose accumulated value is copied.
    int linha;
    int codigo;
} kLinhasD[] = {
    {82, 2}, {83, 3}, {84, 4}, {85, 6}, {86, 7}, {87, 8}, {91, 11}, {63, 15}, {64, 19}, {98, 18}, {99, 17}, {50, 20},
};

// The rows of block D that rows 1 and 12 add, as their texts name them:
// "1.1 + ... + 1.4" and "2.1 + ... + 2.9". The packet's lines of 1.1 and 1.2
// already hold the two lines printed under each (the module writes a line's
// total on the line itself, as it does for line 68 of block C), so those are
// not added again.
const int kDespesasD[] = {2, 6, 10, 11};
// Codes 13 to 21 are rows 2.1 to 2.9, held at m_d indices 12 to 20.
const int kDeducoesD[] = {13, 14, 15, 16, 17, 18, 19, 20, 21};

// Rows are numbered 1 to count with zero values, so a line that montar never sets prints as zero.
// count must not exceed the array.
QList<Quadro06Linha> block(const char* const* names, int count)
{
    QList<Quadro06Linha> rows;
    for (int i = 0; i < count; ++i)
        rows << Quadro06Linha{i + 1, QString::fromUtf8(names[i]), Decimal()};
    return rows;
}

// A percentage of `base`: 0 when the base is zero.
Decimal percent(const Decimal& part, const Decimal& base)
{
    // For example, a part of 30 on a base of 120 gives 3000 / 120 = 25 at four decimal places.
    return base.isZero() ? Decimal() : (part * Decimal(100)).divided(base, kScale);
}

// Any value that does not convert, such as a blank field, counts as zero.
Decimal decimalOf(const QVariant& v)
{
    return report::toDecimal(v).value_or(Decimal());
}

// Reads VALOR from the dataset's current row after opening; an empty result gives zero.
Decimal firstValue(sql::Backend& db, const QString& sql, const QVariantList& params)
{
    ClientDataSet cds(QStringLiteral("CdsAux"));
    openQuery(cds, db, sql, params);
    return cds.isEmpty() ? Decimal() : decimalOf(cds.fieldByName(QStringLiteral("VALOR")).value());
}

// The keys match the fields set on m_pa, m_pc and m_pd in the constructor.
QList<QVariantMap> pipelineRows(const QList<Quadro06Linha>& rows)
{
    QList<QVariantMap> out;
    for (const Quadro06Linha& r : rows)
        out << QVariantMap{{QStringLiteral("CODIGO"), r.codigo},
                           {QStringLiteral("NOME"), r.nome},
                           {QStringLiteral("VALOR"), QVariant::fromValue(r.valor)}};
    return out;
}

// The field is read as trimmed text. A missing field, or one that is not numeric, gives 0; present
// reports only whether the field exists.
int packetInt(ClientDataSet& packet, const char* field, bool* present = nullptr)
{
    Field* f = packet.findField(QLatin1String(field));
    if (present)
        *present = f != nullptr;
    return f ? f->value().toString().trimmed().toInt() : 0;
}

} // namespace

// Callers append a suffix: "!!!" for a wrong bimester, or the unit text for thousands.
QString Quadro06Report::mensagemPacote()
{
    return QStringLiteral("Para efetuar a importação para o Anexo 11 do Karu é necessário efetuar a Geração do Anexo 8 "
                          "do RREO (Port.553) para o Bimestre de Referência");
}

// Block B's pipeline keeps the packet's own field names, because montar copies its lines into it
// unchanged.
Quadro06Report::Quadro06Report(sql::Backend& db, DemonstrativeServices services)
    : m_db(db), m_services(std::move(services)), m_pa(QStringLiteral("ppBlocoA")), m_pb(QStringLiteral("ppBlocoB")),
      m_pc(QStringLiteral("ppBlocoC")), m_pd(QStringLiteral("ppBlocoD"))
{
    const QStringList fields = {QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("VALOR")};
    m_pa.setFields(fields);
    m_pc.setFields(fields);
    m_pd.setFields(fields);
    m_pb.setFields({QStringLiteral("LINHA_QX"), QStringLiteral("NOME"), QStringLiteral("ACUMULADO")});

    // The municipality and exercise are left empty here; imprimir fills them with setFrameTexts
    // before presenting.
    setUpReportFrame(Relatorio, true, {{}, QStringLiteral("QUADRO Nº 6"), Titulo, {}, {}});
    const qreal w = Relatorio.contentWidth();
    const struct {
        report::MemoryPipeline* pipeline;
        const char* name;
        const char* titulo;
        const char* subtitulo;
        const char* campo;
    } blocks[] = {
        {&m_pa, "subBlocoA", "BLOCO A - RECEITAS DO ENSINO",
         "RECEITAS DE IMPOSTOS E TRANSFERÊNCIAS CONSTITUCIONAIS E LEGAIS", "VALOR"},
        {&m_pb, "subBlocoB", "BLOCO B - RESULTADO DO FUNDEB", "RECEITAS DO FUNDEB", "ACUMULADO"},
        {&m_pc, "subBlocoC", "BLOCO C - APLICAÇÃO NA REMUNERAÇÃO DOS PROFISSIONAIS DO MAGISTÉRIO",
         "DESPESAS DO FUNDEB", "VALOR"},
        {&m_pd, "subBlocoD", "BLOCO D - DEMONSTRATIVO DAS DESPESAS PARA FINS DE LIMITE",
         "DESPESAS COM AÇÕES TÍPICAS DE MANUTENÇÃO E DESENVOLVIMENTO DO ENSINO", "VALOR"},
    };
    // Each block gets a titled two-column table. The 45-wide value column is captioned "VALOR" but
    // reads b.campo, which is ACUMULADO for block B.
    for (const auto& b : blocks) {
        report::SubReport* sub = Relatorio.detail().addSubReport(QString::fromLatin1(b.name));
        report::Section& s = sub->section();
        s.setPipeline(b.pipeline);
        addBlockTitle(s.title(), QString::fromUtf8(b.titulo), w, QString::fromLatin1(b.name) + QStringLiteral("Titulo"));
        TableStyle style{7, 4.6, 7.5, true};
        addTable(s,
                 {{QString::fromUtf8(b.subtitulo), QStringLiteral("NOME"), w - 45, Qt::AlignLeft, {}, {}},
                  {QStringLiteral("VALOR"), QString::fromLatin1(b.campo), 45, Qt::AlignRight, kAmountFormat, {}}},
                 style);
    }
    // Block B's summary: the result of the FUNDEB transfer.
    report::Band& summary = Relatorio.subReport(QStringLiteral("subBlocoB"))->section().summary();
    // Block B's summary band: a rule, a bold caption and the result variable.
    summary.setHeight(6.5);
    summary.addLine(QLineF(0, 0, w, 0), 0.3);
    report::Label* l = summary.addLabel(QStringLiteral("Resultado Líquido da Transferência do FUNDEB"), {0, 1, w - 45, 5});
    l->setBold(true);
    l->setPointSize(7.5);
    report::Variable* v = summary.addVariable(QStringLiteral("ppVariable1"), {w - 45, 1, 45, 5}, kAmountFormat);
    v->setBold(true);
    v->setPointSize(7.5);
    // m_r is read when the band prints, so the value printed is the one from the latest montar.
    summary.setBeforePrint([this, v](report::ReportContext&) { v->setValue(m_r); });
}

QString Quadro06Report::conferirPacote(ClientDataSet& packet)
{
    bool hasBim = false;
    // The bimester must equal 6. A missing BIM reads as 0 and is refused the same way.
    if (packetInt(packet, "BIM", &hasBim) != UltimoBimestre)
        return mensagemPacote() + QStringLiteral("!!!");
    // Only 1000 (thousands) is refused; any other unit, including a missing one read as 0, passes.
    if (packetInt(packet, "UNIDADE") == 1000)
        return mensagemPacote() + QStringLiteral(" em Unidade (R$ 1)!!!");
    return {};
}

QString Quadro06Report::sqlFigura(int numero)
{
    // A common prefix that ends in "AND ", so cases 2 and 3 only append their condition. Its one
    // parameter is the year of R.DTLAN, and it counts only DESDIS rows with RPROC = 'N'.
    const QString payments = QStringLiteral(
        "SELECT COALESCE(SUM(R.VALOR), 0) AS VALOR FROM RATEIO_PAGAMENTO R INNER JOIN DESPES A ON A.PKEMP = R.PKEMP "
        "INNER JOIN DESDIS ON DESDIS.FICHA = A.FICHA "
        "LEFT JOIN VINCODIGO ON VINCODIGO.VINGRUPO = A.VINGRUPO AND VINCODIGO.VINCODIGO = A.VINCODIGO "
        "WHERE DESDIS.RPROC = 'N' AND EXTRACT(YEAR FROM R.DTLAN) = ? AND ");
    switch (numero) {
    // Takes no parameter and applies no year filter. It sums VADEM of programs 12.361, 12.365,
    // 12.366 and 12.367 with DESDIS type FM.
    case 1:
        return QStringLiteral(
            "SELECT COALESCE(SUM(A.VADEM), 0) AS VALOR FROM DESPES A INNER JOIN DESDIS B ON B.FICHA = A.FICHA "
            "WHERE B.RPROC = 'N' AND (((A.CFPRO_ANT LIKE '12.365%') OR (A.CFPRO_ANT LIKE '12.361%') "
            "OR (A.CFPRO_ANT LIKE '12.366%') OR (A.CFPRO_ANT LIKE '12.367%')) AND (B.TIPO LIKE 'FM'))");
    case 2:
        return payments + QStringLiteral(
            "(((A.CFPRO_ANT LIKE '12.365%') AND (DESDIS.TIPO LIKE 'FM' OR DESDIS.TIPO LIKE 'FO') "
            "AND (DESDIS.EDCRECHE = 'S')) OR ((A.CFPRO_ANT LIKE '12.365%') AND (DESDIS.TIPO LIKE 'EI' OR "
            "DESDIS.TIPO LIKE 'ED') AND (VINCODIGO.TIPO = 'R' OR VINCODIGO.TIPO IS NULL) AND (DESDIS.EDCRECHE = 'S')))");
    case 3:
        return payments + QStringLiteral(
            "((((A.CFPRO_ANT LIKE '12.361%') OR (A.CFPRO_ANT LIKE '12.366%') OR (A.CFPRO_ANT LIKE '12.367%')) "
            "AND (DESDIS.TIPO LIKE 'FM' OR DESDIS.TIPO LIKE 'FO')) OR ((A.CFPRO_ANT LIKE '12.361%') AND "
            "(DESDIS.TIPO LIKE 'EF' OR DESDIS.TIPO LIKE 'ED') AND (VINCODIGO.TIPO = 'R' OR VINCODIGO.TIPO IS NULL)))");
    // Covers 4 and any other number. It takes one date parameter and sums VADEM of expenses whose
    // link and source match a revenue of the listed code prefixes and types dated up to that day.
    // There is no COALESCE here, unlike the other cases.
    default:
        return QStringLiteral(
            "SELECT SUM(A.VADEM) AS VALOR FROM DESPES A INNER JOIN DESDIS B ON B.FICHA = A.FICHA "
            "WHERE EXISTS (SELECT 'X' FROM RECEIT R INNER JOIN RECDIS D ON D.FICHA = R.FICHA "
            "INNER JOIN VINCODIGO E ON E.VINGRUPO = D.VINGRUPO AND E.VINCODIGO = D.VINCODIGO "
            "WHERE (R.DTLAN <= ?) "
            "AND (SUBSTRING(D.CODRE FROM 1 FOR 3) IN ('176','247') AND D.TIPO IN ('ED','EF','EI') AND E.TIPO = 'O') "
            "AND D.VINGRUPO = A.VINGRUPO AND D.VINCODIGO = A.VINCODIGO AND D.FONINDUSO = B.FONINDUSO "
            "AND D.FONGRUPO = B.FONGRUPO AND D.FONCODIGO = B.FONCODIGO)");
    }
}

Quadro06Figuras Quadro06Report::lerFiguras(const QString& exercicio)
{
    // Cases 2 and 3 take this day's year; case 4 takes the date itself.
    const QDate fim = exerciseDate(exercicio, 12, 31);
    Quadro06Figuras f;
    f.restosMagisterio = firstValue(m_db, sqlFigura(1), {});
    f.restosInfantil = firstValue(m_db, sqlFigura(2), {fim.year()});
    f.restosFundamental = firstValue(m_db, sqlFigura(3), {fim.year()});
    f.convenios = firstValue(m_db, sqlFigura(4), {fim});
    return f;
}

void Quadro06Report::montar(ClientDataSet& packet, const Quadro06Figuras& figuras)
{
    // The packet's lines in line order (a line listed twice keeps both).
    struct Linha {
        int numero;
        QString nome;
        Decimal acumulado;
    };
    QList<Linha> linhas;
    for (packet.first(); !packet.eof(); packet.next())
        linhas << Linha{int(packet.fieldByName(QStringLiteral("LINHA_QX")).value().toLongLong()),
                        packet.fieldByName(QStringLiteral("NOME")).asString(),
                        decimalOf(packet.fieldByName(QStringLiteral("ACUMULADO")).value())};
    std::stable_sort(linhas.begin(), linhas.end(), [](const Linha& a, const Linha& b) { return a.numero < b.numero; });
    // A missing line leaves *out untouched, so the target row keeps the zero set by block(). The
    // returned flag is not used by any caller here.
    auto valueOf = [&linhas](int numero, Decimal* out) {
        bool found = false;
        for (const Linha& l : linhas)
            if (l.numero == numero) {
                *out = l.acumulado;
                found = true;
            }
        return found;
    };

    // Block A: the lines add into their rows and into T.
    m_a.clear();
    Decimal t;
    for (const Mapa& m : kBlocoA) {
        Quadro06Linha row{m.codigo, QString::fromUtf8(m.nome), Decimal()};
        for (int numero : m.linhas)
            for (const Linha& l : linhas)
                if (l.numero == numero)
                    row.valor += l.acumulado;
        t += row.valor;
        m_a << row;
    }
    // Indices 12 and 13 are codes 13 and 14 of kBlocoA. For example, t = 1234.5 gives 308.625 at
    // the 25% row.
    m_a[12].valor = t;
    m_a[13].valor = (t * Decimal::parse(QStringLiteral("0.25"))).rounded(kScale);

    // Block B: lines 54 to 64 as they are; R = line 62 - line 54 (a missing line counts as 0).
    m_b.clear();
    // Copied in sorted order, duplicates included, with no change to names or values.
    for (const Linha& l : linhas)
        if (l.numero >= 54 && l.numero <= 64)
            m_b << QVariantMap{{QStringLiteral("LINHA_QX"), l.numero},
                               {QStringLiteral("NOME"), l.nome},
                               {QStringLiteral("ACUMULADO"), QVariant::fromValue(l.acumulado)}};
    Decimal l54, l62;
    valueOf(54, &l54);
    valueOf(62, &l62);
    m_r = l62 - l54;

    // Block C.
    m_c = block(kBlocoC, 8);
    const struct { int linha; int codigo; } linhasC[] = {{68, 1}, {69, 2}, {70, 3}, {61, 7}};
    for (const auto& lc : linhasC)
        valueOf(lc.linha, &m_c[lc.codigo - 1].valor);
    // V fills both row 2 and its only part 2.1, and row 3 is row 1 less V.
    const Decimal v = figuras.restosMagisterio;
    m_c[3].valor = v;
    m_c[4].valor = v;
    m_c[5].valor = m_c[0].valor - v;
    // Example: row 3 = 600 and row 4 = 1000 give 60.0000. A zero row 4 gives 0.
    m_c[7].valor = percent(m_c[5].valor, m_c[6].valor);

    // Block D.
    m_d = block(kBlocoD, 24);
    for (const auto& ld : kLinhasD)
        valueOf(ld.linha, &m_d[ld.codigo - 1].valor);
    // Row 4 of block D (index 22) repeats block A's total (I). Indices 4, 8 and 20 are rows
    // "Restos a pagar ... pagos" under 1.1 and 1.2, and 2.9.
    m_d[22].valor = t;
    m_d[4].valor = figuras.restosInfantil;
    m_d[8].valor = figuras.restosFundamental;
    m_d[20].valor = figuras.convenios;
    // A gain on the FUNDEB transfer is deducted at 2.2; a loss (the
    // municipality's own tax money applied in education through the fund) is
    // an expense at 1.3. Each row holds the amount it adds to its total, so
    // the loss stands there without its sign, as the gain does at 2.2; block
    // B's summary prints R itself, with its sign.
    if (m_r > Decimal()) {
        m_d[9].valor = Decimal();
        m_d[13].valor = m_r;
    } else {
        // Example: R = -100 puts 100 at 1.3 and 0 at 2.2. R = 0 leaves both at zero.
        m_d[9].valor = Decimal() - m_r;
        m_d[13].valor = Decimal();
    }
    // s1 adds rows 1.1, 1.2, 1.3 and 1.4; s2 adds rows 2.1 to 2.9.
    Decimal s1, s2;
    for (int codigo : kDespesasD)
        s1 += m_d[codigo - 1].valor;
    for (int codigo : kDeducoesD)
        s2 += m_d[codigo - 1].valor;
    m_d[0].valor = s1;
    m_d[11].valor = s2;
    // "3. TOTAL ..." adds the unprocessed payables paid in the exercise (rows 5 and 9) to row 1.
    m_d[21].valor = s1 + m_d[4].valor + m_d[8].valor - s2;
    // The base is t, the same value written to row 4 (index 22).
    m_d[23].valor = percent(m_d[21].valor, t);

    // The pipelines are refreshed only after every block is complete.
    preencherRelatorio();
}

void Quadro06Report::preencherRelatorio()
{
    // Block B is already held as maps with its own field names; the other blocks are converted.
    m_pa.setRows(pipelineRows(m_a));
    m_pb.setRows(m_b);
    m_pc.setRows(pipelineRows(m_c));
    m_pd.setRows(pipelineRows(m_d));
}

bool Quadro06Report::imprimir(QWidget* parent)
{
    // The packet is looked for in the "D" folder under the fixed name Arquivo.
    const QString arquivo = m_services.folder(QStringLiteral("D")) + Arquivo;
    DialogService& dialogs = DialogService::instance();
    if (!m_services.exists(arquivo)) {
        dialogs.inform(QStringLiteral("Atenção"), mensagemPacote() + QStringLiteral("!!!"), DialogIcon::Warning);
        return false;
    }
    ClientDataSet packet(QStringLiteral("CdsXml"));
    // The packet is checked before any database query runs, so a refused packet costs no queries.
    m_services.load(packet, arquivo);
    const QString problema = conferirPacote(packet);
    if (!problema.isEmpty()) {
        dialogs.inform(QStringLiteral("Atenção"), problema, DialogIcon::Warning);
        return false;
    }
    // The exercise sets both the figures' dates and the frame text. montar runs before
    // setFrameTexts and present.
    const Municipality m = readMunicipality(m_db);
    montar(packet, lerFiguras(m.exercicio));
    setFrameTexts(Relatorio, {m.nome, QStringLiteral("QUADRO Nº 6"), Titulo, QStringLiteral("Exercício de ") + m.exercicio, {}});
    ReportPresenter::instance().present(Relatorio, parent);
    return true;
}

} // namespace qolt::demonstratives
