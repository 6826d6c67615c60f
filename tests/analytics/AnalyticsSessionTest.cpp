// The analytics in the program: the configuration section, the first visit,
// the page view of the common base form and the end of the run with a
// collection endpoint that never answers.
#include "AnalyticsTestSupport.h"
#include "platform/forms/BaseForm.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace qolt;
using namespace qolt::analytics;
using namespace qolt::analytics::test;

namespace {

AnalyticsContext contextFor(const QString& folder, std::function<MunicipalityPlace()> municipality)
{
    AnalyticsContext context;
    context.configFolder = folder;
    context.municipality = std::move(municipality);
    return context;
}

QString geoidOf(TGoogleAnalytics& client)
{
    ParameterList params;
    client.PrepareParams(params);
    return params.value(QStringLiteral("geoid"));
}

} // namespace

TEST(AnalyticsConfiguration, KeysAreAddedAndEveryOtherByteSurvives)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + '/';
    // The product's file, in upper case, with Windows paths, CP1252 letters, a
    // byte CP1252 leaves undefined, blanks around a value and a comment.
    const QByteArray original = "[QOLT]\r\n"
                                "Ano=2016\r\n"
                                "Caminho_Base_Dados=C:\\QOLT_8\\DADOS\\\r\n"
                                "Diretorio_Servidor=\\\\SERVIDOR\\QOLT\\\r\n"
                                "Servidor=  LOCAL  \r\n"
                                "\r\n"
                                "[KARU2016 12.345.678/0001-90]\r\n"
                                "Caminho=C:\\KARU\\KARU2016.mdb\r\n"
                                "Municipio=S\xC3O TOM\xC9 DAS \xC1GUAS \x81\x9D\r\n"
                                "; coment\xE1rio\r\n";
    writeBytes(folder + "QOLT.INI", original);

    // The municipality's name arrives with a line break in it: it must not split the line.
    const auto client = std::make_shared<TGoogleAnalytics>(
        QStringLiteral("G-X"), QString(),
        contextFor(folder, [] { return MunicipalityPlace{QStringLiteral("SÃO TOMÉ\r\nDAS ÁGUAS"), QStringLiteral("QX")}; }));

    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"QOLT.INI"});
    EXPECT_EQ(readBytes(folder + "QOLT.INI"),
              original + "\r\n[analytics]\r\ncidade=S\xC3O TOM\xC9  DAS \xC1GUAS\r\nestado=QX\r\npais=Brasil\r\nfirst_open=N\r\n");
    EXPECT_EQ(geoidOf(*client), QStringLiteral("SÃO TOMÉ  DAS ÁGUAS,QX,Brasil"));

    // Once in the file, a value wins over the municipality record, which is
    // not even needed then.
    QByteArray edited = readBytes(folder + "QOLT.INI");
    edited.replace("cidade=S\xC3O TOM\xC9  DAS \xC1GUAS", "cidade=Outra Cidade");
    writeBytes(folder + "QOLT.INI", edited);
    const auto next = std::make_shared<TGoogleAnalytics>(
        QStringLiteral("G-X"), QString(),
        contextFor(folder, []() -> MunicipalityPlace { throw std::runtime_error("no record"); }));
    EXPECT_EQ(geoidOf(*next), QStringLiteral("Outra Cidade,QX,Brasil"));
    EXPECT_EQ(readBytes(folder + "QOLT.INI"), edited);
}

TEST(AnalyticsConfiguration, AFileThatCannotBeWrittenLeavesThePlaceEmpty)
{
    QTemporaryDir dir;
    // The configuration "folder" is a file: nothing can be read or written there.
    writeBytes(dir.path() + "/QOLT", "x");
    const auto client = std::make_shared<TGoogleAnalytics>(
        QStringLiteral("G-X"), QString(),
        contextFor(dir.path() + "/QOLT/", []() -> MunicipalityPlace { throw std::runtime_error("no record"); }));
    EXPECT_EQ(geoidOf(*client), QStringLiteral(",,"));
    EXPECT_TRUE(client->firstVisit());
}

TEST(AnalyticsConfiguration, FirstVisitRules)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + '/';
    const auto creation = [&] {
        return std::make_shared<TGoogleAnalytics>(QStringLiteral("G-X"), QString(), contextFor(folder, {}))->firstVisit();
    };
    EXPECT_TRUE(creation()); // no key: a first visit, and the file is marked
    EXPECT_EQ(IniFile(folder + "qolt.ini").readString("analytics", "first_open"), "N");
    EXPECT_FALSE(creation());
    IniFile(folder + "qolt.ini").writeString("analytics", "first_open", "S");
    EXPECT_TRUE(creation());
    EXPECT_TRUE(creation());
    IniFile(folder + "qolt.ini").writeString("analytics", "first_open", "s"); // the comparison is exact
    EXPECT_FALSE(creation());
}

TEST(AnalyticsSession, StartSessionReportsTheFirstVisitOnce)
{
    REQUIRE_LOOPBACK();
    AnalyticsRun run;
    const auto client = run.analytics->GoogleAnalytics();
    ASSERT_TRUE(client->firstVisit());
    client->StartSession(QStringLiteral("Principal"), QStringLiteral("VUK/QX"));
    ASSERT_TRUE(run.collector.waitForRequests(2));
    QStringList kinds{run.collector.requests[0].value("en"), run.collector.requests[1].value("en")};
    kinds.sort();
    EXPECT_EQ(kinds, (QStringList{"first_visit", "session_start"}));
    const CollectedRequest& start = run.collector.requests[0].value("en") == "session_start" ? run.collector.requests[0]
                                                                                             : run.collector.requests[1];
    EXPECT_EQ(start.value("ep.user_city"), kCity);
    EXPECT_EQ(start.value("ep.user_region"), "QX");
    EXPECT_EQ(start.value("ep.user_country"), "Brasil");
    EXPECT_EQ(start.value("ep.app_version"), "8.0.2016.1");
    EXPECT_FALSE(start.names().contains("ep.user_login")); // empty user: not sent

    client->StartSession(QStringLiteral("Principal"), QStringLiteral("VUK/QX"));
    ASSERT_TRUE(run.collector.waitForRequests(3));
    ASSERT_TRUE(run.settle());
    QTest::qWait(50);
    EXPECT_EQ(run.collector.requests.size(), 3);
    EXPECT_EQ(run.collector.requests[2].value("en"), "session_start");
}

namespace qolt::analytics::test {
class TFrmCadastroTeste : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;
};
class TfrmAguardeVista : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;
};
} // namespace qolt::analytics::test

TEST(AnalyticsSession, ShowingABaseFormSendsOnePageView)
{
    REQUIRE_LOOPBACK();
    AnalyticsRun run;
    run.analytics->install();
    {
        TfrmAguardeVista wait;
        wait.show();
        wait.hide();
        TFrmCadastroTeste form;
        form.show();
        ASSERT_TRUE(run.collector.waitForRequests(1));
        form.hide();
        form.show();
        ASSERT_TRUE(run.collector.waitForRequests(2));
    }
    ASSERT_TRUE(run.settle());
    QTest::qWait(50);
    ASSERT_EQ(run.collector.requests.size(), 2);
    for (const CollectedRequest& r : run.collector.requests) {
        EXPECT_EQ(r.value("tid"), kTestMeasurementId);
        EXPECT_EQ(r.value("en"), "page_view");
        EXPECT_EQ(r.value("dl"), "TFrmCadastroTeste");
        EXPECT_EQ(r.value("dt"), "TFrmCadastroTeste");
    }
    // Ended, the analytics no longer receive the forms' views.
    run.analytics->shutdown();
    TFrmCadastroTeste later;
    later.show();
    QTest::qWait(100);
    EXPECT_EQ(run.collector.requests.size(), 2);
}

TEST(AnalyticsSession, AnEndpointThatNeverAnswersDoesNotHoldTheEndUp)
{
    REQUIRE_LOOPBACK();
    AnalyticsRun run(/*serverAnswers=*/false);
    run.analytics->pageView(QStringLiteral("TFrmLento"));
    run.analytics->pageView(QStringLiteral("TFrmLento"));
    ASSERT_TRUE(run.collector.waitForRequests(2));
    ASSERT_FALSE(run.analytics->workers().idle());

    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(run.analytics->shutdown()); // the hits had to be cut short
    const qint64 elapsed = timer.elapsed();
    EXPECT_GE(elapsed, UsageAnalytics::kExitWaitMs - 50);
    // Well short of the transfer's own time-out, which an end held by the
    // silent endpoint would wait for; the margin is for a busy machine.
    static_assert(UsageAnalytics::kExitWaitMs + 2500 < HitWorkerPool::kTransferTimeoutMs);
    EXPECT_LT(elapsed, UsageAnalytics::kExitWaitMs + 2500);
    EXPECT_TRUE(run.analytics->workers().idle());
    // A hit made after the end never runs.
    run.analytics->GoogleAnalytics()->PageView(QStringLiteral("x"), QString());
    QTest::qWait(100);
    EXPECT_EQ(run.collector.requests.size(), 2);
}

#include "AnalyticsSessionTest.moc"
