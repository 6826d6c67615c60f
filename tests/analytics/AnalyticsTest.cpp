// The analytics client: the address encoder, the parameters of a hit, the hits'
// own parameters and the requests that are never sent, against a loopback
// collection endpoint.
#include "AnalyticsTestSupport.h"
#include "analytics/AnalyticsUrl.h"
#include "analytics/ExceptionDescription.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace qolt::analytics;
using namespace qolt::analytics::test;

// Each case passes a whole address through encodeAddress and compares it with one expected string.
// The failure message prints the input, so a failing case can be found in the table.
TEST(AnalyticsUrl, EncodesTheAddressAsOneUrl)
{
    const struct {
        QString in;
        QString out;
    } cases[] = {
        // The fifteen characters in the path and the document ("#" too, before any "?").
        {QStringLiteral("http://h/x*<>#%\"{}|\\^[]`+/y*<>#%\"{}|\\^[]`+"),
         QStringLiteral("http://h/x%2A%3C%3E%23%25%22%7B%7D%7C%5C%5E%5B%5D%60%2B/y%2A%3C%3E%23%25%22%7B%7D%7C%5C%5E%5B%5D%60%2B")},
        // In the query the same but "+"; "&" and "=" stay, so values are not escaped as components.
        {QStringLiteral("http://h/p?a=*<>%\"{}|\\^[]`+&b=x=y"),
         QStringLiteral("http://h/p?a=%2A%3C%3E%25%22%7B%7D%7C%5C%5E%5B%5D%60+&b=x=y")},
        // Control characters (DEL included) and blanks, in path and query.
        {QStringLiteral("http://h/my dir/a\tb?a=x y\x01z\x7F"), QStringLiteral("http://h/my%20dir/a%09b?a=x%20y%01z%7F")},
        // Beyond ASCII: each UTF-8 byte, four for a character outside the basic plane.
        {QStringLiteral("http://h/São/ção?geoid=São Tomé,QX,Brasil&e=😀"),
         QStringLiteral("http://h/S%C3%A3o/%C3%A7%C3%A3o?geoid=S%C3%A3o%20Tom%C3%A9,QX,Brasil&e=%F0%9F%98%80")},
        // Printable characters outside the list stay.
        {QStringLiteral("http://h/p?a=!$'(),;:@/?~"), QStringLiteral("http://h/p?a=!$'(),;:@/?~")},
        // The default port is dropped, any other kept.
        {QStringLiteral("https://h:443/g/collect?v=2"), QStringLiteral("https://h/g/collect?v=2")},
        {QStringLiteral("http://h:80/x"), QStringLiteral("http://h/x")},
        {QStringLiteral("https://h:80/x"), QStringLiteral("https://h:80/x")},
        {QStringLiteral("http://127.0.0.1:8080/x"), QStringLiteral("http://127.0.0.1:8080/x")},
        // The fragment is dropped: the query ends before the first "#".
        {QStringLiteral("http://h/p?a=1#b&c=2"), QStringLiteral("http://h/p?a=1")},
        // An empty query leaves no "?".
        {QStringLiteral("http://h/p?"), QStringLiteral("http://h/p")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(encodeAddress(c.in), c.out) << c.in.toStdString();
}

TEST(AnalyticsUrl, BuildURLJoinsTheParameterLines)
{
    ParameterList params;
    // With no parameter set, the base address comes back alone, with no trailing "?".
    EXPECT_EQ(BuildURL(QStringLiteral("https://h/g/collect"), params), QStringLiteral("https://h/g/collect"));
    params.set(QStringLiteral("v"), QStringLiteral("2"));
    params.set(QStringLiteral("dt"), QStringLiteral("a&b c"));
    // The expected result starts with "V=3", so names are matched without regard to case, and both
    // the spelling and the value come from the later call.
    params.set(QStringLiteral("V"), QStringLiteral("3")); // same name: replaced where it stands
    params.set(QStringLiteral("x"), QStringLiteral("1"));
    params.set(QStringLiteral("x"), QString()); // empty: removed
    // Only the blank in "a&b c" is escaped; the "&" stays raw, so CollectedRequest would split
    // this value into two query lines.
    EXPECT_EQ(BuildURL(QStringLiteral("https://h/g/collect"), params), QStringLiteral("https://h/g/collect?V=3&dt=a&b%20c"));
}

TEST(AnalyticsClient, ClientIdFormat)
{
    // A first digit from 1 to 7, nine digits from 0 to 8, a dot, then the seconds, which are
    // captured for the comparison below.
    const QRegularExpression format(QStringLiteral("^[1-7][0-8]{9}\\.(\\d+)$"));
    // Many draws, so a digit out of its range in any single id is likely to show.
    for (int i = 0; i < 500; ++i) {
        // Starts at -1, which the pattern's \d+ can never capture, so a call that does not write
        // its seconds fails the comparison.
        qint64 seconds = -1;
        const QString id = TGoogleAnalytics::GenerateClientID(&seconds);
        const auto m = format.match(id);
        ASSERT_TRUE(m.hasMatch()) << id.toStdString();
        EXPECT_EQ(m.captured(1).toLongLong(), seconds);
    }
    // Local time counted as if it were UTC.
    const QDateTime local = QDateTime::currentDateTime();
    // The two-second margin covers a tick of the clock between the two reads. With an offset of
    // minus three hours, currentSeconds is 10800 below the UTC count.
    EXPECT_NEAR(double(TGoogleAnalytics::currentSeconds()), double(local.toSecsSinceEpoch() + local.offsetFromUtc()), 2.0);
}

TEST(AnalyticsClient, FirstHitCarriesTheParametersInProtocolOrder)
{
    REQUIRE_LOOPBACK();
    // The run's configuration file names the test measurement id and the collector's endpoint, so
    // the hit goes to the loopback server.
    AnalyticsRun run;
    run.analytics->pageView(QStringLiteral("TFrmExemplo"));
    // Waiting spins the event loop, which the collector needs in order to accept and read the
    // request.
    ASSERT_TRUE(run.collector.waitForRequests(1));
    const CollectedRequest& r = run.collector.requests.first();

    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.path(), "/g/collect");
    // No uid: the user id is empty.
    EXPECT_EQ(r.names(), (QStringList{"v", "tid", "cid", "ul", "sr", "uap", "uapv", "an", "ds", "geoid", "de", "sd",
                                      "gtm", "uaw", "_s", "sid", "sct", "seg", "_ee", "_ss", "en", "dl", "dt"}));
    // Values are compared as they arrive, still percent-encoded; geoid carries the run's
    // upper-case test municipality and its "QX" field.
    const QList<QPair<const char*, QByteArray>> values{
        {"v", "2"}, {"tid", kTestMeasurementId}, {"ul", "pt-br"},
        // Blanks as %20, never "+"; letters beyond ASCII as their UTF-8 bytes; "/" and the commas stay.
        {"an", "Qolt%20VUK/QX%208.0.2016.1"}, {"geoid", "S%C3%83O%20TOM%C3%89%20DAS%20%C3%81GUAS,QX,Brasil"},
        {"ds", "app"}, {"de", "UTF-8"}, {"gtm", "2oeb90"}, {"uaw", "0"}, {"_s", "1"}, {"sct", "1"}, {"seg", "1"},
        {"_ee", "1"}, {"en", "page_view"}, {"dl", "TFrmExemplo"}, {"dt", "TFrmExemplo"}};
    for (const auto& [name, value] : values)
        EXPECT_EQ(r.raw(name), value) << name;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[1-7][0-8]{9}\\.\\d+$")).match(r.value("cid")).hasMatch());
    // The seconds part of cid and the value of sid are the same number.
    EXPECT_EQ(r.value("cid").section('.', 1), r.value("sid"));
    // Only the shape is fixed, because the numbers depend on the machine running the test.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+x\\d+$")).match(r.value("sr")).hasMatch());
    EXPECT_TRUE(r.value("sd").endsWith("-bits"));
    // "1" when the hit's second is past the last hit's; the dispatch notes its
    // own time while the worker prepares, so the first hit may see either.
    EXPECT_TRUE(r.value("_ss") == "1" || r.value("_ss") == "0");

    // The expected value of each header; the order of this list is also the order in which they
    // must be sent.
    const QList<QPair<QByteArray, QByteArray>> headers{
        {"authority", "127.0.0.1"},
        {"accept", "*/*"},
        {"accept-language", "pt-BR,pt;q=0.9,en-US;q=0.8,en;q=0.7"},
        {"content-length", "0"},
        {"sec-ch-ua", "\"Qolt VUK/QX\";v=\"8.0.2016.1\""},
        {"sec-ch-ua-mobile", "?0"},
        {"sec-ch-ua-platform", "\"Windows\""},
        {"sec-fetch-mode", "no-cors"},
        {"sec-fetch-site", "cross-site"}};
    QList<QByteArray> expectedOrder, sentOrder;
    for (const auto& [name, value] : headers) {
        EXPECT_EQ(r.header(name), value) << name.constData();
        expectedOrder << name;
    }
    // Names are lowered so their sent spelling does not matter. Headers outside the list are
    // passed over, so only the relative order of the listed ones is compared.
    for (const auto& header : r.headers)
        if (expectedOrder.contains(header.first.toLower()))
            sentOrder << header.first.toLower();
    EXPECT_EQ(sentOrder, expectedOrder);
}

TEST(AnalyticsClient, EachKindOfHitAddsItsOwnParameters)
{
    REQUIRE_LOOPBACK();
    AnalyticsRun run;
    // One client for every case, so "seg" runs on from one hit to the next.
    const auto client = run.analytics->GoogleAnalytics();
    // For each hit: the call, the expected "en", the names after "_ss" and the decoded values. A
    // fatal exception must send ep.fatal "-1" and a non-fatal one "0"; the description loses the
    // path and everything after the line break.
    const struct {
        std::function<void()> hit;
        QString en;
        QStringList own; // names after "_ss", in order
        QList<QPair<const char*, QString>> values;
    } cases[] = {
        {[&] { client->PageView(QStringLiteral("Cadastro"), QString()); }, "page_view", {"en", "dl"},
         {{"dl", "Cadastro"}}},
        {[&] { client->FormOpen(QStringLiteral("TFrmObra")); }, "page_view", {"en", "dl"}, {{"dl", "TFrmObra"}}},
        {[&] { client->FirstVisit(QStringLiteral("p"), QStringLiteral("t")); }, "first_visit", {"en", "dl", "dt"},
         {{"dt", "t"}}},
        {[&] { client->Exception(QStringLiteral("Arquivo C:\\QOLT_8\\DADOS\\x.fdb não encontrado\nselect 1"), true); },
         "error", {"en", "ep.description", "ep.fatal"},
         {{"ep.description", "Arquivo não encontrado"}, {"ep.fatal", "-1"}}},
        {[&] { client->Exception(QStringLiteral("Falha"), false); }, "error", {"en", "ep.description", "ep.fatal"},
         {{"ep.fatal", "0"}}},
        {[&] { client->ScreenView(QStringLiteral("Principal")); }, "screen_view", {"en", "ep.app_name", "ep.screen_name"},
         {{"ep.app_name", "Qolt VUK/QX"}, {"ep.screen_name", "Principal"}}},
        // A name met twice keeps its first place with the last value; an empty value adds nothing.
        {[&] {
             client->Event(QStringLiteral("exportar"),
                           {{"description", "a#b"}, {"vazio", ""}, {"n", "1"}, {"description", "c d"}});
         },
         "exportar", {"en", "ep.description", "ep.n"}, {{"ep.description", "c d"}, {"ep.n", "1"}}},
        {[&] { client->EndSession(); }, "session_end", {"en"}, {}},
    };
    // Counts the hits made so far; the n-th request must carry seg=n.
    int seg = 0;
    for (const auto& c : cases) {
        c.hit();
        ++seg;
        // Waits for the running total, since the collector keeps every request.
        ASSERT_TRUE(run.collector.waitForRequests(seg)) << c.en.toStdString();
        // The last request is the hit just made, because each earlier one was waited for before
        // the next call.
        const CollectedRequest& r = run.collector.requests.last();
        const QStringList names = r.names();
        // The names up to "_ss" are common to every hit, as the first-hit test lists them; the
        // rest belong to the hit.
        EXPECT_EQ(names.mid(names.indexOf("_ss") + 1), c.own) << c.en.toStdString();
        EXPECT_EQ(r.value("en"), c.en);
        EXPECT_EQ(r.value("seg"), QString::number(seg));
        for (const auto& [name, value] : c.values)
            EXPECT_EQ(r.value(name), value) << c.en.toStdString() << " " << name;
    }
}

TEST(AnalyticsClient, OfflineOrTheUserMasterSendsNothing)
{
    REQUIRE_LOOPBACK();
    AnalyticsRun run;
    const auto client = run.analytics->GoogleAnalytics();

    // While offline the hit opens no connection.
    run.analytics->reachability().setOnline(false);
    client->PageView(QStringLiteral("a"), QStringLiteral("a"));
    // settle waits until no worker runs, so a hit that would be sent has had its chance.
    ASSERT_TRUE(run.settle());
    run.analytics->reachability().setOnline(true);

    // The second spelling has blanks and a tab around it, so the user name is trimmed before the
    // comparison.
    for (const QString& user : {QStringLiteral("MASTER"), QStringLiteral(" \tMASTER  ")}) {
        run.userId = user;
        run.analytics->pageView(QStringLiteral("b"));
        ASSERT_TRUE(run.settle());
    }
    // A short wait lets any late connection reach the collector's handler before the count is
    // read.
    QTest::qWait(50);
    // connections counts accepted sockets, so zero means no hit even opened one.
    EXPECT_EQ(run.collector.connections, 0);

    // "master" in lower case is another user; the counter went on through the unsent hits.
    run.userId = QStringLiteral("master");
    run.analytics->pageView(QStringLiteral("c"));
    ASSERT_TRUE(run.collector.waitForRequests(1));
    EXPECT_EQ(run.collector.requests[0].value("uid"), "master");
    // Three unsent hits came before this one: one while offline and two for the barred user.
    EXPECT_EQ(run.collector.requests[0].value("seg"), "4");
}

TEST(AnalyticsClient, BlankMeasurementIdRaisesBeforeAnyHit)
{
    REQUIRE_LOOPBACK();
    AnalyticsRun run;
    // Replaces the file the run's constructor wrote, before the client is asked for, with a
    // measurement id made only of a blank and a tab.
    writeBytes(run.folder() + "QOLT.INI", "[analytics]\r\nmeasurement_id= \t\r\nendpoint=" + run.collector.endpoint().toLatin1() + "\r\n");
    const auto client = run.analytics->GoogleAnalytics();
    try {
        // The blank id must make this call throw AnalyticsError at once; reaching the next line
        // means nothing was thrown.
        client->PageView(QStringLiteral("a"), QStringLiteral("a"));
        FAIL() << "no error";
    } catch (const AnalyticsError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Google Property ID \"TID\" não informado!"));
    }
    // The failed hit left no worker running.
    EXPECT_TRUE(run.analytics->workers().idle());
    QTest::qWait(50);
    EXPECT_EQ(run.collector.connections, 0);
}

TEST(AnalyticsClient, ExceptionDescriptionsLeaveOutPathsNamesAndSql)
{
    // The user name is replaced for the test and restored at the end; the case "Acesso negado"
    // shows that it is removed even when written in upper case.
    const QByteArray oldUser = qgetenv("USERNAME");
    qputenv("USERNAME", "joaquim");
    // Quoted paths lose their quotes too, and the text from "select" on is cut. Only the first
    // line of a multi-line message stays, the e-mail address and the tab after it leave one blank,
    // and 150 characters shrink to 100.
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("Cannot open C:\\QOLT_8\\DADOS\\QOLT2016.FDB for reading"), QStringLiteral("Cannot open for reading")},
        {QStringLiteral("Arquivo \"/home/ana/qolt.ini\" inválido"), QStringLiteral("Arquivo inválido")},
        {QStringLiteral("Table unknown CADCLI select cid, est from CADCLI where db = 1"), QStringLiteral("Table unknown CADCLI")},
        {QStringLiteral("Dynamic SQL Error\r\nSQL error code = -104\r\nToken unknown"), QStringLiteral("Dynamic SQL Error")},
        {QStringLiteral("Acesso negado ao usuário JOAQUIM"), QStringLiteral("Acesso negado ao usuário")},
        {QStringLiteral("Aviso para ana@prefeitura.gov.br\tfalhou"), QStringLiteral("Aviso para falhou")},
        {QString(150, QChar('x')), QString(100, QChar('x'))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(safeExceptionDescription(c.in), c.out) << c.in.toStdString();
    // An absent variable is unset again rather than left empty, so later tests see the environment
    // as it was.
    if (oldUser.isNull())
        qunsetenv("USERNAME");
    else
        qputenv("USERNAME", oldUser);
}
