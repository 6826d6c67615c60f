#include "demonstratives/Quadro05Report.h"
#include "demonstratives/ReportTable.h"
#include "platform/report/DisplayFormat.h"

namespace qolt::demonstratives {

namespace {

// The movements of allocations with their decree and allocation.
const QString kMovements = QStringLiteral(
    "FROM DESALD Z INNER JOIN CADDECRETO A ON A.DECRETO = Z.DECRETO INNER JOIN DESDIS X ON X.FICHA = Z.FICHA ");

// The kind of credit of an allocation: special and extraordinary credits open
// an allocation that had none; anything else (an unknown or missing kind
// included) is supplementary, in all three blocks alike, so no credit falls
// out of blocks A and B while block C counts it.
const QString kEspecial = QStringLiteral("(COALESCE(X.DOTAC, 0) = 0 AND X.CREDITO = 'ES')");
const QString kExtraordinario = QStringLiteral("(COALESCE(X.DOTAC, 0) = 0 AND X.CREDITO = 'EX')");
const QString kSuplementar =
    QStringLiteral("NOT (COALESCE(X.DOTAC, 0) = 0 AND COALESCE(X.CREDITO, '') IN ('ES', 'EX'))");

QString sourceSums()
{
    QString s;
    const char* names[] = {"SUPERAVIT", "EXCESSO", "ANULACAO", "OPERACAO"};
    const int kinds[] = {3, 2, 1, 4};
    for (int i = 0; i < 4; ++i)
        s += QStringLiteral(", CAST(COALESCE(SUM(CASE WHEN Z.IE = %1 THEN Z.VALOR ELSE 0 END), 0) AS NUMERIC(18,2)) AS %2")
                 .arg(kinds[i])
                 .arg(QLatin1String(names[i]));
    return s + QLatin1Char(' ');
}

QString blocoCLine(int ordem, const QString& descricao, const QString& from, const QString& where)
{
    // The captions are this file's constants.
    return QStringLiteral("SELECT %1 AS ORDEM, CAST('%2' AS VARCHAR(37)) AS DESCRICAO, "
                          "CAST(COALESCE(SUM(%3), 0) AS NUMERIC(18,2)) AS VALOR %4%5")
        .arg(ordem)
        .arg(descricao, from.startsWith(QLatin1String("FROM DESORC")) ? QStringLiteral("D.DOTAC")
                                                                     : QStringLiteral("Z.VALOR"),
             from, where);
}

const QList<ReportColumn>& fontes()
{
    static const QList<ReportColumn> columns = {
        {QStringLiteral("SUPERÁVIT"), QStringLiteral("SUPERAVIT"), 26, Qt::AlignRight, kAmountFormat,
         QStringLiteral("FONTES DE RECURSO")},
        {QStringLiteral("EXCESSO DE ARRECADAÇÃO"), QStringLiteral("EXCESSO"), 26, Qt::AlignRight, kAmountFormat,
         QStringLiteral("FONTES DE RECURSO")},
        {QStringLiteral("ANULAÇÃO"), QStringLiteral("ANULACAO"), 26, Qt::AlignRight, kAmountFormat,
         QStringLiteral("FONTES DE RECURSO")},
        {QStringLiteral("OPERAÇÕES DE CRÉDITO"), QStringLiteral("OPERACAO"), 26, Qt::AlignRight, kAmountFormat,
         QStringLiteral("FONTES DE RECURSO")},
    };
    return columns;
}

const QStringList kSourceSums = {QStringLiteral("SUPERAVIT"), QStringLiteral("EXCESSO"), QStringLiteral("ANULACAO"),
                                 QStringLiteral("OPERACAO")};

} // namespace

const std::array<QString, 7>& Quadro05Report::itensBlocoC()
{
    static const std::array<QString, 7> items = {
        QStringLiteral("(1) Orçamento Inicial - LOA"),
        QStringLiteral("(2) Créditos Adicionais (2.1+2.2+2.3)"),
        QStringLiteral("      2.1 - Créditos Suplementares"),
        QStringLiteral("      2.2 - Créditos Especiais"),
        QStringLiteral("      2.3 -Créditos Extraordinários"),
        QStringLiteral("(3) Anulações de Dotações(deduzir)"),
        QStringLiteral("(4) ORÇAMENTO FINAL APURADO (1+2-3)"),
    };
    return items;
}

QString Quadro05Report::sqlQuadro5A()
{
    return QStringLiteral("SELECT A.DECRETO, A.DATAPUB, CAST('' AS VARCHAR(80)) AS VEICPUB") + sourceSums()
        + kMovements + QStringLiteral("WHERE Z.VALOR > 0 AND ") + kSuplementar
        + QStringLiteral(" GROUP BY 1, 2, 3 ORDER BY 1, 2");
}

QString Quadro05Report::sqlQuadro5B()
{
    return QStringLiteral("SELECT CAST(A.LEI AS VARCHAR(10)) || '/' || EXTRACT(YEAR FROM A.DTLEI) AS LEI, A.DECRETO, "
                          "A.DATAPUB, CAST('' AS VARCHAR(80)) AS VEICPUB, "
                          "CAST(TRIM(CASE WHEN X.CREDITO = 'ES' THEN 'ESPECIAL' ELSE 'EXTRAORDINÁRIO' END) AS VARCHAR(20)) AS TIPO")
        + sourceSums() + kMovements + QStringLiteral("WHERE Z.VALOR > 0 AND (") + kEspecial + QStringLiteral(" OR ")
        + kExtraordinario + QStringLiteral(") GROUP BY 1, 2, 3, 4, 5 ORDER BY 2, 1, 5");
}

QString Quadro05Report::sqlQuadro5C()
{
    const auto& items = itensBlocoC();
    const QString credits = QStringLiteral("WHERE Z.VALOR > 0 AND Z.IE BETWEEN 1 AND 5");
    QStringList parts = {
        blocoCLine(1, items[0], QStringLiteral("FROM DESORC D"), {}),
        blocoCLine(2, items[1], kMovements, credits),
        blocoCLine(3, items[2].trimmed(), kMovements, credits + QStringLiteral(" AND ") + kSuplementar),
        blocoCLine(4, items[3].trimmed(), kMovements, credits + QStringLiteral(" AND ") + kEspecial),
        blocoCLine(5, items[4].trimmed(), kMovements, credits + QStringLiteral(" AND ") + kExtraordinario),
        blocoCLine(6, items[5], kMovements, QStringLiteral("WHERE Z.VALOR < 0 AND Z.IE = 1")),
    };
    return parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 1");
}

std::array<Decimal, 7> Quadro05Report::valoresBlocoC(ClientDataSet& rows)
{
    std::array<Decimal, 7> v{};
    const auto& items = itensBlocoC();
    for (rows.first(); !rows.eof(); rows.next()) {
        const QString d = rows.fieldByName(QStringLiteral("DESCRICAO")).asString().trimmed().toUpper();
        const Decimal value = report::toDecimal(rows.fieldByName(QStringLiteral("VALOR")).value()).value_or(Decimal());
        for (int i = 0; i < 7; ++i) {
            if (items[i].trimmed().toUpper() != d)
                continue;
            if (i == 6) {
                v[6] = value;
            } else {
                v[i] = value;
                if (i == 0 || i == 1 || i == 5)
                    v[6] += value;
            }
        }
    }
    return v;
}

Quadro05Report::Quadro05Report(sql::Backend& db)
    : m_db(db), m_a(cdsQuadro5A, QStringLiteral("PipelineQuadro5A")), m_b(cdsQuadro5B, QStringLiteral("PipelineQuadro5B"))
{
    setUpReportFrame(RelQuadro5, true, {{}, QStringLiteral("QUADRO Nº 5"), Titulo, {}, {}});
    const qreal w = RelQuadro5.contentWidth();
    report::Band& body = RelQuadro5.detail();

    // Block A.
    {
        report::SubReport* sub = body.addSubReport(QStringLiteral("subBlocoA"));
        report::Section& s = sub->section();
        s.setPipeline(&m_a);
        addBlockTitle(s.title(), TituloA, w, QStringLiteral("tituloA"));
        QList<ReportColumn> columns = {
            {QStringLiteral("DECRETO Nº"), QStringLiteral("DECRETO"), 26, Qt::AlignHCenter, {}, {}},
            {QStringLiteral("DATA DA PUBLICAÇÃO DO DECRETO"), QStringLiteral("DATAPUB"), 30, Qt::AlignHCenter,
             kDateFormat, {}},
            {QStringLiteral("JORNAL DA PUBLICAÇÃO"), QStringLiteral("VEICPUB"), 60, Qt::AlignLeft, {}, {}},
        };
        columns += fontes();
        columns += ReportColumn{QStringLiteral("EXCEÇÕES PREVISTAS NA LOA (nota explicativa)"), {}, w - 220,
                                Qt::AlignLeft, {}, {}};
        addTable(s, columns, {10, 4.6, 7, false});
        addTotals(s.summary(), columns, QStringLiteral("TOTAL - R$"), kSourceSums, QStringLiteral("totA"));
    }
    // Block B.
    {
        report::SubReport* sub = body.addSubReport(QStringLiteral("subBlocoB"));
        report::Section& s = sub->section();
        s.setPipeline(&m_b);
        addBlockTitle(s.title(),
                      QStringLiteral("BLOCO B – LEIS E DECRETOS DE ABERTURA DE CRÉDITOS ADICIONAIS ESPECIAIS E "
                                     "EXTRAORDINÁRIOS"),
                      w, QStringLiteral("tituloB"));
        QList<ReportColumn> columns = {
            {QStringLiteral("LEI AUTORIZATIVA Nº/ANO"), QStringLiteral("LEI"), 28, Qt::AlignHCenter, {}, {}},
            {QStringLiteral("DECRETO Nº"), QStringLiteral("DECRETO"), 22, Qt::AlignHCenter, {}, {}},
            {QStringLiteral("DATA DA PUBLICAÇÃO DO DECRETO"), QStringLiteral("DATAPUB"), 28, Qt::AlignHCenter,
             kDateFormat, {}},
            {QStringLiteral("JORNAL DA PUBLICAÇÃO"), QStringLiteral("VEICPUB"), 55, Qt::AlignLeft, {}, {}},
        };
        columns += fontes();
        columns += ReportColumn{QStringLiteral("TIPO DE CRÉDITO"), QStringLiteral("TIPO"), w - 237, Qt::AlignHCenter,
                                {}, {}};
        addTable(s, columns, {10, 4.6, 7, false});
        addTotals(s.summary(), columns, QStringLiteral("TOTAL"), kSourceSums, QStringLiteral("totB"));
    }
    // Block C: seven fixed lines whose values are set before its title prints.
    {
        report::SubReport* sub = body.addSubReport(QStringLiteral("subBlocoC"));
        report::Section& s = sub->section();
        addBlockTitle(s.title(), QStringLiteral("BLOCO C – DOTAÇÃO ORÇAMENTÁRIA - MOVIMENTAÇÃO"), w,
                      QStringLiteral("tituloC"));
        const QList<ReportColumn> columns = {
            {QStringLiteral("DESCRIÇÃO"), {}, 120, Qt::AlignLeft, {}, {}},
            {QStringLiteral("VALOR (R$)"), {}, 40, Qt::AlignRight, {}, {}},
            {QStringLiteral("VALOR (R$)"), {}, 40, Qt::AlignRight, {},
             QStringLiteral("Total Contabilizado (Anexo 11 Consolidado)")},
        };
        addTable(s, columns, {8, 5, 7.5, false});
        s.detail().setHeight(7 * 5 + 1);
        const auto& items = itensBlocoC();
        for (int i = 0; i < 7; ++i) {
            report::Label* l = s.detail().addLabel(items[i], {0, i * 5.0 + 0.5, 120, 4.5});
            l->setName(QStringLiteral("descItem%1").arg(i + 1));
            l->setPointSize(7.5);
            l->setBold(i == 0 || i == 1 || i == 5 || i == 6);
            report::Variable* v = s.detail().addVariable(QStringLiteral("varItem%1").arg(i + 1),
                                                         {120, i * 5.0 + 0.5, 40, 4.5}, kAmountFormat);
            v->setName(QStringLiteral("varItem%1").arg(i + 1));
            v->setPointSize(7.5);
            s.detail().addRule(i * 5.0 + 5.2, 0.05);
        }
        s.title().setBeforePrint([this](report::ReportContext& ctx) {
            const std::array<Decimal, 7> values = valoresBlocoC(cdsQuadro5C);
            for (int i = 0; i < 7; ++i)
                ctx.report().variable(QStringLiteral("varItem%1").arg(i + 1))->setValue(values[i]);
        });
    }
}

void Quadro05Report::open()
{
    openQuery(cdsQuadro5A, m_db, sqlQuadro5A());
    openQuery(cdsQuadro5B, m_db, sqlQuadro5B());
    openQuery(cdsQuadro5C, m_db, sqlQuadro5C());
}

void Quadro05Report::imprimir(QWidget* parent)
{
    const Municipality m = readMunicipality(m_db);
    open();
    ClientDataSet lei(QStringLiteral("CdsAux"));
    openQuery(lei, m_db, QStringLiteral("SELECT LEI FROM PARAMORC"));
    const QString numero = lei.isEmpty() ? QString() : lei.fieldByName(QStringLiteral("LEI")).asString().trimmed();
    RelQuadro5.label(QStringLiteral("tituloA"))->setCaption(TituloA + QLatin1Char(' ') + numero);
    setFrameTexts(RelQuadro5, {m.nome, QStringLiteral("QUADRO Nº 5"), Titulo,
                               QStringLiteral("Exercício de ") + m.exercicio, {}});
    ReportPresenter::instance().present(RelQuadro5, parent);
}

} // namespace qolt::demonstratives
