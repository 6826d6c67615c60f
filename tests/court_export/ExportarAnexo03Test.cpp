// The court database export of the net current revenue (Anexo 03): the printed
// report of the exercise and the previous exercise's typed months, against a
// real SQLite court database and real datapacket files.
#include "CourtExportFixtures.h"
#include "court_db_export/CourtDatabase.h"
#include "court_db_export/ExportarAnexo03.h"
#include "fixtures/CourtDatabaseBuilder.h"
#include "fixtures/DemoMunicipality.h"
#include "fixtures/RreoDatapackets.h"
#include "platform/dialogs/DialogService.h"
#include "platform/money/Decimal.h"
#include "platform/sql/Transaction.h"

#include <QFile>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

using namespace qolt;
using namespace qolt::courtdb;
using qolt::fixtures::CourtDatabaseBuilder;
using qolt::fixtures::PacketColumn;

namespace {

// Rows of tabanexo03movimento as "campo|bimreferencia|anomes" -> valor ("NULL" when empty).
using Movement = QMap<QString, QString>;

QString key(const QString& campo, const QString& bimRef, const QString& anomes)
{
    return campo + QLatin1Char('|') + bimRef + QLatin1Char('|') + anomes;
}

class Anexo03Export : public CourtExportTest {
protected:
    void SetUp() override
    {
        CourtExportTest::SetUp();
        // Our own packets, replacing the sample ones: every value is known here.
        QFile::remove(dataFolder + QStringLiteral("RREO_ANEXO03_PRINT.XML"));
        QFile::remove(dataFolder + QStringLiteral("RREO_ANEXO03_DADOS.XML"));
    }

    // The print table with the lines `seqs`: month m of line s is s * 100 + m
    // with ".25" (so "512.25" is line 5, December), the forecast s * 1000 + ".5".
    void writePrint(const QList<int>& seqs, bool withForecast = true)
    {
        QList<PacketColumn> columns = fixtures::rreoAnexo03PrintColumns();
        if (!withForecast)
            columns.removeLast();
        QList<QVariantList> rows;
        for (int s : seqs) {
            QVariantList row{s, QStringLiteral("Linha %1").arg(s)};
            for (int m = 1; m <= 12; ++m)
                row << QStringLiteral("%1.25").arg(s * 100 + m);
            if (withForecast)
                row << QStringLiteral("%1.50").arg(s * 1000);
            rows << row;
        }
        fixtures::writeDatapacket(dataFolder, QStringLiteral("RREO_ANEXO03_PRINT.XML"), columns, rows);
    }

    // The typed previous exercise: month m of line s is s * 100 + m with ".75".
    void writeDados(const QList<int>& seqs)
    {
        QList<QVariantList> rows;
        for (int s : seqs) {
            QVariantList row{s, QStringLiteral("Linha %1").arg(s)};
            for (int m = 1; m <= 12; ++m)
                row << QStringLiteral("%1.75").arg(s * 100 + m);
            rows << row;
        }
        fixtures::writeDatapacket(dataFolder, QStringLiteral("RREO_ANEXO03_DADOS.XML"),
                                  fixtures::rreoAnexo03DadosColumns(), rows);
    }

    Movement movement()
    {
        CourtDatabase check(karuPath);
        const CourtRows rows =
            check.selectRows(QStringLiteral("SELECT campo, bimreferencia, anomes, valor FROM tabanexo03movimento"));
        Movement out;
        for (int r = 0; r < rows.size(); ++r) {
            const QVariant v = rows.value(r, 3);
            const QString k = key(rows.value(r, 0).toString(), rows.value(r, 1).toString(), rows.value(r, 2).toString());
            EXPECT_FALSE(out.contains(k)) << "duplicate row " << k.toStdString();
            out.insert(k, v.isValid() && !v.isNull() ? v.value<Decimal>().toString(2) : QStringLiteral("NULL"));
        }
        return out;
    }

    void seed(const QString& campo, const QString& bimRef, const QString& anomes, const char* valor)
    {
        CourtDatabase db(karuPath);
        db.execute(QStringLiteral("INSERT INTO tabanexo03movimento (campo, bimreferencia, anomes, valor) "
                                  "VALUES (?, ?, ?, ?)"),
                   {campo, bimRef, anomes, QVariant::fromValue(Decimal::parse(QString::fromLatin1(valor)))});
    }

    // Adds fields of the municipal sphere to the court's list, each code as given.
    void addFields(const QStringList& codes)
    {
        CourtDatabase db(karuPath);
        for (const QString& code : codes)
            db.execute(QStringLiteral("INSERT INTO tabanexo03campos (campo, ESFERA) VALUES (?, 'M')"), {code});
    }

    // One row per pass's anomes for each of `stored`, of `bimRef` (NULL when
    // invalid), valued 5.00: rows an earlier export left.
    void seedPasses(const QStringList& stored, const QVariant& bimRef, const QStringList& anomes)
    {
        CourtDatabase db(karuPath);
        sql::Transaction tx(db);
        for (const QString& campo : stored)
            for (const QString& a : anomes)
                db.execute(QStringLiteral("INSERT INTO tabanexo03movimento (campo, bimreferencia, anomes, valor) "
                                          "VALUES (?, ?, ?, ?)"),
                           {campo, bimRef, a, QVariant::fromValue(Decimal::parse(QStringLiteral("5.00")))});
        tx.commit();
    }

    QList<int> allLines()
    {
        QList<int> seqs;
        for (const Anexo03Line& l : campoAnexo03())
            seqs << l.seq;
        return seqs;
    }
};

TEST(Anexo03LineCodeMap, CodesTrimmedAndFieldsWithoutLine)
{
    const struct { const char* campo; std::optional<int> seq; } cases[] = {
        {"1", 1}, {"117", 5}, {"118", 4}, {"1191", 7}, {"1713", 21}, {"18", 22}, {"2", 30},
        {"22", 34}, {"25", 38}, {"3", 45}, {" 117 ", 5}, {"26", std::nullopt}, {"4", std::nullopt},
        {"", std::nullopt}, {"0117", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(anexo03LineOf(QString::fromLatin1(c.campo)), c.seq) << c.campo;
    EXPECT_EQ(campoAnexo03().size(), 27);
}

TEST_F(Anexo03Export, SixthBimesterWritesTwelveMonthsAndTheForecastForEveryField)
{
    run.bimester = 6;
    writePrint(allLines());

    ASSERT_TRUE(ExportarRCL(run));

    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(court.isOpen());
    const Movement rows = movement();
    const QStringList fields = CourtDatabaseBuilder::anexo03Fields();
    EXPECT_EQ(rows.size(), fields.size() * 13);
    for (const QString& campo : fields) {
        for (int m = 1; m <= 12; ++m)
            EXPECT_TRUE(rows.contains(key(campo, "201606", QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')) + "2016")))
                << campo.toStdString() << " month " << m;
        EXPECT_TRUE(rows.contains(key(campo, "201606", "PA06"))) << campo.toStdString();
    }
    // The state-sphere field is not exported.
    EXPECT_FALSE(rows.contains(key("4", "201606", "012016")));
    // Lines by the map: 117 reads line 5, 118 line 4; 3 the net current revenue line 45.
    EXPECT_EQ(rows.value(key("117", "201606", "012016")), "501.25");
    EXPECT_EQ(rows.value(key("117", "201606", "122016")), "512.25");
    EXPECT_EQ(rows.value(key("118", "201606", "062016")), "406.25");
    EXPECT_EQ(rows.value(key("3", "201606", "122016")), "4512.25");
    EXPECT_EQ(rows.value(key("3", "201606", "PA06")), "45000.50");
    // Field 26 has no line: 0 in every pass.
    EXPECT_EQ(rows.value(key("26", "201606", "012016")), "0.00");
    EXPECT_EQ(rows.value(key("26", "201606", "PA06")), "0.00");
}

TEST_F(Anexo03Export, LineMissingFromThePacketGivesZero)
{
    writePrint({1, 4, 45});

    ASSERT_TRUE(ExportarRCL(run));

    const Movement rows = movement();
    EXPECT_EQ(rows.value(key("118", "201603", "032016")), "403.25");
    EXPECT_EQ(rows.value(key("117", "201603", "032016")), "0.00");
    EXPECT_EQ(rows.value(key("117", "201603", "PA03")), "0.00");
}

TEST_F(Anexo03Export, SecondExportUpdatesInPlaceAfterYesAndKeepsOtherRows)
{
    writePrint(allLines());
    ASSERT_TRUE(ExportarRCL(run));
    const int firstCount = movement().size();
    // Another bimester, a field the court since removed, and a changed value.
    seed("1", "201602", "012016", "1.00");
    seed("99", "201603", "012016", "2.00");
    {
        CourtDatabase db(karuPath);
        db.execute(QStringLiteral("UPDATE tabanexo03movimento SET valor = ? WHERE campo = '1' AND anomes = '012016' "
                                  "AND bimreferencia = '201603'"),
                   {QVariant::fromValue(Decimal::parse(QStringLiteral("3.00")))});
    }
    dialogs.answerNext(Yes);

    ASSERT_TRUE(ExportarRCL(run));

    ASSERT_EQ(dialogs.shown().size(), 1);
    const MessageRequest& q = dialogs.shown().first().request;
    EXPECT_EQ(q.caption, QStringLiteral("Atenção"));
    EXPECT_EQ(q.text, QStringLiteral("Existem valores informados do exercício anterior no Anexo 03 do Karu para o "
                                     "Bimestre 03!!!\rDeseja substituir?"));
    EXPECT_EQ(q.defaultButton, No);
    EXPECT_EQ(steps, 2);
    const Movement rows = movement();
    EXPECT_EQ(rows.size(), firstCount + 2);
    EXPECT_EQ(rows.value(key("1", "201603", "012016")), "101.25");
    EXPECT_EQ(rows.value(key("1", "201602", "012016")), "1.00");
    EXPECT_EQ(rows.value(key("99", "201603", "012016")), "2.00");
}

TEST_F(Anexo03Export, NoKeepsTheCourtDatabaseAsItWas)
{
    writePrint(allLines());
    seed("1", "201603", "012016", "3.00");
    dialogs.answerNext(No);

    EXPECT_FALSE(ExportarRCL(run));

    EXPECT_EQ(steps, 0);
    const Movement rows = movement();
    EXPECT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.value(key("1", "201603", "012016")), "3.00");
}

TEST_F(Anexo03Export, FailureInALaterPassLeavesTheCourtDatabaseAsItWas)
{
    // The forecast column is missing: the thirteenth pass fails after twelve written ones.
    writePrint(allLines(), false);
    seed("1", "201603", "012016", "3.00");
    dialogs.answerNext(Yes);

    EXPECT_ANY_THROW(ExportarRCL(run));

    EXPECT_EQ(steps, 0);
    const Movement rows = movement();
    EXPECT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.value(key("1", "201603", "012016")), "3.00");
}

// As every other export: a court field list with no exported field is the
// court database's error, never an export that wrote nothing and succeeded.
TEST_F(Anexo03Export, AnEmptyFieldListIsAnErrorAndChangesNothing)
{
    const struct {
        const char* name;
        bool (*fn)(const ExportRun&);
        const char* emptying;
    } cases[] = {
        // The state's fields are never exported: a list of only those is empty.
        {"printed report, only state fields", ExportarRCL, "UPDATE tabanexo03campos SET ESFERA = 'E'"},
        {"printed report, no field", ExportarRCL, "DELETE FROM tabanexo03campos"},
        {"previous exercise, no field", ExportarRCLAnterior, "DELETE FROM tabanexo03campos"},
    };
    writePrint(allLines());
    writeDados(allLines());
    seed("1", "201603", "012016", "3.00");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            CourtDatabase db(karuPath);
            db.execute(QString::fromLatin1(c.emptying));
        }
        dialogs.answerNext(Yes);
        try {
            c.fn(run);
            ADD_FAILURE() << "an export that writes nothing must not end as success";
        } catch (const CourtDbError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("tabanexo03campos"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("nenhum campo"))) << e.message().toStdString();
        }
        EXPECT_EQ(steps, 0);
        const Movement rows = movement();
        EXPECT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.value(key("1", "201603", "012016")), "3.00");
    }
}

TEST_F(Anexo03Export, MissingDatapacketShowsTheNoticeAndConnectsNothing)
{
    const struct { const char* name; bool (*fn)(const ExportRun&); QString text; } cases[] = {
        {"print", ExportarRCL, anexo03MissingPrintText()},
        {"typed", ExportarRCLAnterior, anexo03MissingTypedText()},
    };
    EXPECT_EQ(anexo03MissingPrintText(), QStringLiteral("Dados para Receita Corrente Líquida não encontrado. Acesse o "
                                                        "módulo Dorvo e imprima o Anexo 3 em tela."));
    EXPECT_EQ(anexo03MissingTypedText(), QStringLiteral("Dados para Receita Corrente Líquida não encontrado. Acesse o "
                                                        "módulo Dorvo e digite os dados do Anexo 3"));
    seed("1", "201603", "012016", "3.00");
    QFile f(karuPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        EXPECT_FALSE(c.fn(run));
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_EQ(dialogs.shown().first().request.caption, QStringLiteral("AVISO"));
        EXPECT_EQ(dialogs.shown().first().request.icon, DialogIcon::Error);
        EXPECT_EQ(dialogs.shown().first().request.text, c.text);
        EXPECT_FALSE(court.isOpen());
    }
    EXPECT_EQ(steps, 0);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(Anexo03Export, PreviousYearUpdatesItsMonthsInPlaceWhicheverBimesterStoredThem)
{
    writeDados(allLines());
    // What the printed export of the 6th bimester of 2015 left: the month of
    // 2015 is found by its anomes alone and updated in place.
    seed("1", "201506", "012015", "7.00");
    // A row of the current exercise: not one the previous-year export touches.
    seed("1", "201603", "012016", "8.00");
    dialogs.answerNext(Yes);

    ASSERT_TRUE(ExportarRCLAnterior(run));

    ASSERT_EQ(dialogs.shown().size(), 1);  // a month of 2015 is already there
    EXPECT_EQ(dialogs.shown().first().request.text,
              QStringLiteral("Existem valores informados do exercício anterior no Anexo 03 do Karu para o "
                             "Bimestre 03!!!\rDeseja substituir?"));
    EXPECT_EQ(steps, 1);
    Movement rows = movement();
    EXPECT_EQ(rows.size(), CourtDatabaseBuilder::anexo03Fields().size() * 12 + 1);
    EXPECT_EQ(rows.value(key("1", "201506", "012015")), "101.75");
    EXPECT_EQ(rows.value(key("1", "201603", "012016")), "8.00");
    // The rows added carry no bimester of reference.
    EXPECT_EQ(rows.value(key("117", "", "122015")), "512.75");
    EXPECT_EQ(rows.value(key("26", "", "052015")), "0.00");
    EXPECT_FALSE(rows.contains(key("1", "", "012015")));
    EXPECT_FALSE(rows.contains(key("1", "201603", "PA03")));
}

TEST_F(Anexo03Export, PreviousYearExportedInTwoBimestersKeepsOneSetOfRowsPerMonth)
{
    writeDados(allLines());
    run.bimester = 2;
    ASSERT_TRUE(ExportarRCLAnterior(run));
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // The user typed a correction before the third bimester's export.
    writeDados({1});
    run.bimester = 3;
    dialogs.answerNext(Yes);
    ASSERT_TRUE(ExportarRCLAnterior(run));
    EXPECT_EQ(dialogs.shown().size(), 1);

    const Movement rows = movement();
    int of2015 = 0;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        of2015 += it.key().endsWith(QStringLiteral("2015")) ? 1 : 0;
    EXPECT_EQ(of2015, CourtDatabaseBuilder::anexo03Fields().size() * 12);  // 336, not 672
    EXPECT_EQ(rows.size(), of2015);
    EXPECT_EQ(rows.value(key("1", "", "012015")), "101.75");
    // A line the corrected packet lacks is written 0 again, in the same row.
    EXPECT_EQ(rows.value(key("117", "", "122015")), "0.00");
    EXPECT_EQ(steps, 2);
}

TEST_F(Anexo03Export, ChoiceRunsTheChosenSource)
{
    writePrint(allLines());
    writeDados(allLines());
    // The printed report's rows belong to the bimester; the previous year's to their month alone.
    const struct { DialogButton answer; bool written; const char* anomes; const char* bimRef; } cases[] = {
        {Yes, true, "012016", "201603"},
        {No, true, "012015", ""},
        {Cancel, false, nullptr, nullptr},
        {NoButton, false, nullptr, nullptr}, // the question closed with the window's button
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        QFile::remove(karuPath);
        CourtDatabaseBuilder::create(karuPath);
        dialogs.clear();
        dialogs.answerNext(c.answer);

        EXPECT_EQ(EscolherRCL(run), c.written);

        ASSERT_GE(dialogs.shown().size(), 1);
        const MessageRequest& q = dialogs.shown().first().request;
        EXPECT_EQ(q.caption, QStringLiteral("Escolha uma das opções para o Exportação"));
        EXPECT_EQ(q.text, QStringLiteral("RCL - Relatório Impresso ou RCL Digitada de Exercício Anterior..."));
        EXPECT_EQ(q.buttonTexts.value(Yes), QStringLiteral("RCL - Relatório Impresso"));
        EXPECT_EQ(q.buttonTexts.value(No), QStringLiteral("RCL - Exerc. Ant. Digitada na Dorvo"));
        EXPECT_TRUE(q.closingChoosesNothing);
        const Movement rows = movement();
        if (c.anomes)
            EXPECT_TRUE(rows.contains(key("1", QString::fromLatin1(c.bimRef), QString::fromLatin1(c.anomes))));
        else
            EXPECT_TRUE(rows.isEmpty());
    }
}

// The two exports as the cases of the court's own codes see them: the anomes
// of their passes, the bimreferencia of the rows they write ("" for none) and
// the value of line 1 in January.
struct Anexo03Kind {
    const char* name;
    bool (*run)(const ExportRun&);
    QStringList anomes;
    QString bimRef;
    QString januaryOfLine1;
};

QList<Anexo03Kind> anexo03Kinds()
{
    QStringList of2016, of2015;
    for (int m = 1; m <= 12; ++m) {
        const QString month = QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
        of2016 << month + QStringLiteral("2016");
        of2015 << month + QStringLiteral("2015");
    }
    return {{"printed report", ExportarRCL, of2016 << QStringLiteral("PA03"), QStringLiteral("201603"),
             QStringLiteral("101.25")},
            {"previous exercise", ExportarRCLAnterior, of2015, QString(), QStringLiteral("101.75")}};
}

// Codes of the court's list that hold what the municipality's texts may not.
const QString kTabbed = QStringLiteral("1\t2");
const QString kWithC1 = QStringLiteral("4") + QChar(0x81) + QStringLiteral("5");
const QString kWithDel = QStringLiteral("3") + QChar(0x7F);
const QString kOneSoh = QStringLiteral("1") + QChar(0x01);   // beside "1"
const QString kOneStx = QStringLiteral("1") + QChar(0x02);

// Each press finds the rows the first wrote, every field's rows with its code
// as the list holds it: a tab, a C1 control and DEL inside, and a tab before a
// code that trimmed is another field's. The list holds one of them twice: its
// rows are written once.
TEST_F(Anexo03Export, CodesWithControlsKeepTheRowsOfTheFirstPressOverThreePresses)
{
    writePrint(allLines());
    writeDados(allLines());
    const QStringList added{kTabbed, kWithC1, kWithDel, QStringLiteral("\t13")};
    const QStringList codes = CourtDatabaseBuilder::anexo03Fields() + added;
    for (const Anexo03Kind& kind : anexo03Kinds()) {
        SCOPED_TRACE(kind.name);
        QFile::remove(karuPath);
        CourtDatabaseBuilder::create(karuPath);
        addFields(added + QStringList{kWithDel});
        for (int press = 1; press <= 3; ++press) {
            SCOPED_TRACE(press);
            if (press > 1)
                dialogs.answerNext(Yes);
            ASSERT_TRUE(kind.run(run));
            const Movement rows = movement();  // a row written twice fails here
            EXPECT_EQ(rows.size(), codes.size() * kind.anomes.size());
            for (const QString& code : codes)
                for (const QString& anomes : kind.anomes)
                    EXPECT_TRUE(rows.contains(key(code, kind.bimRef, anomes))) << code.toStdString() << " " << anomes.toStdString();
        }
    }
}

// "1" followed by U+0001 beside "1": made readable and trimmed it would be "1";
// each keeps its own rows, and "1"'s go on being updated.
TEST_F(Anexo03Export, ACodeThatWouldReadAsAnotherKeepsApartFromIt)
{
    writePrint(allLines());
    addFields({kOneSoh});
    for (int press = 1; press <= 3; ++press) {
        SCOPED_TRACE(press);
        if (press > 1) {
            dialogs.answerNext(Yes);
            CourtDatabase db(karuPath);
            db.execute(QStringLiteral("UPDATE tabanexo03movimento SET valor = '3.00'"));
        }
        ASSERT_TRUE(ExportarRCL(run));
        const Movement rows = movement();
        EXPECT_EQ(rows.size(), (CourtDatabaseBuilder::anexo03Fields().size() + 1) * 13);
        EXPECT_EQ(rows.value(key("1", "201603", "012016")), "101.25");
        EXPECT_EQ(rows.value(key("1", "201603", "PA03")), "1000.50");
        // No line of the print table is the field's: 0 in every pass.
        EXPECT_EQ(rows.value(key(kOneSoh, "201603", "012016")), "0.00");
        EXPECT_EQ(rows.value(key(kOneSoh, "201603", "PA03")), "0.00");
    }
}

// A court database as an earlier version left it: each field's rows with its
// code trimmed and then made readable (or trimmed alone, by an older one). The export finds them, writes the code
// as the list holds it into them and adds none.
TEST_F(Anexo03Export, RowsAnEarlierVersionStoredAreFoundAndTakeTheCodeNotDuplicated)
{
    writePrint(allLines());
    writeDados(allLines());
    const struct {
        QString code;
        QString stored;
    } earlier[] = {
        {kTabbed, "1 2"}, {kWithC1, "4 5"}, {kWithDel, "3 "}, {QStringLiteral("\t7"), "7"}, {kOneSoh, "1 "},
        // Stored trimmed alone, by the versions that wrote texts as they came.
        {QStringLiteral("\t6") + QChar(0x01), QStringLiteral("6") + QChar(0x01)},
    };
    QStringList added, stored;
    for (const auto& e : earlier) {
        added << e.code;
        stored << e.stored;
    }
    const QStringList fields = CourtDatabaseBuilder::anexo03Fields();
    for (const Anexo03Kind& kind : anexo03Kinds()) {
        SCOPED_TRACE(kind.name);
        QFile::remove(karuPath);
        CourtDatabaseBuilder::create(karuPath);
        addFields(added);
        const QVariant bimRef = kind.bimRef.isEmpty() ? QVariant() : QVariant(kind.bimRef);
        seedPasses(fields + stored, bimRef, kind.anomes);
        dialogs.answerNext(Yes);

        ASSERT_TRUE(kind.run(run));

        const Movement rows = movement();
        EXPECT_EQ(rows.size(), (fields.size() + added.size()) * kind.anomes.size());
        EXPECT_EQ(rows.value(key("1", kind.bimRef, kind.anomes.first())), kind.januaryOfLine1);
        for (const auto& e : earlier)
            for (const QString& anomes : kind.anomes) {
                SCOPED_TRACE(e.stored.toStdString() + " " + anomes.toStdString());
                EXPECT_EQ(rows.value(key(e.code, kind.bimRef, anomes)), "0.00");
                EXPECT_FALSE(rows.contains(key(e.stored, kind.bimRef, anomes)));
            }
    }
}

// "1" followed by U+0001 and "1" followed by U+0002 were both stored as "1 ":
// those rows are neither's, and stay as they are; each code writes its own.
TEST_F(Anexo03Export, RowsInAFormTwoCodesShareStayAsTheyAre)
{
    writePrint(allLines());
    addFields({kOneSoh, kOneStx});
    const Anexo03Kind printed = anexo03Kinds().first();
    seedPasses({QStringLiteral("1 ")}, printed.bimRef, printed.anomes);
    dialogs.answerNext(Yes);

    ASSERT_TRUE(ExportarRCL(run));

    const Movement rows = movement();
    EXPECT_EQ(rows.size(), (CourtDatabaseBuilder::anexo03Fields().size() + 3) * 13);
    for (const QString& anomes : printed.anomes) {
        SCOPED_TRACE(anomes.toStdString());
        EXPECT_EQ(rows.value(key("1 ", "201603", anomes)), "5.00");
        EXPECT_EQ(rows.value(key(kOneSoh, "201603", anomes)), "0.00");
        EXPECT_EQ(rows.value(key(kOneStx, "201603", anomes)), "0.00");
    }
}

// The demo installation: the printed report of the 3rd bimester reaches the
// demo's court database, every field of the court's list (the one whose code
// the list holds with a tab after it too, written as the list holds it);
// field 3 is the net current revenue line 45.
TEST(Anexo03DemoExercise, PrintedReportOfTheThirdBimesterIsExported)
{
    DemoCourtRun demo;
    ScriptedDialogService dialogs;
    dialogs.answerNext(Yes);

    ASSERT_TRUE(EscolherRCL(demo.run));

    CourtDatabase check(demo.karu);
    EXPECT_EQ(check.selectValue(QStringLiteral("SELECT COUNT(*) FROM tabanexo03movimento WHERE bimreferencia = ?"),
                                {QStringLiteral("201603")})
                  .toInt(),
              (CourtDatabaseBuilder::anexo03Fields().size() + 1) * 13);
    EXPECT_EQ(check.selectValue(QStringLiteral("SELECT COUNT(*) FROM tabanexo03movimento WHERE campo = ? "
                                               "AND bimreferencia = ?"),
                                {fixtures::demo_municipality::courtAnexo03FieldWithTab(), QStringLiteral("201603")})
                  .toInt(),
              13);
    // The demo's line 45 in January: 45 * 1000 + 13 * 37 = 45481, cents (315 + 39) % 100 = 54.
    const QVariant v = check.selectValue(QStringLiteral("SELECT valor FROM tabanexo03movimento WHERE campo = '3' "
                                                        "AND anomes = '012016' AND bimreferencia = '201603'"));
    EXPECT_EQ(v.value<Decimal>().toString(2), QStringLiteral("45481.54"));
}

} // namespace
