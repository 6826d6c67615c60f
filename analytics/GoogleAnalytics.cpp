/*
 * Implements the analytics client. Construction reads the place, first-visit flag and endpoint
 * from the configuration file, writing the place and flag first when missing, and gathers screen
 * and platform data. Each hit operation builds a hit object, hands it to the worker pool through
 * an invoker and notes the time. On a worker, the hit calls back PrepareParams for the common
 * query parameters and then SendRequest. SendRequest adds the hit's body as 'ep.' parameters,
 * encodes the URL and issues the GET. One mutex guards every field shared between the interface
 * thread and the workers.
 */
#include "analytics/GoogleAnalytics.h"

#include "analytics/AnalyticsUrl.h"
#include "analytics/ExceptionDescription.h"
#include "analytics/GoogleAnalyticsHits.h"
#include "analytics/HitWorkerPool.h"
#include "analytics/NetworkReachability.h"
#include "platform/ini/IniFile.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QScreen>
#include <QSysInfo>
#include <QUrl>
#include <optional>

namespace qolt::analytics {

namespace {

const QString kSection = QString::fromLatin1(kAnalyticsSection);
constexpr const char* kProtocolVersion = "2";
constexpr const char* kUserLanguage = "pt-br";

// A function-local static, so the weak reference exists before first use; once the last shared
// owner lets go, lock() yields null and New builds a fresh client.
std::weak_ptr<TGoogleAnalytics>& processClient()
{
    static std::weak_ptr<TGoogleAnalytics> client;
    return client;
}

// A value written into the configuration file: a line break or another control
// character would split its line, so each becomes a blank.
QString oneLine(QString value)
{
    for (QChar& c : value)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = ' ';
    return value;
}

// Key `key` of the section: written first from `fallback` when the file lacks
// it, then read. A failure (the municipality record not at hand, a file that
// cannot be written) leaves the value empty.
QString placeValue(IniFile& ini, const QString& key, const std::function<QString()>& fallback)
{
    try {
        if (ini.valueExists(kSection, key))
            return ini.readString(kSection, key);
        // The fallback runs only when the key is missing. Its value is written, then read back
        // with itself as the default, so the client keeps the form the file returns.
        const QString value = fallback ? oneLine(fallback()) : QString();
        ini.writeString(kSection, key, value);
        return ini.readString(kSection, key, value);
    } catch (...) {
        return QString();
    }
}

// True for the first creation with a configuration file (which is then marked
// "N") and for every creation while the key says "S".
bool IsFirstVisit(IniFile& ini)
{
    const QString key = QStringLiteral("first_open");
    if (!ini.valueExists(kSection, key)) {
        // 'N' is written at once, so the next creation with this file reads 'N' and returns false.
        ini.writeString(kSection, key, QStringLiteral("N"));
        return true;
    }
    // Any stored value other than 'S' gives false.
    return ini.readString(kSection, key, QStringLiteral("S")) == QLatin1String("S");
}

} // namespace

QString trimmedOfControls(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Every code up to 0x20 counts, so blanks, tabs and line breaks at both ends all go.
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

std::shared_ptr<TGoogleAnalytics> TGoogleAnalytics::New(const QString& propertyId, const QString& userId,
                                                        const AnalyticsContext& context)
{
    // An existing client keeps the context it was built with; only the property id and user id are
    // replaced.
    std::shared_ptr<TGoogleAnalytics> client = processClient().lock();
    if (!client) {
        client = std::make_shared<TGoogleAnalytics>(propertyId, userId, context);
        processClient() = client;
    } else {
        client->setGooglePropertyID(propertyId).setUserID(userId);
    }
    return client;
}

TGoogleAnalytics::TGoogleAnalytics(const QString& propertyId, const QString& userId,
                                   const AnalyticsContext& context)
    : m_propertyId(propertyId),
      m_userId(userId),
      m_appInfo(TGoogleAppInfo::New()),
      m_workers(context.workers),
      m_reachability(context.reachability)
{
    IniFile ini(context.configFolder + QLatin1String(kConfigFileName));
    // The session id is the same second that ends the client id, so both start together.
    m_clientId = GenerateClientID(&m_sessionId);

    m_platformName = QSysInfo::prettyProductName();
    m_platformVersion = QSysInfo::productVersion();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, the resolution reads '0x0' and the depth '0-bits'.
    m_screenResolution = screen ? QStringLiteral("%1x%2").arg(screen->size().width()).arg(screen->size().height())
                                : QStringLiteral("0x0");
    m_colourDepth = QString::number(screen ? screen->depth() : 0) + QLatin1String("-bits");

    // The place is looked up in the municipality record only for a key the
    // file lacks: a value in the file wins.
    std::optional<MunicipalityPlace> place;
    // Calls context.municipality at most once when it succeeds. A throw leaves place unset,
    // placeValue catches it and returns an empty string, and the 'estado' lookup then tries the
    // record again.
    const auto municipality = [&]() -> const MunicipalityPlace& {
        if (!place)
            place = context.municipality ? context.municipality() : MunicipalityPlace{};
        return *place;
    };
    m_city = placeValue(ini, QStringLiteral("cidade"), [&] { return municipality().city; });
    m_state = placeValue(ini, QStringLiteral("estado"), [&] { return municipality().state; });
    // The country fallback needs no record, so a missing 'pais' is written as 'Brasil'.
    m_country = placeValue(ini, QStringLiteral("pais"), [] { return QStringLiteral("Brasil"); });
    try {
        // IsFirstVisit writes to the file; if that throws, the client still counts as a first
        // visit.
        m_firstVisit = IsFirstVisit(ini);
    } catch (...) {
        m_firstVisit = true;
    }

    QString endpoint = QString::fromLatin1(kDefaultEndpoint);
    try {
        // The endpoint key is only read, never seeded; a read failure keeps the default.
        endpoint = trimmedOfControls(ini.readString(kSection, QLatin1String(kKeyEndpoint), endpoint));
    } catch (...) {
    }
    // Trailing slashes are chopped so kCollectPath joins with exactly one: an endpoint ending in
    // '//' still yields the host followed by '/g/collect'.
    while (endpoint.endsWith('/'))
        endpoint.chop(1);
    m_url = endpoint + QLatin1String(kCollectPath);
}

// Getters and setters copy under m_mutex, the lock PrepareParams holds, so a worker reads whole
// values.
QString TGoogleAnalytics::GooglePropertyID() const { return read(m_propertyId); }
QString TGoogleAnalytics::ClienteID() const { return read(m_clientId); }
QString TGoogleAnalytics::UserID() const { return read(m_userId); }
QString TGoogleAnalytics::SystemPlatform() const { return read(m_platformName); }
QString TGoogleAnalytics::ScreenResolution() const { return read(m_screenResolution); }
QString TGoogleAnalytics::URL() const { return read(m_url); }
qint64 TGoogleAnalytics::sessionId() const { return read(m_sessionId); }
bool TGoogleAnalytics::firstVisit() const { return read(m_firstVisit); }

TGoogleAnalytics& TGoogleAnalytics::setGooglePropertyID(const QString& value) { return write(m_propertyId, value); }
TGoogleAnalytics& TGoogleAnalytics::setClienteID(const QString& value) { return write(m_clientId, value); }
TGoogleAnalytics& TGoogleAnalytics::setUserID(const QString& value) { return write(m_userId, value); }
TGoogleAnalytics& TGoogleAnalytics::setURL(const QString& value) { return write(m_url, value); }

qint64 TGoogleAnalytics::currentSeconds()
{
    const QDateTime local = QDateTime::currentDateTime();
    // Rebuilds the local wall-clock time as UTC: at 10:00 local time the result is the epoch count
    // of 10:00 UTC, with no zone offset applied.
    return QDateTime(local.date(), local.time(), Qt::UTC).toSecsSinceEpoch();
}

QString TGoogleAnalytics::GenerateClientID(qint64* seconds)
{
    QRandomGenerator* random = QRandomGenerator::global();
    QString digits = QString::number(random->bounded(1, 8));
    for (int i = 0; i < 9; ++i)
        digits += QString::number(random->bounded(0, 9));
    const qint64 now = currentSeconds();
    if (seconds)
        *seconds = now;
    return digits + '.' + QString::number(now);
}

void TGoogleAnalytics::CheckPropertyID() const
{
    // A property id made only of blanks or control characters counts as missing.
    if (trimmedOfControls(GooglePropertyID()).isEmpty())
        throw AnalyticsError(QStringLiteral("Google Property ID \"TID\" não informado!").toStdString());
}

TGoogleAnalytics& TGoogleAnalytics::dispatch(const std::shared_ptr<ICommand>& hit)
{
    // The invoker returns without waiting for the hit; the lock is taken only afterwards, so it is
    // not held while the hit is queued.
    TGoogleAnalyticsInvoker(m_workers).Add(hit).Execute();
    QMutexLocker lock(&m_mutex);
    m_lastHitTime = currentSeconds();
    return *this;
}

TGoogleAnalytics& TGoogleAnalytics::Event(const QString& action, const EventParams& params)
{
    CheckPropertyID();
    // The hit holds the client weakly, so a queued hit does not keep the client alive.
    auto hit = std::make_shared<TGoogleAnalyticsEvent>(weak_from_this());
    hit->setAction(action).setEventParams(params);
    return dispatch(hit->Send());
}

TGoogleAnalytics& TGoogleAnalytics::Exception(const QString& description, bool isFatal)
{
    CheckPropertyID();
    auto hit = std::make_shared<TGoogleAnalyticsException>(weak_from_this());
    // The description is reduced here, on the calling thread, before the text enters the hit.
    hit->setDescription(safeExceptionDescription(description)).setIsFatal(isFatal);
    return dispatch(hit->Send());
}

TGoogleAnalytics& TGoogleAnalytics::ScreenView(const QString& screenName)
{
    CheckPropertyID();
    auto hit = std::make_shared<TGoogleAnalyticsScreenView>(weak_from_this());
    hit->setScreenName(screenName);
    return dispatch(hit->Send());
}

TGoogleAnalytics& TGoogleAnalytics::PageView(const QString& page, const QString& title)
{
    CheckPropertyID();
    auto hit = std::make_shared<TGoogleAnalyticsPageView>(weak_from_this());
    hit->setPage(page).setTitle(title);
    return dispatch(hit->Send());
}

TGoogleAnalytics& TGoogleAnalytics::FirstVisit(const QString& page, const QString& title)
{
    CheckPropertyID();
    auto hit = std::make_shared<TGoogleAnalyticsFirstVisit>(weak_from_this());
    hit->setPage(page).setTitle(title);
    return dispatch(hit->Send());
}

TGoogleAnalytics& TGoogleAnalytics::FormOpen(const QString& formName)
{
    CheckPropertyID();
    auto hit = std::make_shared<TGoogleAnalyticsPageView>(weak_from_this());
    // The host name is only stored on the hit; addOwnParams sends page and title, so a form open
    // goes out as a page_view with an empty 'dt'.
    hit->setDocumentHostName(AppInfo().AppName()).setPage(formName).setTitle(QString());
    return dispatch(hit->Send());
}

TGoogleAnalytics& TGoogleAnalytics::StartSession(const QString& page, const QString& title)
{
    EventParams params;
    bool firstVisit = false;
    {
        QMutexLocker lock(&m_mutex);
        params = {{QStringLiteral("user_city"), m_city},
                  {QStringLiteral("user_region"), m_state},
                  {QStringLiteral("user_country"), m_country},
                  {QStringLiteral("app_version"), m_appInfo->AppVersion()},
                  {QStringLiteral("user_login"), m_userId}};
        firstVisit = m_firstVisit;
    }
    Event(QStringLiteral("session_start"), params);
    if (firstVisit) {
        FirstVisit(page, title);
        QMutexLocker lock(&m_mutex);
        // Cleared after sending, so a later StartSession in this run sends no second first_visit;
        // the 'first_open' key in the file is not touched here.
        m_firstVisit = false;
    }
    return *this;
}

TGoogleAnalytics& TGoogleAnalytics::EndSession()
{
    Event(QStringLiteral("session_end"));
    QMutexLocker lock(&m_mutex);
    // With 0, the next hit's '_ss' is '1', since any current time exceeds it.
    m_lastHitTime = 0;
    return *this;
}

void TGoogleAnalytics::PrepareParams(ParameterList& params)
{
    QMutexLocker lock(&m_mutex);
    // The pre-increment under the lock gives each hit its own 'seg': the first hit of a client
    // sends 1, the next 2.
    const qint64 hit = ++m_hitCounter;
    const auto set = [&](const char* name, const QString& value) { params.set(QLatin1String(name), value); };
    set("v", QLatin1String(kProtocolVersion));
    set("tid", m_propertyId);
    set("cid", m_clientId);
    if (!m_userId.isEmpty())
        set("uid", m_userId);
    set("ul", QLatin1String(kUserLanguage));
    set("sr", m_screenResolution);
    set("uap", m_platformName);
    set("uapv", m_platformVersion);
    // Takes the app info's own lock while m_mutex is held; the app info code takes no client lock,
    // so the locks always nest in this order.
    m_appInfo->PrepareParams(params);
    set("ds", QStringLiteral("app"));
    set("geoid", m_city + ',' + m_state + ',' + m_country);
    set("de", QStringLiteral("UTF-8"));
    set("sd", m_colourDepth);
    set("gtm", QStringLiteral("2oeb90"));
    set("uaw", QStringLiteral("0"));
    set("_s", QStringLiteral("1"));
    set("sid", QString::number(m_sessionId));
    set("sct", QStringLiteral("1"));
    set("seg", QString::number(hit));
    set("_ee", QStringLiteral("1"));
    set("_ss", currentSeconds() > m_lastHitTime ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TGoogleAnalytics::IsConnected() const
{
    // With no reachability object, the workstation counts as online.
    return !m_reachability || m_reachability->isOnline();
}

void TGoogleAnalytics::SendRequest(ParameterList& params, const EventParams& body)
{
    if (!IsConnected())
        return;
    // The comparison is made after trimming and is case-sensitive: ' MASTER ' is skipped, 'master'
    // is sent.
    if (trimmedOfControls(UserID()) == QLatin1String("MASTER"))
        return;
    if (!m_workers)
        return;

    const QString url = URL();
    const QString appName = AppInfo().AppName();
    const QString appVersion = AppInfo().AppVersion();
    // Header values are raw bytes. 'authority' is the host parsed from the client's URL, and
    // 'sec-ch-ua' quotes the app name and version.
    const RawHeaders headers{
        {"authority", QUrl(url).host().toUtf8()},
        {"accept", "*/*"},
        {"accept-language", "pt-BR,pt;q=0.9,en-US;q=0.8,en;q=0.7"},
        {"content-length", "0"},
        {"sec-ch-ua", ('"' + appName + QLatin1String("\";v=\"") + appVersion + '"').toUtf8()},
        {"sec-ch-ua-mobile", "?0"},
        {"sec-ch-ua-platform", "\"Windows\""},
        {"sec-fetch-mode", "no-cors"},
        {"sec-fetch-site", "cross-site"},
    };
    // Body parameters are added after the common ones, each name prefixed with 'ep.'.
    for (const auto& [name, value] : body)
        params.set(QLatin1String("ep.") + name, value);
    // BuildURL has already percent-encoded the address, so StrictMode parsing rejects only what
    // stays malformed, and such a hit is dropped without a request.
    const QUrl address = QUrl::fromEncoded(BuildURL(url, params).toUtf8(), QUrl::StrictMode);
    if (!address.isValid())
        return;
    // The request is issued from this worker with no client lock held.
    m_workers->get(address, headers);
}

} // namespace qolt::analytics
