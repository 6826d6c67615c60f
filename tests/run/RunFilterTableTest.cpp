// Every annex text file of the run against the run's filter: which files take
// the whole filter (entity, or fund), which the entity condition alone (only
// on an entity run), which the run's entity whatever the filter's kind, and
// which none. One table, one row per file, over the entity, consolidated and
// fund runs, on the demo rows with one budget line and one revenue of entity 1
// put in fund 001 and entity 2's put in fund 002.
#include "support/AnnexFileTest.h"
#include "support/RunFixture.h"

#include "fixtures/BudgetExecution.h"
#include "fixtures/PersonsAgreementsAdvances.h"
#include "platform/system/Clock.h"

#include <QSet>

using namespace qolt;

namespace {

enum class Filter {
    Whole,       // entity run: its entity; fund run: its fund; consolidated: everything
    EntityAlone, // entity run: its entity; fund run and consolidated: everything
    RunEntity,   // the entity of the list whatever the kind; consolidated: everything
    None,        // the same file on every run
};

struct FileRow {
    const char* box;
    const char* file;          // without the bimester's suffix and ".TXT" where it has one
    Filter filter;
    const char* mine;          // a row of entity 1 (in fund 001 where its rows have a fund)
    const char* otherEntity;   // a row of entity 2 (in fund 002)
    const char* otherFund;     // a row of entity 1 outside fund 001 (files filtered by fund)
};

// Texts that stand in detail records only.
const FileRow kFiles[] = {
    {"RBDesfor", "PES_201603", Filter::RunEntity, "MARCOS VINÍCIUS TEIXEIRA", "RITA DE CÁSSIA NUNES", nullptr},
    {"CkAnx37", "ANEXO37", Filter::None, nullptr, nullptr, nullptr},
    {"CkAnx36", "ANEXO36", Filter::None, nullptr, nullptr, nullptr},
    {"CkAnx35", "ANEXO35", Filter::None, nullptr, nullptr, nullptr},
    {"CkAnx33", "ANEXO33", Filter::None, nullptr, nullptr, nullptr},
    {"CkAnx32", "ANEXO32", Filter::None, nullptr, nullptr, nullptr},
    {"CkAnx31", "ANEXO31", Filter::None, nullptr, nullptr, nullptr},
    {"CkAnx30", "ANEXO30", Filter::None, nullptr, nullptr, nullptr},
    {"CkAnx29", "ANEXO29", Filter::None, nullptr, nullptr, nullptr},
    {"RBAnx42", "A420316", Filter::RunEntity, "10000000001PREFEITURA MUNICIPAL DE SÃO TOMÉ",
     "10000000002CÂMARA MUNICIPAL DE SÃO TOMÉ", nullptr},
    {"RBAnx21", "A21_201603", Filter::RunEntity, "CV 01/2016", "CV C1/2016", nullptr},
    {"rbdesbbaas", "A1D_201603", Filter::Whole, "SAÚDE EM TODOS OS BAIRROS", "SECRETARIA DA CÂMARA",
     "MOBILIDADE URBANA"},
    {"rbrecbbaas", "A1R_201603", Filter::Whole, "2 11120200", "2 17210102", "2 91724010"},
    {"rbdpfbbaas", "DPF0316S", Filter::Whole, "1 04122", "1 01031", "1 12361"},
    {"rblicbbaa", "A13_201603", Filter::EntityAlone, "PROC 10/2016", "CM 1/2016", nullptr},
    {"rbempbbaa", "A14_201603", Filter::Whole, "PROC 12/2016", "CM ADT 1/2016", "CV 01/2016"},
    {"rbsupbbaa", "A25_201603", Filter::Whole, "ADT 01/2016", "CM ADT 1/2016", nullptr},
    {"RbObra", "OBRAS", Filter::RunEntity, "PAVIMENTAÇÃO DA RUA DAS FLORES", "REFORMA DA CÂMARA MUNICIPAL",
     nullptr},
};

struct RunKind {
    const char* name;
    RunFilter filter;
};

const RunKind kRuns[] = {
    {"entity 1", RunFilter::entity(QStringLiteral("1"))},
    {"consolidated", RunFilter::entity(QStringLiteral("0"))},
    {"fund 001 with entity 1 in the list", RunFilter::fund(QStringLiteral("001"), QStringLiteral("1"))},
    {"fund 001 with entity 2 in the list", RunFilter::fund(QStringLiteral("001"), QStringLiteral("2"))},
};

struct Expected {
    bool mine, otherEntity, otherFund;
};

Expected expectedOf(Filter filter, const RunFilter& run)
{
    const bool fund = run.kind() == RunFilter::Kind::Fund;
    const bool all = run.isConsolidated();
    const bool entity1 = run.empresa() == QLatin1String("1");
    switch (filter) {
    case Filter::Whole:
        return {true, all, all || !fund};
    case Filter::EntityAlone:
        return {true, all || fund, true};
    case Filter::RunEntity:
        return {all || entity1, all || !entity1, true};
    case Filter::None:
        break;
    }
    return {true, true, true};
}

class RunFilterTable : public RunDbTest {
protected:
    void SetUp() override
    {
        RunDbTest::SetUp();
        fixtures::insertPersonsAgreementsAdvancesDemoRows(conn(), kYear);
        fixtures::BudgetExecution::insertDemoRows(conn(), kYear);
        // Entity 1's first budget line and its IPTU in fund 001; entity 2's
        // lines and the FPM, made entity 2's, in fund 002.
        exec(QStringLiteral("UPDATE DESDIS SET FUNDO = '001' WHERE FICHA = 1"));
        exec(QStringLiteral("UPDATE DESDIS SET FUNDO = '002' WHERE EMPRESA = 2"));
        exec(QStringLiteral("UPDATE RECDIS SET FUNDO = '001' WHERE FICHA = 101"));
        exec(QStringLiteral("UPDATE RECDIS SET EMPRESA = 2, FUNDO = '002' WHERE FICHA = 102"));
    }

    // The files every step writes for the third bimester with `filter`, by name.
    QMap<QString, QString> generateAll(const RunFilter& filter, const QString& folder)
    {
        ClientDataSet recVuk(QStringLiteral("CdsRecVUK"));
        defineRevenueCodeList(recVuk);
        recVuk.loadFromFile(this->folder("tabelas") + QStringLiteral("VUKQX_RECEITAS_2016.XML"));
        EXPECT_TRUE(QDir().mkpath(folder));
        for (const RunStep& step : textFileSteps()) {
            AnnexFileWriter writer;
            writer.setOutputFolder(folder);
            writer.beginRun();
            RunContext ctx{*db,     writer,  panel, annex_test::runFields(QStringLiteral("03"), filter), filter,
                           services(), &recVuk, nullptr, {}, {}};
            step.call(ctx);
        }
        QMap<QString, QString> files;
        for (const QString& name : QDir(folder).entryList({QStringLiteral("*.TXT")}, QDir::Files))
            files.insert(name.chopped(4), readCp1252(folder + name));
        return files;
    }

    FixedClock clock{QDateTime(QDate(2016, 7, 5), QTime(9, 0, 0))};
    RecordingPanel panel;
};

// The detail records of a file: every line but the header.
QString records(const QString& file)
{
    return file.section(QStringLiteral("\r\n"), 1);
}

TEST_F(RunFilterTable, EveryFileHoldsTheRowsOfItsFilterAndNoOthers)
{
    // Every text file of the run has its row.
    QSet<QString> boxes;
    for (const FileRow& f : kFiles)
        boxes.insert(QString::fromLatin1(f.box));
    for (const RunStep& step : textFileSteps())
        EXPECT_TRUE(boxes.contains(step.box)) << "no row for " << step.box.toStdString();
    EXPECT_EQ(boxes.size(), textFileSteps().size());

    QMap<QString, QString> first;
    for (const RunKind& run : kRuns) {
        SCOPED_TRACE(run.name);
        const QMap<QString, QString> files =
            generateAll(run.filter, outDir() + QString::fromLatin1(run.name).replace(QLatin1Char(' '), '_') + '/');
        if (first.isEmpty())
            first = files;
        for (const FileRow& f : kFiles) {
            SCOPED_TRACE(f.box);
            const QString name = QString::fromLatin1(f.file);
            ASSERT_TRUE(files.contains(name)) << f.file;
            const QString body = records(files.value(name));
            if (f.filter == Filter::None) {
                EXPECT_EQ(files.value(name), first.value(name));
                continue;
            }
            const Expected e = expectedOf(f.filter, run.filter);
            EXPECT_EQ(body.contains(QString::fromUtf8(f.mine)), e.mine) << f.mine;
            EXPECT_EQ(body.contains(QString::fromUtf8(f.otherEntity)), e.otherEntity) << f.otherEntity;
            if (f.otherFund) {
                EXPECT_EQ(body.contains(QString::fromUtf8(f.otherFund)), e.otherFund) << f.otherFund;
            }
        }
    }
}

} // namespace
