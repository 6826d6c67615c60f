#include "platform/report/RenderedReport.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPipeline.h"

#include <QRegularExpression>
#include "ReportTestSupport.h"
#include <gtest/gtest.h>

using qolt::Decimal;
using namespace qolt::report;
using report_test::dec;
using report_test::kAmount;

namespace {

// Text items of a page whose text matches `pattern`, top to bottom.
QList<const PageItem*> matching(const RenderedPage& page, const QString& pattern)
{
    const QRegularExpression re(QStringLiteral("^(?:%1)$").arg(pattern));
    QList<const PageItem*> out;
    for (const PageItem& it : page.items) {
        if (it.type == PageItem::Type::Text && re.match(it.text).hasMatch())
            out << &it;
    }
    return out;
}

qreal topOf(const RenderedReport& r, const QString& text)
{
    const int p = r.pageOf(text);
    return p < 0 ? -1 : r.pages.at(p).findText(text)->rect.top();
}

// A listing with page header, title, column header, detail, summary and a
// page footer with page numbers: the frame most demonstratives share.
struct Listing {
    Report rep;
    MemoryPipeline rows{"rows", {"NUM", "NOME", "VALOR"}};

    explicit Listing(int count)
    {
        for (int i = 1; i <= count; ++i)
            rows.addRow({{"NUM", i}, {"NOME", QStringLiteral("Credor %1").arg(i)}, {"VALOR", dec("1000.10")}});
        rep.setPrintDateTime(QDateTime(QDate(2017, 1, 15), QTime(9, 30)));
        rep.setPipeline(&rows);
        rep.pageHeader().setHeight(10);
        rep.pageHeader().addLabel("CABEÇALHO", {0, 0, 100, 5})->setName("cab");
        rep.pageHeader().addSystemField("Emitido em {date}", {100, 0, 90, 5}, Qt::AlignRight);
        rep.title().setHeight(8);
        rep.title().addLabel("TÍTULO DO RELATÓRIO", {0, 0, 190, 8}, Qt::AlignCenter);
        rep.columnHeader().setHeight(6);
        rep.columnHeader().addLabel("Credor", {0, 0, 100, 6});
        rep.columnHeader().addLabel("Valor", {150, 0, 40, 6}, Qt::AlignRight);
        rep.detail().setHeight(5);
        rep.detail().addField("NOME", {0, 0, 100, 5});
        rep.detail().addField("VALOR", {150, 0, 40, 5}, kAmount, Qt::AlignRight);
        rep.summary().setHeight(6);
        rep.summary().addLabel("TOTAL", {0, 0, 100, 6});
        rep.summary().addSum("VALOR", {150, 0, 40, 6}, kAmount)->setName("total");
        rep.pageFooter().setHeight(6);
        rep.pageFooter().addSystemField("Página {page} de {pages}", {100, 1, 90, 5}, Qt::AlignRight);
    }
};

} // namespace

TEST(ReportLayout, BreaksPagesAndRepeatsHeaders)
{
    Listing l(120);
    const RenderedReport r = l.rep.layout();
    // Body per page: 277 mm printable - 10 header - 6 column header - 6 footer = 255 mm;
    // the first page also holds the 8 mm title: 49 rows, then 51 a page.
    ASSERT_EQ(r.pageCount(), 3);
    const qreal footerTop = 297 - 10 - 6;
    int row = 0;
    for (int p = 0; p < r.pageCount(); ++p) {
        const RenderedPage& page = r.pages.at(p);
        EXPECT_EQ(page.named("cab").size(), 1) << p;
        EXPECT_TRUE(page.findText("Emitido em 15/01/2017")) << p;
        EXPECT_EQ(matching(page, "Credor").size(), 1) << "column header on page " << p;
        EXPECT_TRUE(page.findText(QStringLiteral("Página %1 de 3").arg(p + 1))) << p;
        EXPECT_EQ(page.findText("TÍTULO DO RELATÓRIO") != nullptr, p == 0);
        // Rows continue in order with nothing lost, repeated or under the footer.
        const auto rowsHere = matching(page, "Credor \\d+");
        EXPECT_EQ(rowsHere.size(), p == 0 ? 49 : (p == 1 ? 51 : 20));
        for (const PageItem* it : rowsHere) {
            EXPECT_EQ(it->text, QStringLiteral("Credor %1").arg(++row));
            EXPECT_LE(it->rect.bottom(), footerTop + 0.01);
            EXPECT_GT(it->rect.top(), page.findText("Credor")->rect.top());
        }
    }
    EXPECT_EQ(row, 120);
    EXPECT_EQ(r.pages.last().named("total").first()->text, "120.012,00");
    EXPECT_EQ(l.rep.sum("total")->value(), Decimal::parse("120012.00"));
}

TEST(ReportLayout, ColumnsLineUpWithTheirHeaders)
{
    Listing l(3);
    l.rows.addRow({{"NOME", "Negativo"}, {"VALOR", dec("-1234567.891")}});
    const RenderedReport r = l.rep.layout();
    const RenderedPage& page = r.pages.first();
    const qreal right = page.findText("Valor")->rect.right();
    for (const char* t : {"1.000,10", "-1.234.567,89", "-1.231.567,59"}) {
        const auto found = matching(page, QRegularExpression::escape(t));
        ASSERT_FALSE(found.isEmpty()) << t;
        EXPECT_DOUBLE_EQ(found.first()->rect.right(), right) << t;
        EXPECT_TRUE(found.first()->alignment & Qt::AlignRight) << t;
    }
}

TEST(ReportLayout, GroupHeaderShowsTheGroupTotalAhead)
{
    Report rep;
    MemoryPipeline rp("restos", {"ANO", "NOME", "VALOR"});
    // Float column values: the group sum must still be exact.
    rp.addRow({{"ANO", 2014}, {"NOME", "A"}, {"VALOR", 0.1}});
    rp.addRow({{"ANO", 2014}, {"NOME", "B"}, {"VALOR", 0.2}});
    rp.addRow({{"ANO", 2015}, {"NOME", "C"}, {"VALOR", dec("-50.00")}});
    rp.addRow({{"ANO", 2016}, {"NOME", "D"}, {"VALOR", dec("1000000.00")}});
    rp.addRow({{"ANO", 2016}, {"NOME", "E"}, {"VALOR", dec("0.01")}});
    rep.setPipeline(&rp);
    Group& g = rep.addGroup("ANO");
    g.header().setHeight(5);
    auto* ano = g.header().addField("ANO", {0, 0, 60, 5});
    ano->setName("ano");
    g.header().setBeforePrint([&](ReportContext& ctx) {
        ano->setVisible(true);
        rep.label("anoCaption")->setCaption("EXERCÍCIO: " + ctx.value("ANO").toString());
    });
    g.header().addLabel("", {60, 0, 60, 5})->setName("anoCaption");
    g.header().addSum("VALOR", {150, 0, 40, 5}, kAmount)->setName("grpHeader");
    g.footer().setHeight(5);
    g.footer().addSum("VALOR", {150, 0, 40, 5}, kAmount)->setName("grpFooter");
    rep.detail().setHeight(5);
    rep.detail().addField("NOME", {0, 0, 60, 5});
    rep.detail().addSum("VALOR", {150, 0, 40, 5}, kAmount)->setName("running");
    rep.summary().setHeight(5);
    rep.summary().addSum("VALOR", {150, 0, 40, 5}, kAmount)->setName("grand");

    const RenderedReport r = rep.layout();
    ASSERT_EQ(r.pageCount(), 1);
    const RenderedPage& page = r.pages.first();
    QStringList headers, footers, running;
    for (const auto* it : page.named("grpHeader"))
        headers << it->text;
    for (const auto* it : page.named("grpFooter"))
        footers << it->text;
    for (const auto* it : page.named("running"))
        running << it->text;
    EXPECT_EQ(headers, QStringList({"0,30", "-50,00", "1.000.000,01"}));
    EXPECT_EQ(footers, headers);
    EXPECT_EQ(running, QStringList({"0,10", "0,30", "-49,70", "999.950,30", "999.950,31"}));
    EXPECT_EQ(page.named("grand").first()->text, "999.950,31");
    EXPECT_TRUE(page.findText("EXERCÍCIO: 2015"));
    // Each header stands above its first row and below the previous group's footer.
    EXPECT_LT(topOf(r, "EXERCÍCIO: 2016"), topOf(r, "D"));
    EXPECT_GT(topOf(r, "EXERCÍCIO: 2016"), topOf(r, "C"));
    EXPECT_LT(page.named("grpFooter").at(1)->rect.top(), topOf(r, "EXERCÍCIO: 2016"));
}

TEST(ReportLayout, GroupCanStartEachBreakOnANewPage)
{
    Report rep;
    MemoryPipeline rp("p", {"PROGRAMA", "ACAO"});
    for (const char* prog : {"0001", "0002", "0003"})
        for (int a = 1; a <= 2; ++a)
            rp.addRow({{"PROGRAMA", prog}, {"ACAO", QStringLiteral("%1-%2").arg(prog).arg(a)}});
    rep.setPipeline(&rp);
    Group& g = rep.addGroup("PROGRAMA");
    g.setNewPage(true);
    g.header().setHeight(5);
    g.header().addField("PROGRAMA", {0, 0, 50, 5});
    rep.detail().setHeight(5);
    rep.detail().addField("ACAO", {10, 0, 50, 5});
    const RenderedReport r = rep.layout();
    ASSERT_EQ(r.pageCount(), 3);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(r.pages.at(p).texts(), QStringList({QStringLiteral("000%1").arg(p + 1),
                                                      QStringLiteral("000%1-1").arg(p + 1),
                                                      QStringLiteral("000%1-2").arg(p + 1)}));
}

namespace {

// Agreements (master) and their payments (detail), as in a debt-instalment block.
struct MasterDetail {
    Report rep;
    MemoryPipeline agreements{"acordos", {"ID", "TERMO"}};
    MemoryPipeline payments{"pagamentos", {"ID_BLOCOD", "PARCELA", "VALOR"}};
    SubReport* sub = nullptr;

    MasterDetail()
    {
        agreements.addRow({{"ID", 1}, {"TERMO", "T-001"}});
        agreements.addRow({{"ID", 2}, {"TERMO", "T-002"}}); // no payments
        agreements.addRow({{"ID", 3}, {"TERMO", "T-003"}});
        payments.addRow({{"ID_BLOCOD", 3}, {"PARCELA", 1}, {"VALOR", dec("300.00")}});
        payments.addRow({{"ID_BLOCOD", 1}, {"PARCELA", 1}, {"VALOR", dec("1500.25")}});
        payments.addRow({{"ID_BLOCOD", 1}, {"PARCELA", 2}, {"VALOR", dec("-0.25")}});
        payments.addRow({{"ID_BLOCOD", 3}, {"PARCELA", 2}, {"VALOR", dec("1234567.89")}});

        Report& r = rep;
        r.setPage(QPageLayout::Landscape);
        r.title().setHeight(6);
        r.title().addLabel("BLOCO - D", {0, 0, 100, 6});
        r.setPipeline(&agreements);
        r.detail().setHeight(5);
        r.detail().addField("TERMO", {0, 0, 60, 5}, {}, Qt::AlignLeft)->setName("termo");
        sub = r.detail().addSubReport("pagamentos", 10);
        Section& s = sub->section();
        s.setPipeline(&payments);
        s.title().setHeight(5);
        s.title().addLabel("Discriminação dos Pagamentos", {0, 0, 100, 5})->setName("subTitle");
        s.detail().setHeight(5);
        s.detail().addField("PARCELA", {0, 0, 30, 5})->setName("parcela");
        s.detail().addField("VALOR", {100, 0, 40, 5}, kAmount, Qt::AlignRight)->setName("valor");
        s.summary().setHeight(5);
        s.summary().addLabel("TOTAL", {0, 0, 30, 5});
        s.summary().addSum("VALOR", {100, 0, 40, 5}, kAmount)->setName("subTotal");
        r.summary().setHeight(6);
        r.summary().addSum("ID", {0, 0, 40, 6}, "0")->setName("idSum");
    }

    // Texts in print order, one line per item, of the master rows and the sub-report.
    QStringList trace(const RenderedReport& r) const
    {
        QStringList out;
        for (const PageItem& it : r.pages.first().items) {
            if (it.name == "termo" || it.name == "parcela" || it.name == "valor" || it.name == "subTotal" ||
                it.name == "subTitle")
                out << it.name + "=" + it.text;
        }
        return out;
    }
};

} // namespace

// The detail rows reach the sub-report either through a link on fields (the
// pipeline holds every payment) or because the detail pipeline itself follows
// the master's current row (as a client dataset with a master-detail link does).
class MasterDetailLink : public ::testing::TestWithParam<bool> {};

TEST_P(MasterDetailLink, NestedSubReportPrintsEachMastersRowsAndTotal)
{
    MasterDetail md;
    if (GetParam()) {
        md.sub->addLink("ID", "ID_BLOCOD");
    } else {
        md.payments.setFilter([&md](const QVariantMap& row) {
            return row.value("ID_BLOCOD") == md.agreements.value("ID");
        });
    }
    const RenderedReport r = md.rep.layout();
    ASSERT_EQ(r.pageCount(), 1);
    EXPECT_EQ(md.trace(r), QStringList({
                               "termo=T-001", "subTitle=Discriminação dos Pagamentos", "parcela=1",
                               "valor=1.500,25", "parcela=2", "valor=-0,25", "subTotal=1.500,00",
                               "termo=T-002", "subTitle=Discriminação dos Pagamentos", "subTotal=0,00",
                               "termo=T-003", "subTitle=Discriminação dos Pagamentos", "parcela=1",
                               "valor=300,00", "parcela=2", "valor=1.234.567,89", "subTotal=1.234.867,89",
                           }));
    // The sub-report is shifted by its offset and the master's summary follows it.
    EXPECT_DOUBLE_EQ(r.pages.first().named("parcela").first()->rect.left(), 10 + 10);
    EXPECT_EQ(r.pages.first().named("idSum").first()->text, "6");
    EXPECT_GT(r.pages.first().named("idSum").first()->rect.top(),
              r.pages.first().named("subTotal").last()->rect.top());
}

INSTANTIATE_TEST_SUITE_P(Report, MasterDetailLink, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "FieldLink" : "FollowingPipeline"; });

TEST(ReportLayout, EmptySubReportPrintsItsTitleUnlessToldOtherwise)
{
    MasterDetail md;
    md.sub->addLink("ID", "ID_BLOCOD");
    md.payments.setRows({});
    RenderedReport r = md.rep.layout();
    EXPECT_EQ(r.pages.first().named("subTitle").size(), 3);
    EXPECT_EQ(r.pages.first().named("subTotal").size(), 3);
    EXPECT_EQ(r.pages.first().named("subTotal").first()->text, "0,00");

    md.sub->setPrintWhenEmpty(false);
    r = md.rep.layout();
    EXPECT_TRUE(r.pages.first().named("subTitle").isEmpty());
    EXPECT_EQ(md.trace(r), QStringList({"termo=T-001", "termo=T-002", "termo=T-003"}));
}

TEST(ReportLayout, SequentialSubReportsAndNewPageSubReports)
{
    Report rep;
    rep.pageHeader().setHeight(8);
    rep.pageHeader().addLabel("QUADRO Nº 08", {0, 0, 190, 8});
    MemoryPipeline a("a", {"MES", "VALOR"}), b("b", {"MES", "VALOR"}), e("e", {"VALOR"});
    for (int m = 1; m <= 13; ++m) {
        a.addRow({{"MES", m}, {"VALOR", dec("10.00")}});
        b.addRow({{"MES", m}, {"VALOR", dec("20.00")}});
    }
    e.addRow({{"VALOR", dec("5.55")}});
    struct Block {
        const char* title;
        MemoryPipeline* pipe;
        bool newPage;
    };
    for (const Block& blk : {Block{"BLOCO - A", &a, false}, Block{"BLOCO - B", &b, true}, Block{"BLOCO - E", &e, false}}) {
        SubReport* sub = rep.detail().addSubReport(blk.title);
        sub->setNewPage(blk.newPage);
        Section& s = sub->section();
        s.setPipeline(blk.pipe);
        s.title().setHeight(8);
        s.title().addLabel(blk.title, {0, 0, 100, 8});
        s.detail().setHeight(5);
        s.detail().addField("VALOR", {100, 0, 40, 5}, kAmount, Qt::AlignRight);
        s.summary().setHeight(5);
        s.summary().addSum("VALOR", {100, 0, 40, 5}, kAmount)->setName(QStringLiteral("tot_") + blk.title);
    }
    const RenderedReport r = rep.layout();
    ASSERT_EQ(r.pageCount(), 2);
    EXPECT_EQ(r.pageOf("BLOCO - A"), 0);
    EXPECT_EQ(r.pageOf("BLOCO - B"), 1);
    EXPECT_EQ(r.pageOf("BLOCO - E"), 1);
    EXPECT_LT(topOf(r, "BLOCO - B"), topOf(r, "BLOCO - E"));
    EXPECT_TRUE(r.pages.at(1).findText("QUADRO Nº 08"));
    EXPECT_EQ(r.pages.at(0).named("tot_BLOCO - A").first()->text, "130,00");
    EXPECT_EQ(r.pages.at(1).named("tot_BLOCO - B").first()->text, "260,00");
    EXPECT_EQ(r.pages.at(1).named("tot_BLOCO - E").first()->text, "5,55");
}

TEST(ReportLayout, SubReportRepeatsItsColumnHeaderOnFollowingPages)
{
    Report rep;
    MemoryPipeline rows("rows", {"N"});
    for (int i = 0; i < 80; ++i)
        rows.addRow({{"N", i}});
    SubReport* sub = rep.summary().addSubReport("lista");
    sub->section().setPipeline(&rows);
    sub->section().columnHeader().setHeight(6);
    sub->section().columnHeader().addLabel("NÚMERO DE ORDEM DA PARCELA", {0, 0, 80, 6});
    sub->section().detail().setHeight(5);
    sub->section().detail().addField("N", {0, 0, 20, 5});
    const RenderedReport r = rep.layout();
    ASSERT_EQ(r.pageCount(), 2);
    for (const RenderedPage& p : r.pages) {
        ASSERT_TRUE(p.findText("NÚMERO DE ORDEM DA PARCELA"));
        EXPECT_LT(p.findText("NÚMERO DE ORDEM DA PARCELA")->rect.top(), matching(p, "\\d+").first()->rect.top());
    }
}

// A page that the rows do not reach (only the summary went over) gets no column
// header: a header with no row under it ended the Quadro 02 listings.
TEST(ReportLayout, ColumnHeaderIsNotRepeatedAboveASummaryAlone)
{
    for (const int count : {54, 55}) {
        SCOPED_TRACE(count);
        Report rep;
        MemoryPipeline rows("rows", {"N"});
        for (int i = 0; i < count; ++i)
            rows.addRow({{"N", i}});
        SubReport* sub = rep.summary().addSubReport("lista");
        Section& s = sub->section();
        s.setPipeline(&rows);
        s.columnHeader().setHeight(6);
        s.columnHeader().addLabel("NÚMERO DE ORDEM DA PARCELA", {0, 0, 80, 6});
        s.detail().setHeight(5);
        s.detail().addField("N", {0, 0, 20, 5});
        s.summary().setHeight(6);
        s.summary().addLabel("TOTAL DA LISTA", {0, 0, 80, 6});
        const RenderedReport r = rep.layout();
        // 277 mm printable: the header and 54 rows fill the first page; the
        // summary (or the 55th row with the summary) goes to the second.
        ASSERT_EQ(r.pageCount(), 2);
        const RenderedPage& last = r.pages.at(1);
        EXPECT_TRUE(last.findText("TOTAL DA LISTA"));
        EXPECT_EQ(matching(last, "\\d+").size(), count - 54);
        EXPECT_EQ(last.findText("NÚMERO DE ORDEM DA PARCELA") != nullptr, count > 54);
    }
}

TEST(ReportLayout, CodeSetsCaptionsVisibilityAndVariables)
{
    Listing l(4);
    l.rows.setRows({});
    l.rows.addRow({{"NOME", "Receita 1"}, {"VALOR", dec("100.00")}, {"NUM", 1}});
    l.rows.addRow({{"NOME", "Conta 3111"}, {"VALOR", dec("999.00")}, {"NUM", 2}});
    l.rows.addRow({{"NOME", "Receita 2"}, {"VALOR", dec("33.33")}, {"NUM", 3}});
    Report& rep = l.rep;
    rep.summary().setHeight(20);
    rep.summary().addLabel("Justificativa para os cancelamentos:", {0, 6, 100, 5})->setName("just1");
    rep.summary().addLine({0, 14, 190, 14})->setName("just1Line");
    auto* v15 = rep.summary().addVariable("ppVariable1", {150, 6, 40, 5}, kAmount);
    v15->setOnCalc([](const ReportContext& ctx) {
        return QVariant::fromValue((ctx.sum("total") * Decimal::parse("0.15")).rounded(2));
    });
    auto* fromCode = rep.summary().addVariable("varItem1", {150, 12, 40, 5}, kAmount);
    rep.summary().setBeforePrint([&](ReportContext& ctx) {
        rep.variable("varItem1")->setValue(ctx.total("VALOR") - Decimal(1000));
    });
    // A detail row left out by the band's callback, as for an excluded account class.
    rep.detail().setBeforePrint([&](ReportContext& ctx) {
        rep.detail().setVisible(!ctx.value("NOME").toString().contains("3111"));
    });
    rep.label("cab")->setCaption("PREFEITURA MUNICIPAL DE TESTE");
    rep.findElement("just1")->setVisible(false);
    rep.findElement("just1Line")->setVisible(false);
    ASSERT_EQ(fromCode, rep.variable("varItem1"));
    EXPECT_EQ(rep.label("ppVariable1"), nullptr); // wrong kind is not returned

    const RenderedReport r = rep.layout();
    const RenderedPage& page = r.pages.first();
    EXPECT_TRUE(page.findText("PREFEITURA MUNICIPAL DE TESTE"));
    EXPECT_FALSE(page.findText("CABEÇALHO"));
    EXPECT_FALSE(page.findText("Justificativa para os cancelamentos:"));
    EXPECT_TRUE(page.named("just1Line").isEmpty());
    EXPECT_FALSE(page.findText("Conta 3111"));
    EXPECT_TRUE(page.findText("Receita 2"));
    // Sums still count every row read; the variables see them.
    EXPECT_EQ(page.named("total").first()->text, "1.132,33");
    EXPECT_EQ(page.named("ppVariable1").first()->text, "169,85");
    EXPECT_EQ(page.named("varItem1").first()->text, "132,33");
    // No gap where the hidden row would have been.
    EXPECT_DOUBLE_EQ(topOf(r, "Receita 2") - topOf(r, "Receita 1"), 5);
}

TEST(ReportLayout, WrappedTextStretchesItsBand)
{
    Report rep;
    MemoryPipeline rows("rows", {"ACAO", "COMENTARIO"});
    const QString longText = QString("Manutenção das atividades da secretaria de educação ").repeated(6).trimmed();
    rows.addRow({{"ACAO", "1"}, {"COMENTARIO", longText}});
    rows.addRow({{"ACAO", "2"}, {"COMENTARIO", "curto"}});
    rep.setPipeline(&rows);
    rep.detail().setHeight(5);
    rep.detail().addField("ACAO", {0, 0, 10, 5});
    auto* memo = rep.detail().addField("COMENTARIO", {10, 0, 60, 5});
    memo->setWordWrap(true);
    memo->setName("memo");
    rep.detail().addLine({75, 0, 75, 5})->setStretchWithBand(true);
    rep.detail().addLine({80, 0, 80, 5})->setName("fixed");
    const RenderedReport r = rep.layout();
    const RenderedPage& page = r.pages.first();
    const PageItem* wrapped = page.named("memo").first();
    ASSERT_GT(wrapped->lines.size(), 3);
    EXPECT_EQ(wrapped->lines.join(' '), longText);
    const qreal grown = wrapped->lines.size() * wrapped->lineHeight;
    EXPECT_NEAR(wrapped->rect.height(), grown, 0.01);
    EXPECT_NEAR(topOf(r, "2") - topOf(r, "1"), grown, 0.01);
    EXPECT_EQ(page.named("memo").at(1)->lines, QStringList({"curto"}));
    // The stretching rule follows the band, the other one keeps its length.
    const PageItem* rule = nullptr;
    for (const PageItem& it : page.items)
        if (it.type == PageItem::Type::Line && it.name.isEmpty()) {
            rule = &it;
            break;
        }
    ASSERT_TRUE(rule);
    EXPECT_NEAR(rule->line.length(), grown, 0.01);
    EXPECT_NEAR(page.named("fixed").first()->line.length(), 5, 0.01);
}

TEST(ReportLayout, FieldsFromAHeaderPipelineAndNullValues)
{
    Listing l(1);
    MemoryPipeline cliente("ppCliente", {"CLNT1", "MEXER"});
    cliente.addRow({{"CLNT1", "Município de Exemplo"}, {"MEXER", "2016"}});
    cliente.first();
    l.rep.pageHeader().addField("CLNT1", {0, 5, 100, 5})->setPipeline(&cliente);
    l.rows.addRow({{"NOME", "Sem valor"}, {"VALOR", QVariant()}});
    const RenderedReport r = l.rep.layout();
    EXPECT_TRUE(r.pages.first().findText("Município de Exemplo"));
    EXPECT_EQ(r.pages.first().named("total").first()->text, "1.000,10");
}

TEST(ReportLayout, RefusesASubReportThatRereadsAnEnclosingPipeline)
{
    MasterDetail md;
    md.sub->section().setPipeline(&md.agreements);
    EXPECT_THROW(md.rep.layout(), ReportError);
    // The pipelines are left usable and a corrected report prints.
    md.sub->section().setPipeline(&md.payments);
    md.sub->addLink("ID", "ID_BLOCOD");
    EXPECT_EQ(md.rep.layout().pages.first().named("subTotal").size(), 3);
}

TEST(ReportLayout, EmptyMainReportStillPrintsTitleAndSummary)
{
    Listing l(0);
    const RenderedReport r = l.rep.layout();
    ASSERT_EQ(r.pageCount(), 1);
    EXPECT_TRUE(r.pages.first().findText("TÍTULO DO RELATÓRIO"));
    EXPECT_EQ(r.pages.first().named("total").first()->text, "0,00");
    EXPECT_TRUE(r.pages.first().findText("Página 1 de 1"));
}

TEST(ReportLayout, WrappedTextPushesDownWhatStandsUnderIt)
{
    // A table's boxed header cell over a row with a rule under it, the way the
    // demonstratives draw their tables: the cell's caption and the row's text
    // wrap to several lines.
    Report rep;
    MemoryPipeline rows("rows", {"TEXTO"});
    const QString longText = QString("Contribuição patronal suplementar ").repeated(5).trimmed();
    rows.addRow({{"TEXTO", longText}});
    rows.addRow({{"TEXTO", "curto"}});
    rep.setPipeline(&rows);
    rep.columnHeader().setHeight(8);
    rep.columnHeader().addBox({0, 0, 30, 8})->setName("cell");
    auto* caption = rep.columnHeader().addLabel("TOTAL CONTABILIZADO NO EXERCÍCIO ANTERIOR", {0, 0.5, 30, 7},
                                                Qt::AlignHCenter);
    caption->setWordWrap(true);
    caption->setName("caption");
    rep.columnHeader().addLabel("abaixo", {0, 7.5, 30, 0.5})->setName("under");
    rep.detail().setHeight(5);
    auto* text = rep.detail().addField("TEXTO", {0, 0.3, 60, 4.7});
    text->setWordWrap(true);
    text->setName("text");
    rep.detail().addRule(5, 0.05)->setName("rule");
    rep.detail().addLine({0, 2, 10, 2})->setName("mid");   // above the text's bottom: stays
    const RenderedReport r = rep.layout();
    const RenderedPage& page = r.pages.first();

    const PageItem* cap = page.named("caption").first();
    const PageItem* cell = page.named("cell").first();
    ASSERT_GT(cap->lines.size(), 2);
    EXPECT_GE(cell->rect.bottom(), cap->rect.bottom());
    EXPECT_NEAR(cell->rect.top(), cap->rect.top() - 0.5, 0.01);
    // What stood under the caption stays under it.
    EXPECT_GE(page.named("under").first()->rect.top(), cap->rect.bottom() - 0.01);

    const QList<const PageItem*> texts = page.named("text");
    const QList<const PageItem*> rules = page.named("rule");
    ASSERT_EQ(texts.size(), 2);
    ASSERT_EQ(rules.size(), 2);
    ASSERT_GT(texts[0]->lines.size(), 1);
    // The rule under the wrapped row is under its last line, and the next row under the rule.
    EXPECT_NEAR(rules[0]->line.y1(), texts[0]->rect.bottom(), 0.01);
    EXPECT_NEAR(texts[1]->rect.top(), rules[0]->line.y1() + 0.3, 0.01);
    // A row that does not wrap keeps its height.
    EXPECT_NEAR(rules[1]->line.y1() - texts[1]->rect.top(), 4.7, 0.01);
    EXPECT_NEAR(page.named("mid").first()->line.y1() - texts[0]->rect.top(), 1.7, 0.01);
}
