#include "DemonstrativesTestSupport.h"
#include "court_db_export/CourtDatabase.h"
#include "court_db_export/CourtExportFrame.h"
#include "court_db_export/ExportarAnexo11.h"
#include "platform/money/Decimal.h"
#include "demonstratives/forms/FrmAnexos012_2016.h"
#include "demonstratives/forms/FrmModelo23.h"
#include "demonstratives/forms/FrmQuadro7.h"
#include "demonstratives/forms/FrmQuadroContribuicoes.h"
#include "demonstratives/Quadro06Report.h"
#include "fixtures/DemoExercise.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dialogs/DialogService.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace qolt;
using namespace qolt::demonstratives;

// Every row of the demonstratives window that prints does so on the demo
// exercise, with rows of its own.
TEST(DemoExerciseDemonstratives, EveryRowPrintsRows)
{
    demonstratives_test::DemoInstallation demo;
    ScriptedDialogService dialogs;
    RecordingReportPresenter reports;

    TFrmAnexos012_2016 window(*demo.backend);
    window.setServices(demonstratives_test::dataFolderServices(demo.dataFolder()));
    TFrmAnexos012_2016::setModalRunner([](QDialog& form) {
        form.show();
        if (auto* q = qobject_cast<TFrmQuadro7*>(&form))
            q->btnImprimir->click();
        else if (auto* m = qobject_cast<TFrmModelo23*>(&form))
            m->btnok->click();
        else if (auto* c = qobject_cast<TFrmQuadroContribuicoes*>(&form))
            c->BtnImp->click();
        return int(QDialog::Accepted);
    });

    // A text each report shows only when it holds the demo's rows.
    const QList<QPair<int, const char*>> rows = {
        {1, "CONSTRUTORA VALE DO RIO LTDA"},
        {2, "12345-6"},
        {3, "CONSIGNAÇÕES - INSS"},
        {4, "ESPECIAL"},
        {6, "(-) Inativos e Pensionistas"},
        {7, "49.500,00"},    // January's 11 % of the demo's payroll
        {8, "36.000,00"},    // and its 8 %
        {10, "Recursos Ordinários"},
        {11, "2003 - ATENÇÃO BÁSICA À SAÚDE"},
        {12, "Superávit Financeiro"},
        {13, "CONSTRUTORA VALE DO RIO LTDA"},
    };
    for (const auto& [row, text] : rows) {
        const int before = reports.count();
        window.executarLinha(row);
        ASSERT_EQ(reports.count(), before + 1) << row;
        EXPECT_TRUE(reports.last().allTexts().contains(QString::fromUtf8(text))) << row;
    }
    // The demo's RREO Anexo 08 is of the 3rd bimester (the court export's): Quadro 06
    // says so, as the export does, and prints nothing.
    dialogs.clear();
    const int before = reports.count();
    window.executarLinha(5);
    EXPECT_EQ(reports.count(), before);
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown()[1].request.text, Quadro06Report::mensagemPacote() + QStringLiteral("!!!"));
    TFrmAnexos012_2016::setModalRunner({});
}

namespace {

QString valueAfter(const QStringList& texts, const QString& name)
{
    return texts.value(texts.indexOf(name) + 1);
}

// A printed amount ("-1.234,56") as a decimal.
Decimal printedAmount(const QString& text)
{
    QString plain = text;
    return Decimal::parse(plain.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.')));
}

} // namespace

// Quadro 07 on the demo: the default categories are there to restore, and the
// print carries the year's revenue and health spending.
TEST(DemoExerciseDemonstratives, Quadro07PrintsTheYearsFiguresAndRestoresTheDefaults)
{
    demonstratives_test::DemoInstallation demo;
    ScriptedDialogService dialogs;
    RecordingReportPresenter reports;
    TFrmAnexos012_2016 window(*demo.backend);
    window.setServices(demonstratives_test::dataFolderServices(demo.dataFolder()));
    QStringList restored;
    TFrmAnexos012_2016::setModalRunner([&](QDialog& form) {
        auto* q = qobject_cast<TFrmQuadro7*>(&form);
        if (!q)
            return int(QDialog::Rejected);
        q->show();
        q->gridItens->setCurrentCell(1, 0);
        q->gridItensDblClick();
        q->RzBitBtn4->click();
        for (int i = 5; i <= 7; ++i)
            restored << q->filtros().categorias(i).join(QLatin1Char(','));
        q->btnImprimir->click();
        return int(QDialog::Accepted);
    });
    window.executarLinha(6);
    TFrmAnexos012_2016::setModalRunner({});

    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Categorias padrões restauradas com sucesso!")});
    EXPECT_EQ(restored, (QStringList{"3.3.90.36.25,3.3.90.37.02", "3.3.90.39.50", "3.3.90.39.44"}));
    ASSERT_EQ(reports.count(), 1);
    const QStringList texts = reports.last().allTexts();
    EXPECT_EQ(valueAfter(texts, QStringLiteral("Imposto sobre a Propriedade Predial e Territorial Urbana - IPTU")),
              QStringLiteral("300.000,00"));
    EXPECT_EQ(valueAfter(texts, QStringLiteral("TOTAL DOS IMPOSTOS E TRANSFERÊNCIAS (I)")), QStringLiteral("4.000.000,00"));
    EXPECT_EQ(valueAfter(texts, QStringLiteral("(-) Serviços de limpeza e tratamento de resíduos sólidos")),
              QStringLiteral("7.000,00"));
    EXPECT_NE(valueAfter(texts, QStringLiteral("(+) Gastos com Saúde – FUNÇÃO 10")), QStringLiteral("0,00"));
    EXPECT_NE(valueAfter(texts, QStringLiteral("PERCENTUAL APLICADO")), QStringLiteral("0,00"));
}

// The RREO Anexo 08 datapacket the demo holds for the 6th bimester, as the
// sibling module writes it, serves both its readers: the court database export
// of Anexo 11 (by SEQ) and Quadro 06 (by LINHA_QX). The demo starts with the
// 3rd bimester's, which Quadro 06 turns down.
TEST(DemoExerciseDemonstratives, OneAnexo08PacketServesTheExportAndQuadro06)
{
    demonstratives_test::DemoInstallation demo;
    ScriptedDialogService dialogs;
    RecordingReportPresenter reports;
    TFrmAnexos012_2016 window(*demo.backend);
    window.setServices(demonstratives_test::dataFolderServices(demo.dataFolder()));

    window.executarLinha(5);
    EXPECT_EQ(reports.count(), 0);
    ASSERT_FALSE(dialogs.shown().isEmpty());
    EXPECT_EQ(dialogs.shown().last().request.text, Quadro06Report::mensagemPacote() + QStringLiteral("!!!"));

    fixtures::DemoExercise::writeBimesterPackets(demo.dir.path(), 6);
    dialogs.clear();
    window.executarLinha(5);
    ASSERT_EQ(reports.count(), 1);
    const QStringList texts = reports.last().allTexts();
    EXPECT_EQ(valueAfter(texts, QStringLiteral("Imposto sobre a Propriedade Predial e Territorial Urbana - IPTU")),
              QStringLiteral("440.000,00"));
    EXPECT_EQ(valueAfter(texts, QStringLiteral("TOTAL DOS IMPOSTOS E TRANSFERÊNCIAS (I)")), QStringLiteral("19.514.200,00"));
    EXPECT_EQ(valueAfter(texts, QStringLiteral("Resultado Líquido da Transferência do FUNDEB")),
              QStringLiteral("450.000,00"));
    // Block D's totals are the sums their texts name: "1.1 + ... + 1.4" of the
    // packet's lines 82, 85 and 91 (82 and 85 holding the lines printed under
    // them), and "2.1 + ... + 2.9" with 2.2, the FUNDEB's positive result.
    EXPECT_EQ(valueAfter(texts, QStringLiteral("1. DESPESAS COM AÇÕES TÍPICAS DE MDE (1.1 + ... + 1.4)")),
              QStringLiteral("4.710.000,00"));
    EXPECT_EQ(valueAfter(texts, QStringLiteral("2. DEDUÇÕES (2.1 + ... + 2.9)")), QStringLiteral("537.000,00"));
    EXPECT_EQ(valueAfter(texts, QStringLiteral("5. PERCENTUAL APLICADO NA MDE ((3/4) x 100)")), QStringLiteral("21,38"));

    // The same file, read by the export: a row per field of the court's list,
    // each from the line the field's map names (field 1 is line 1, field 8 line 10).
    const QString karu = demo.dir.filePath(QStringLiteral("KARU/KARU2016.db"));
    courtdb::CourtDatabase court(karu);
    courtdb::ExportRun run;
    run.court = &court;
    run.courtDatabasePath = karu;
    run.ano = QStringLiteral("2016");
    run.bimester = 6;
    run.dataFolder = demo.dataFolder();
    ASSERT_TRUE(courtdb::ExportarAnexo11(run));
    const courtdb::CourtRows rows = court.selectRows(
        QStringLiteral("SELECT Campo, Inicial FROM TABANEXO11MOVIMENTO WHERE BimReferencia = '201606' ORDER BY Campo"));
    ASSERT_EQ(rows.size(), 130);
    EXPECT_EQ(rows.value(0, 0).toInt(), 1);
    EXPECT_EQ(rows.value(0, 1).value<Decimal>().toString(2), QStringLiteral("1037.00"));
    EXPECT_EQ(rows.value(7, 0).toInt(), 8);
    EXPECT_EQ(rows.value(7, 1).value<Decimal>().toString(2), QStringLiteral("10037.00"));
}

// Block D of Quadro 06 on the demo's 6th-bimester packet with line 62 (the
// FUNDEB transfers received) moved about line 54 (the revenue destined to the
// FUNDEB), 3.400.000,00. A gain is deducted at 2.2; a loss stands at 1.3 as
// the amount it adds to the expenses of row 1 (printed without a sign, as the
// gain at 2.2 is), so the printed 1.1 + 1.2 + 1.3 + 1.4 add up to row 1 and the
// loss raises the total for limit purposes instead of cancelling out with 2.2.
TEST(DemoExerciseDemonstratives, Quadro06CountsAFundebLossAmongTheExpenses)
{
    demonstratives_test::DemoInstallation demo;
    ScriptedDialogService dialogs;
    RecordingReportPresenter reports;
    TFrmAnexos012_2016 window(*demo.backend);
    window.setServices(demonstratives_test::dataFolderServices(demo.dataFolder()));
    fixtures::DemoExercise::writeBimesterPackets(demo.dir.path(), 6);
    const QString packetPath = demo.dataFolder() + Quadro06Report::Arquivo;

    const struct {
        const char* line62;
        const char* row1;    // 1. DESPESAS ... (1.1 + ... + 1.4)
        const char* row10;   // 1.3. Diferença Negativa
        const char* row12;   // 2. DEDUÇÕES
        const char* row14;   // 2.2. Diferença positiva
        const char* row22;   // 3. TOTAL ... PARA FINS DE LIMITE
        const char* row24;   // 5. PERCENTUAL
        const char* result;  // block B's summary: line 62 - line 54, with its sign
    } cases[] = {
        // The demo's own gain of 450.000,00.
        {"3850000.00", "4.710.000,00", "0,00", "537.000,00", "450.000,00", "4.173.000,00", "21,38", "450.000,00"},
        // The same 450.000,00 as a loss.
        {"2950000.00", "5.160.000,00", "450.000,00", "87.000,00", "0,00", "5.073.000,00", "26,00", "-450.000,00"},
        // Either side of a nil result.
        {"3400000.01", "4.710.000,00", "0,00", "87.000,01", "0,01", "4.622.999,99", "23,69", "0,01"},
        {"3400000.00", "4.710.000,00", "0,00", "87.000,00", "0,00", "4.623.000,00", "23,69", "0,00"},
        {"3399999.99", "4.710.000,01", "0,01", "87.000,00", "0,00", "4.623.000,01", "23,69", "-0,01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line62);
        {
            ClientDataSet packet(QStringLiteral("CdsXml"));
            packet.loadFromFile(packetPath);
            ASSERT_TRUE(packet.locate(QStringLiteral("LINHA_QX"), 62));
            packet.edit();
            packet.fieldByName(QStringLiteral("ACUMULADO")).setValue(QString::fromLatin1(c.line62).toDouble());
            packet.post();
            packet.mergeChangeLog();
            packet.saveToFile(packetPath);
        }
        const int before = reports.count();
        window.executarLinha(5);
        ASSERT_EQ(reports.count(), before + 1);
        const QStringList texts = reports.last().allTexts();
        EXPECT_EQ(valueAfter(texts, QStringLiteral("1. DESPESAS COM AÇÕES TÍPICAS DE MDE (1.1 + ... + 1.4)")),
                  QString::fromLatin1(c.row1));
        EXPECT_EQ(valueAfter(texts, QStringLiteral("1.3. Diferença Negativa do FUNDEB (Item 3 do QUADRO B)")),
                  QString::fromLatin1(c.row10));
        EXPECT_EQ(valueAfter(texts, QStringLiteral("2. DEDUÇÕES (2.1 + ... + 2.9)")), QString::fromLatin1(c.row12));
        EXPECT_EQ(valueAfter(texts, QStringLiteral("2.2. Diferença positiva do FUNDEB (Item 3 do QUADRO B)")),
                  QString::fromLatin1(c.row14));
        EXPECT_EQ(valueAfter(texts, QStringLiteral("3. TOTAL DAS DESPESAS PARA FINS DE LIMITE (1 - 2)")),
                  QString::fromLatin1(c.row22));
        EXPECT_EQ(valueAfter(texts, QStringLiteral("5. PERCENTUAL APLICADO NA MDE ((3/4) x 100)")),
                  QString::fromLatin1(c.row24));
        EXPECT_EQ(valueAfter(texts, QStringLiteral("Resultado Líquido da Transferência do FUNDEB")),
                  QString::fromLatin1(c.result));
        // The face adds up: the printed 1.1 + 1.2 + 1.3 + 1.4 are the printed row 1.
        Decimal parts;
        for (const char* part : {"1.1 Educação Infantil", "1.2. Ensino Fundamental",
                                 "1.3. Diferença Negativa do FUNDEB (Item 3 do QUADRO B)", "1.4. Outros (especificar)"})
            parts += printedAmount(valueAfter(texts, QString::fromUtf8(part)));
        EXPECT_EQ(parts.toString(2),
                  printedAmount(valueAfter(texts, QStringLiteral("1. DESPESAS COM AÇÕES TÍPICAS DE MDE (1.1 + ... + 1.4)")))
                      .toString(2));
    }
}
