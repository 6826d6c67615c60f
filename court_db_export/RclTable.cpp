/*
 * Builds the net current revenue table (RclTable) of Anexo 03 from the accounting database.
 * rclSteps turns the per-state row tables into an ordered list of steps. geraQuadroRCL runs those
 * steps in one read-only transaction: a filter step reads a line from grouped month sums, and a
 * formula step overwrites an earlier line with the formula's total, so every formula comes after
 * the lines it names. calculaRCL checks the exercise and bimester, resets the FUNDEB flag, builds
 * the previous exercise's table when its database is given and then the current one, and stores
 * each table as a datapacket.
 */
#include "court_db_export/RclTable.h"

#include "court_db_export/CourtExportFrame.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/files/LocalPath.h"
#include "platform/sql/SqlBackend.h"
#include "platform/sql/Transaction.h"
#include "platform/text/TextRoutines.h"

#include <QDate>
#include <QRegularExpression>

namespace qolt::courtdb {

namespace {

// A row of a line table: a line read from the accounting database (`filter`
// nullptr: no filter, zeros) or, with `formula`, the sum of line `seq`.
struct RclRow {
    int seq;
    const char* codre;
    const char* exportar;
    // A nullptr filter gives a line of zeros; kPacsPsf, kLine9 and kLine38 are markers that
    // rclSteps or readLine replace with a real condition.
    const char* filter;
    const char* nome;
    const char* ledger;
    // A row with a formula carries no text of its own; rclSteps turns it into a step that
    // overwrites line seq.
    const char* formula = nullptr;
};

constexpr const char* kPacsPsf = "PARAM_VUK_RO_PAC_PSF";
// Line 9's filter; the line is built with one of these two (see rclSteps).
constexpr const char* kLine9 = "LINE9";
// Line 38 of the states without a block of their own (FUNDEB switch).
constexpr const char* kLine38 = "LINE38";

// Lines common to every state, up to the sum of line 1 (line 23 only for "PR").
const QList<RclRow>& commonLines()
{
    static const QList<RclRow> rows = {
        {1, "10        ", "RECCORRENT", nullptr, "RECEITAS CORRENTES (I)", "0103010100000000"},
        {2, "11        ", "RECTRIBUTA", nullptr, "   Receita Tributária", "0103010101000000"},
        {3, "1112.02   ", "IPTU", " AND (R.CODRE LIKE '1112.02%') ", "      IPTU", "0103010101010000"},
        {4, "1113.05   ", "ISS", " AND (R.CODRE LIKE '1113.05%') ", "      ISS", "0103010101020000"},
        {5, "1112.08   ", "ITBI", " AND (R.CODRE LIKE '1112.08%') ", "      ITBI", "0103010101030000"},
        {6, "1112.04   ", "", " AND (R.CODRE LIKE '1112.04%') ", "      IRRF", "0103010101040000"},
        {7, "1100.00   ", "",
         " AND (R.CODRE LIKE '11%' AND R.CODRE NOT LIKE '1112.02%' AND R.CODRE NOT LIKE '1113.05%' AND R.CODRE "
         "NOT LIKE'1112.08%' AND R.CODRE NOT LIKE'1112.04%') ",
         "      Outras Receitas Tributárias", "0103010101050000"},
        {2, "", "", nullptr, "", "", "3+4+5+6+7+"},
        {8, "12        ", "RECCONTRIB", " AND (R.CODRE LIKE '12%') ", "   Receita de Contribuições", "0103010102000000"},
        {9, "13        ", "RECPATRIMO", kLine9, "   Receita Patrimonial", "0103010103000000"},
        {10, "14        ", "RECAGROPEC", " AND (R.CODRE LIKE '14%') ", "   Receita Agropecuária", "0103010104000000"},
        {11, "15        ", "RECINDUSTR", " AND (R.CODRE LIKE '15%') ", "   Receita Industrial", "0103010105000000"},
        {12, "16        ", "RECSERVICO", " AND (R.CODRE LIKE '16%') ", "   Receita de Serviço", "0103010106000000"},
        {13, "17        ", "TRANCORREN", nullptr, "   Transferências Correntes", "0103010107000000"},
        {14, "1721.01.02", "COTA-FPM", " AND (R.CODRE LIKE '1721.01.02%') ", "      Cota-Parte do FPM", "0103010107010000"},
        {15, "1722.01.01", "COTA-ICMS", " AND (R.CODRE LIKE '1722.01.01%') ", "      Cota-Parte do ICMS",
         "0103010107020000"},
        {16, "1722.01.02", "COTA-IPVA", " AND (R.CODRE LIKE '1722.01.02%') ", "      Cota-Parte do IPVA",
         "0103010107030000"},
        {17, "1721.01.05", "COTA-ITR", " AND (R.CODRE LIKE '1721.01.05%') ", "      Cota Parte do ITR", "0103010107040000"},
        {18, "1721.36.00", "LC 87/96", " AND (R.CODRE LIKE '1721.36%') ", "      Transf. da LC 87/1996",
         "0103010107050000"},
        {19, "1722.01.04", "LC 61/89", " AND (R.CODRE LIKE '1722.01.04%') ", "      Transf. da LC 61/1989",
         "0103010107060000"},
        {20, "FUNDEF    ", "TRANFUNDEF", " AND (R.CODRE LIKE '1724%') ", "      Transferências do FUNDEB",
         "0103010107070000"},
        {21, "17        ", "",
         " AND (R.CODRE LIKE '17%') AND (SUBSTRING(R.CODRE FROM 1 FOR 10) NOT "
         "IN('1721.01.02','1722.01.01','1722.01.02','1721.01.05','1722.01.04') AND R.CODRE NOT LIKE '1721.36%' AND "
         "R.CODRE NOT LIKE '1724%') ",
         "      Outras Transferências Correntes", "0103010107080000"},
        {13, "", "", nullptr, "", "", "SOMA(14:21)"},
        {22, "19        ", "RECOUTRAS", " AND (R.CODRE LIKE '19%') ", "   Outras Receitas Correntes", "0103010108000000"},
        {23, "20        ", "RENUNCIA",
         " AND ((R.CODRE LIKE '9%')  AND (R.EXTRA = 'N') AND (NOT R.CODRE LIKE '97%') AND (NOT R.CODRE LIKE '95%')) ",
         "   (-) Renuncias/Restituições/Descontos", "0000000000000000"},
        {1, "", "", nullptr, "", "", "2+8+9+10+11+12+13+22+23-"},
    };
    return rows;
}

const QList<RclRow>& blockPR()
{
    static const QList<RclRow> rows = {
        {30, "97        ", "", " AND (R.CODRE LIKE '1724%') ", "DEDUÇÕES (II)", "0103010200000000"},
        {34, "1210.30.00", "CPSS-SERVI",
         " AND  ((R.CODRE LIKE '1210.29.01%') or ((R.CODRE LIKE '1210.29.07%' OR R.CODRE LIKE '1210.29.09%' OR "
         "R.CODRE LIKE '1210.29.11%') OR (R.CODRE LIKE '12%' AND R.TIPO='CS'))) ",
         "   Contrib. Plano de Seg. Social Servidor", "0103010201000000"},
        {37, "1922.10   ", "COMPFINANC", " AND ((R.CODRE LIKE '1922.10%') OR (R.CODRE LIKE '12%' AND R.TIPO='CF'))",
         "   Compensação Financ. entre Regimes Previd.", "0103010202000000"},
        {38, "972       ", "DEDFUNDEF", " AND ((R.CODRE LIKE '97%') OR (R.CODRE LIKE '95%')) ",
         "   Dedução da Receita para Formação do FUNDEB", "0103010203000000"},
        {39, "972       ", "", nullptr, "   Acórdão VUK/PR 1509/06 e 870/07", "0000000000000000"},
        {40, "972       ", "", nullptr, "   IN 56/2011 VUK-PR", "0000000000000000"},
        {30, "", "", nullptr, "", "", "34+37+38+39+40+"},
    };
    return rows;
}

// The four lines "MS", "RO" and "PI" share.
const QList<RclRow>& blockMsRoPi()
{
    static const QList<RclRow> rows = {
        {30, "97        ", "", nullptr, "DEDUÇÕES ( II )", "0103010200000000"},
        {34, "1210.29.  ", "PATRONAL",
         " AND ((R.CODRE LIKE '1210.29.07%' OR R.CODRE LIKE '1210.29.09%' OR R.CODRE LIKE '1210.29.11%') OR "
         "(R.CODRE LIKE '12%' AND R.TIPO='CS')) ",
         "  Contrib. Plano de Seguridade Social Servidor", "0103010201000000"},
        {37, "1210.46   ", "COMPFINANC", " AND ((R.CODRE LIKE '1922.10%') OR (R.CODRE LIKE '12%' AND R.TIPO='CF'))",
         "  Compensação Financ. entre Regimes Previd.", "0103010202000000"},
        {38, "972       ", "DEDFUNDEF", " AND ((R.CODRE LIKE '97%') OR (R.CODRE LIKE '95%')) ",
         "  Dedução da Receita para Formação do FUNDEB", "0103010203000000"},
    };
    return rows;
}

const QList<RclRow>& blockOther()
{
    static const QList<RclRow> rows = {
        {30, "97        ", "", " AND (R.CODRE LIKE '1724%') ", "DEDUÇÕES (II)", "0103010200000000"},
        {34, "1210.30.00", "SERVIDOR",
         " AND ((R.CODRE LIKE '1210.29.07%' OR R.CODRE LIKE '1210.29.09%' OR R.CODRE LIKE '1210.29.11%') OR "
         "(R.CODRE LIKE '12%' AND R.TIPO='CS')) ",
         "   Contrib. Plano de Seg. Social Servidor", "0000000000000000"},
        {37, "1922.10   ", "COMPFINANC",
         " AND ((R.CODRE LIKE '1922.10%') OR (R.CODRE LIKE '12%' AND R.TIPO='CF')) AND (NOT ((R.CODRE LIKE "
         "'1210.29.07%' OR R.CODRE LIKE '1210.29.09%' OR R.CODRE LIKE '1210.29.11%')))",
         "   Compensação Financ. entre Regimes Previd.", "0103010202000000"},
        {38, "972       ", "DEDFUNDEF", kLine38, "   Dedução da Receita para Formação do FUNDEB", "0103010203000000"},
        {30, "", "", nullptr, "", "", "34+37+38+"},
    };
    return rows;
}

const RclRow kLine45{45, "10        ", "", nullptr, "RECEITAS CORRENTE LÍQUIDA (III)=(I)-(II)", "0103010300000000"};
const RclRow kSum45{45, "", "", nullptr, "", "", "1+30-"};

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// filter stays unset when the row has no filter, and formula stays empty when it has no formula;
// geraQuadroRCL picks the step kind from the formula.
RclStep stepOf(const RclRow& r)
{
    RclStep s;
    s.seq = r.seq;
    s.codre = u(r.codre);
    s.exportar = u(r.exportar);
    if (r.filter)
        s.filter = u(r.filter);
    s.nome = u(r.nome);
    s.sigaplrf = u(r.ledger);
    if (r.formula)
        s.formula = u(r.formula);
    return s;
}

// The month sums of a grouped statement (columns MES, VALOR).
std::array<Decimal, 12> monthSums(sql::Backend& db, const QString& sql)
{
    std::array<Decimal, 12> out{};
    auto cursor = db.select(sql);
    while (cursor->next()) {
        const int month = cursor->value(0).toInt();
        // Months outside 1..12 are ignored, and rows of the same month add up.
        if (month >= 1 && month <= 12)
            out[month - 1] += rclAmountOf(cursor->value(1));
    }
    return out;
}

Decimal singleValue(sql::Backend& db, const QString& sql)
{
    auto cursor = db.select(sql);
    // No row gives zero.
    return cursor->next() ? rclAmountOf(cursor->value(0)) : Decimal();
}

QString pacsPsfCondition(PacsPsfCondition c)
{
    // For PacsPsfCondition::None the condition is empty, which readLine takes as a line without
    // values.
    switch (c) {
    case PacsPsfCondition::None: return QString();
    }
    return QString();
}

} // namespace

QList<RclStep> rclSteps(const RclSettings& settings, const QString& fundebSwitch, const QString& cnpj)
{
    QList<RclStep> steps;
    for (const RclRow& r : commonLines()) {
        if (r.seq == 23 && !r.formula && settings.estado != QLatin1String("PR"))
            continue;
        RclStep s = stepOf(r);
        if (s.filter && *s.filter == QLatin1String(kLine9)) {
            s.filter = !settings.cnpjSemDeducoes1328.isEmpty() && cnpj == settings.cnpjSemDeducoes1328
                           ? QStringLiteral(" AND ((R.CODRE LIKE '13%') OR (T.CODRE LIKE '13%')) AND ((NOT T.CODRE "
                                            "LIKE '1328%') OR (T.CODRE IS NULL)) ")
                           : QStringLiteral(" AND ((R.CODRE LIKE '13%') OR (T.CODRE LIKE '13%')) ");
        }
        steps << s;
    }

    const QString& e = settings.estado;
    const bool adicionais = settings.deducoesAdicionais == QLatin1String("S");
    if (e == QLatin1String("PR")) {
        for (const RclRow& r : blockPR())
            steps << stepOf(r);
    } else if (e == QLatin1String("MS") || e == QLatin1String("RO") || e == QLatin1String("PI")) {
        for (const RclRow& r : blockMsRoPi())
            steps << stepOf(r);
        // This is the MS sum; RO and PI replace it below.
        QString formula = QStringLiteral("34+37+38+");
        if (e == QLatin1String("RO")) {
            formula = QStringLiteral("34+37+38+39+40+");
            if (adicionais) {
                // Years are compared as text, which orders four-digit years the same way numbers
                // do.
                const bool before2013 = settings.ano < QLatin1String("2013");
                steps << stepOf({39, "972       ", "",
                                 before2013 ? " AND (R.CODRE LIKE '1112.04.31%') "
                                            : " AND (R.CODRE LIKE '1112.04.31.01%' OR R.CODRE LIKE '1112.04.31.02%' OR "
                                              "R.CODRE LIKE '1112.04.31.03%' OR R.CODRE LIKE '1112.04.31.04%' OR "
                                              "R.CODRE LIKE '1112.04.31.05%') ",
                                 "  Receita do IRRF Pessoal ativo (VUK/RO)", "0103010204000000"});
                steps << stepOf({40, "972       ", "", kPacsPsf, "  Receita do PACS/PSF (VUK/RO)", "0103010205000000"});
            }
        } else if (e == QLatin1String("PI")) {
            formula = QStringLiteral("34+37+38+40+");
            if (adicionais)
                steps << stepOf({40, "972       ", "", kPacsPsf, "  Programas com Saúde(Acordão 1.153/2014 VUK-PI)",
                                 "0103010205000000"});
        }
        RclStep sum;
        sum.seq = 30;
        sum.formula = formula;
        steps << sum;
    } else {
        for (const RclRow& r : blockOther()) {
            RclStep s = stepOf(r);
            if (s.filter && *s.filter == QLatin1String(kLine38)) {
                // An empty switch, as when the FUNDEB method is not 1724, takes the '97'/'95'
                // filter in the same way as "N".
                const bool fundeb = fundebSwitch == QLatin1String("S");
                s.filter = fundeb ? QStringLiteral(" AND (R.CODRE LIKE '1724%') ")
                                  : QStringLiteral(" AND ((R.CODRE LIKE '97%') OR (R.CODRE LIKE '95%')) ");
                if (fundeb)
                    s.nome = QStringLiteral("   *Dedução da Receita para Formação do FUNDEB");
            }
            steps << s;
        }
    }
    steps << stepOf(kLine45) << stepOf(kSum45);
    return steps;
}

QString expandRclSoma(const QString& formula)
{
    if (!formula.contains(QLatin1String("SOMA")))
        return formula;
    // Only the first "(a:b)" range is used and the rest of the formula is dropped. "SOMA(14:21)"
    // becomes "14+15+16+17+18+19+20+21+", and a > b gives an empty formula, which totals zero.
    static const QRegularExpression range(QStringLiteral("\\(\\s*(-?\\d+)\\s*:\\s*(-?\\d+)\\s*\\)"));
    const auto m = range.match(formula);
    if (!m.hasMatch())
        throw RclError(QStringLiteral("Fórmula inválida: \"%1\".").arg(formula));
    const int a = m.captured(1).toInt();
    const int b = m.captured(2).toInt();
    QString out;
    for (int n = a; n <= b; ++n)
        out += QString::number(n) + QLatin1Char('+');
    return out;
}

void walkRclFormula(const QString& formula, const std::function<void(const QString& operand, char op)>& apply)
{
    QString text;
    // Text between operators is collected until an operator closes it; a trailing operand without
    // an operator is dropped, and two operators in a row hand over an empty operand.
    for (const QChar c : formula) {
        if (c != QLatin1Char('+') && c != QLatin1Char('-') && c != QLatin1Char('*') && c != QLatin1Char('/')) {
            text += c;
            continue;
        }
        apply(text, c.toLatin1());
        text.clear();
    }
}

Decimal rclAmountOf(const QVariant& v)
{
    // Null or invalid values count as zero.
    if (!v.isValid() || v.isNull())
        return Decimal();
    if (v.userType() == qMetaTypeId<Decimal>())
        return v.value<Decimal>();
    // Floating values go through their shortest decimal text, so 0.1 becomes exactly 0.1 rather
    // than its binary expansion.
    if (v.userType() == QMetaType::Double || v.userType() == QMetaType::Float)
        return Decimal::parse(QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest));
    return Decimal::parse(v.toString());
}

RclAmounts evaluateRclFormula(const QString& formula, const std::function<RclAmounts(int seq)>& operand)
{
    RclAmounts totals{};
    walkRclFormula(formula, [&](const QString& text, char op) {
        bool ok = false;
        const int seq = text.toInt(&ok);
        // Unlike the print table's evaluator, a bad operand raises an error here: an empty
        // operand, a leading sign or space, or any text that is not a whole number.
        if (!ok || text.isEmpty() || !text.front().isDigit())
            throw RclError(QStringLiteral("\"%1\" não é um número de linha válido na fórmula \"%2\".").arg(text, formula));
        const RclAmounts sum = operand(seq);
        switch (op) {
        case '+':
            for (int i = 0; i < 13; ++i)
                totals[i] += sum[i];
            break;
        case '-':
            for (int i = 0; i < 13; ++i)
                totals[i] -= sum[i];
            break;
        case '*':
            for (int i = 0; i < 13; ++i)
                totals[i] *= sum[i];
            break;
        case '/':
            // A zero January on the divisor line zeroes every total, the forecast included, before
            // the forecast is checked.
            if (sum[0].isZero()) {
                totals.fill(Decimal());
                break;
            }
            if (sum[kRclForecast].isZero())
                throw RclError(QStringLiteral("Divisão pela previsão zerada da linha %1 na fórmula \"%2\".")
                                   .arg(seq)
                                   .arg(formula));
            for (int i = 0; i < 13; ++i)
                totals[i] = sum[i].isZero() ? Decimal() : totals[i].divided(sum[i], 8);
            break;
        }
    });
    return totals;
}

void somaLinhasRCL(RclTable& table, int target, const QString& formula)
{
    const RclAmounts totals = evaluateRclFormula(expandRclSoma(formula), [&table](int seq) {
        // The operand is the sum of every line with that number, or zero when there is none.
        RclAmounts sum{};
        for (const RclLine& l : table)
            if (l.seq == seq)
                for (int i = 0; i < 13; ++i)
                    sum[i] += l.valores[i];
        return sum;
    });
    // Only the first line with the target number takes the totals, rounded to two decimals;
    // without such a line the totals are discarded.
    for (RclLine& l : table) {
        if (l.seq != target)
            continue;
        for (int i = 0; i < 13; ++i)
            l.valores[i] = ArredondaValor(totals[i], 2);
        return;
    }
}

bool rclSignRuleApplies(int seq)
{
    return seq == 30 || seq == 35 || seq == 36 || seq == 38 || seq == 39;
}

Decimal rclSigned(const Decimal& value, const QString& estado)
{
    if (estado == QLatin1String("PI"))
        return value.isZero() ? value : -value;
    // Outside PI every value becomes non-negative, so -150 gives 150. In PI every non-zero value
    // is negated, so 150 gives -150 and -150 gives 150.
    return value.isNegative() ? -value : value;
}

int rclReferenceMonth(int bimester)
{
    if (bimester < 1 || bimester > 6)
        throw RclError(QStringLiteral("Bimestre inválido: %1.").arg(bimester));
    // Bimester 3 gives month 6, the last month of that bimester.
    return bimester * 2;
}

QString rclDataFim(int bimester, int year)
{
    const int month = rclReferenceMonth(bimester);
    const QDate d(year, month, UltimoDiaMes(month, year));
    // The date is quoted for direct use in SQL text: bimester 1, for example, gives the last day
    // of February of year as 'dd.MM.yyyy'.
    return QLatin1Char('\'') + d.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('\'');
}

namespace {

QString fromClause()
{
    // T is the allocation named by FICHADEDUZ and is all NULL when the revenue has none; "(1 = 1)"
    // lets every filter start with " AND".
    return QStringLiteral(" FROM RECEIT INNER JOIN RECDIS R ON R.FICHA = RECEIT.FICHA LEFT  JOIN RECDIS T ON T.FICHA = "
                          "RECEIT.FICHADEDUZ WHERE (1 = 1) ");
}

RclLine readLine(sql::Backend& db, const RclStep& step, const RclSettings& settings)
{
    RclLine line;
    line.seq = step.seq;
    line.exportar = step.exportar;
    line.codre = step.codre;
    line.nome = step.nome;
    line.ano = settings.ano;
    line.sigaplrf = step.sigaplrf;
    // A step without a filter yields a line of zeros with an empty FILTRO.
    if (!step.filter)
        return line;

    QString filter = *step.filter;
    if (filter == QLatin1String(kPacsPsf)) {
        filter = pacsPsfCondition(settings.pacsPsf);
        // No condition chosen: the line has no value, never all the revenue.
        if (filter.isEmpty())
            return line;
    }

    // The month sums, one grouped statement per line (the filters are the
    // builder's own constants; nothing of the user's reaches the text).
    std::array<Decimal, 12> months{};
    if (step.seq == 40 && settings.origemPacsPsf == QLatin1String("D")
        && settings.deducoesAdicionais == QLatin1String("S")) {
        QString despesa = filter;
        despesa.replace(QLatin1String("R."), QLatin1String("B."));
        months = monthSums(
            db, QStringLiteral("SELECT EXTRACT(MONTH FROM A.DATAE) AS MES, COALESCE(SUM(A.VADEM),0) AS VALOR "
                               "FROM VIEWLIQ A INNER JOIN DESPES B ON B.PKEMP = A.PKEMP INNER JOIN DESDIS C ON C.FICHA "
                               "= B.FICHA WHERE (C.EXTRA = 'N') AND (B.TPEM <> 'RD') AND (NOT EXISTS (SELECT Z.PKEMP "
                               "FROM DESPES Z WHERE Z.VADEM < 0 AND EXISTS (SELECT Y.PKEMP FROM DESPES Y WHERE "
                               "Y.TPEM = 'RD' AND Y.PKEMP = Z.PKEMPA) AND Z.PKEMP = A.PKEMP)) AND (B.CATEC LIKE "
                               "'3.1%') ")
                    + despesa + QStringLiteral(" GROUP BY 1"));
    } else {
        months = monthSums(db, QStringLiteral("SELECT EXTRACT(MONTH FROM RECEIT.DTLAN) AS MES, "
                                              "COALESCE(SUM(RECEIT.VAREC),0) AS VALOR")
                                   + fromClause() + filter + QStringLiteral(" GROUP BY 1"));
        if (step.seq >= 3 && step.seq <= 7) {
            // The deductions of the tax: R is here the deducted revenue, T the deduction account.
            const auto deducoes = monthSums(
                db, QStringLiteral("SELECT EXTRACT(MONTH FROM RECEIT.DTLAN) AS MES, COALESCE((SUM(RECEIT.VAREC)*-1),0) "
                                   "AS DEDUCAO FROM RECEIT INNER JOIN RECDIS R ON R.FICHA = RECEIT.FICHADEDUZ INNER "
                                   "JOIN RECDIS T ON T.FICHA = RECEIT.FICHA WHERE ((T.CODRE LIKE '9%') AND ((NOT "
                                   "T.CODRE LIKE '95%') AND (NOT T.CODRE LIKE '97%') AND (NOT T.CODRE LIKE '99%'))) ")
                        + filter + QStringLiteral(" GROUP BY 1"));
            // The deduction statement already negates its sum, so subtracting it adds the
            // deduction entries' own VAREC totals to each month.
            for (int m = 0; m < 12; ++m)
                months[m] -= deducoes[m];
        }
    }

    // The budget changes (RECALP) that match the line's filter, added to the forecast below.
    const Decimal alteracao = singleValue(
        db, QStringLiteral("SELECT COALESCE(SUM(RECALP.VALOR),0) AS ALTERACAO FROM RECALP INNER JOIN RECDIS R ON "
                           "R.FICHA = RECALP.FICHA LEFT  JOIN RECDIS T ON T.FICHA = RECALP.FICHA_DEDUZ WHERE NOT "
                           "R.FICHA IS NULL ")
                + filter);
    const QString forecastSql =
        step.seq == 9 ? QStringLiteral("SELECT COALESCE(SUM(R.TOTOR),0) AS PREV_ATUAL FROM RECDIS R  WHERE      (NOT "
                                       "R.FICHA IS NULL)  AND (R.CODRE LIKE '13%') ")
                      : QStringLiteral("SELECT COALESCE(SUM(R.TOTOR),0) AS PREV_ATUAL FROM RECDIS R  WHERE NOT R.FICHA "
                                       "IS NULL ")
                            + filter;
    const Decimal previsao = singleValue(db, forecastSql) + alteracao;
    // FILTRO records the forecast statement, not the month statement.
    line.filtro = forecastSql;

    RclAmounts values{};
    for (int m = 0; m < 12; ++m)
        values[m] = months[m];
    values[kRclForecast] = previsao;
    // The sign rule covers the forecast as well as the months.
    if (rclSignRuleApplies(step.seq))
        for (Decimal& v : values)
            v = rclSigned(v, settings.estado);
    // A divisor of 0 counts as 1. Each value is divided to eight decimals and then rounded to two,
    // so divisor 1000 turns 1234567.89 into 1234.57.
    const int divisor = settings.divisor == 0 ? 1 : settings.divisor;
    for (int i = 0; i < 13; ++i)
        line.valores[i] = ArredondaValor(values[i].divided(Decimal(divisor), 8), 2);
    return line;
}

QString firstText(sql::Backend& db, const QString& sql, int column)
{
    auto cursor = db.select(sql);
    return cursor->next() ? cursor->value(column).toString() : QString();
}

} // namespace

RclTable geraQuadroRCL(sql::Backend& db, const RclSettings& settings)
{
    // All reads of the build run in this one read-only transaction, which is committed after the
    // last step.
    sql::Transaction tx(db, sql::TransactionMode::ReadOnly);
    QString fundebSwitch;
    if (settings.metodoFundeb == QLatin1String("1724")) {
        auto cursor = db.select(QStringLiteral("SELECT RREO_RCL_FUNDEB, EST FROM CADCLI"));
        // The switch is "S" only when CADCLI has EST "SP" and RREO_RCL_FUNDEB "S". Any other first
        // row gives "N", and the switch stays empty without rows or with another method.
        if (cursor->next())
            fundebSwitch = cursor->value(1).toString().trimmed() == QLatin1String("SP")
                                   && cursor->value(0).toString().trimmed() == QLatin1String("S")
                               ? QStringLiteral("S")
                               : QStringLiteral("N");
    }
    // The CNPJ of the first CADCLI row, trimmed; empty when there are no rows.
    const QString cnpj = firstText(db, QStringLiteral("SELECT CADCLI.CGC FROM CADCLI"), 0).trimmed();

    RclTable table;
    for (const RclStep& step : rclSteps(settings, fundebSwitch, cnpj)) {
        // Steps run in rclSteps' order, so a formula sees only the lines already in table.
        if (!step.formula.isEmpty())
            somaLinhasRCL(table, step.seq, step.formula);
        else
            table << readLine(db, step, settings);
    }
    tx.commit();
    return table;
}

void rclToDataSet(const RclTable& table, ClientDataSet& cds)
{
    using sql::FieldKind;
    cds.close();
    cds.setIndexFieldNames(QString());
    cds.clearFieldDefs();
    cds.addField(QStringLiteral("SEQ"), FieldKind::Integer);
    cds.addField(QStringLiteral("EXPORTAR"), FieldKind::String, 10);
    cds.addField(QStringLiteral("CODRE"), FieldKind::String, 25);
    cds.addField(QStringLiteral("NOME"), FieldKind::String, 80);
    cds.addField(QStringLiteral("ANO"), FieldKind::String, 4);
    // Month fields are unpadded, VALOR1 to VALOR12, with two decimals.
    for (int m = 1; m <= 12; ++m)
        cds.addDecimalField(QStringLiteral("VALOR%1").arg(m), 18, 2);
    cds.addDecimalField(QStringLiteral("PREV_ATUAL"), 18, 2);
    cds.addField(QStringLiteral("FILTRO"), FieldKind::String, 1024);
    cds.addField(QStringLiteral("SIGAPLRF_RO"), FieldKind::String, 30);
    cds.createDataSet();
    for (const RclLine& l : table) {
        cds.append();
        cds.fieldByName(QStringLiteral("SEQ")).setAsInteger(l.seq);
        cds.fieldByName(QStringLiteral("EXPORTAR")).setAsString(l.exportar);
        cds.fieldByName(QStringLiteral("CODRE")).setAsString(l.codre);
        cds.fieldByName(QStringLiteral("NOME")).setAsString(l.nome);
        cds.fieldByName(QStringLiteral("ANO")).setAsString(l.ano);
        for (int m = 1; m <= 12; ++m)
            cds.fieldByName(QStringLiteral("VALOR%1").arg(m)).setAsDecimal(l.valores[m - 1]);
        cds.fieldByName(QStringLiteral("PREV_ATUAL")).setAsDecimal(l.valores[kRclForecast]);
        cds.fieldByName(QStringLiteral("FILTRO")).setAsString(l.filtro);
        cds.fieldByName(QStringLiteral("SIGAPLRF_RO")).setAsString(l.sigaplrf);
        cds.post();
    }
    // Rows are merged as the packet's data before it is indexed on SEQ, and the cursor is left on
    // the first line.
    cds.mergeChangeLog();
    cds.setIndexFieldNames(QStringLiteral("SEQ"));
    cds.first();
}

namespace {

void resetFundeb(sql::Backend& db)
{
    sql::Transaction tx(db);
    // Every CADCLI row gets RREO_RCL_FUNDEB "N", in a write transaction of its own.
    db.execute(QStringLiteral("UPDATE CADCLI SET RREO_RCL_FUNDEB = ?"), {QStringLiteral("N")});
    tx.commit();
}

void storeTable(const RclTable& table, DatapacketSource* store, const QString& dataFolder)
{
    // Without a store, or with an empty table, nothing is written.
    if (!store || table.isEmpty())
        return;
    ClientDataSet cds(QStringLiteral("RREO_ANEXO03_RCL.XML"));
    rclToDataSet(table, cds);
    // Both exercises go to the same file, so the current table, stored last, replaces the previous
    // one there.
    store->save(cds, LocalPath::withTrailingSeparator(dataFolder) + QStringLiteral("RREO_ANEXO03_RCL.XML"));
}

} // namespace

RclResult calculaRCL(sql::Backend& atual, sql::Backend* anterior, const QString& ano, int bimester,
                     RclSettings settings, DatapacketSource* store, const QString& dataFolder)
{
    bool isYear = false;
    const int year = ano.trimmed().toInt(&isYear);
    if (!isYear)
        throw RclError(QStringLiteral("Exercício inválido: \"%1\".").arg(ano));
    // The year and bimester are checked before any database is written.
    rclReferenceMonth(bimester);  // a bimester outside 1..6 stops here
    // These values override the caller's settings: method 9795 leaves the FUNDEB switch empty, and
    // the divisor is 1.
    settings.metodoFundeb = QStringLiteral("9795");
    settings.divisor = 1;

    RclResult result;
    if (anterior) {
        // The previous exercise runs first, with ano one year back; dataFim is set only when that
        // exercise's database is given.
        resetFundeb(*anterior);
        settings.ano = QString::number(year - 1);
        result.dataFim = rclDataFim(bimester, year);
        result.anterior = geraQuadroRCL(*anterior, settings);
        storeTable(*result.anterior, store, dataFolder);
    }
    resetFundeb(atual);
    settings.ano = QString::number(year);
    result.atual = geraQuadroRCL(atual, settings);
    storeTable(result.atual, store, dataFolder);
    return result;
}

} // namespace qolt::courtdb
