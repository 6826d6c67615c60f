/*
 * Hit kinds as commands for a worker pool: each kind supplies its event name, page fields and
 * event parameters. GoogleHit::Execute merges them with the client's common parameters and lets
 * the client send the GET.
 */
#include "analytics/GoogleAnalyticsHits.h"

#include "analytics/GoogleAnalytics.h"
#include "analytics/HitWorkerPool.h"

namespace qolt::analytics {

void GoogleHit::Execute()
{
    // 'parent' keeps the client alive for the whole call, so it cannot go away while its request
    // is built.
    const std::shared_ptr<TGoogleAnalytics> parent = FParent.lock();
    if (!parent)
        return;
    ParameterList params;
    parent->PrepareParams(params);
    params.set(QStringLiteral("en"), eventName());
    addOwnParams(params);
    parent->SendRequest(params, eventParams(*parent));
}

EventParams TGoogleAnalyticsException::eventParams(TGoogleAnalytics&) const
{
    return {{QStringLiteral("description"), FDescription},
            {QStringLiteral("fatal"), FisFatal ? QStringLiteral("-1") : QStringLiteral("0")}};
}

void TGoogleAnalyticsPageView::addOwnParams(ParameterList& params) const
{
    params.set(QStringLiteral("dl"), FPage);
    params.set(QStringLiteral("dt"), FTitle);
}

EventParams TGoogleAnalyticsScreenView::eventParams(TGoogleAnalytics& parent) const
{
    return {{QStringLiteral("app_name"), parent.AppInfo().AppName()}, {QStringLiteral("screen_name"), FScreenName}};
}

TGoogleAnalyticsInvoker& TGoogleAnalyticsInvoker::Add(std::shared_ptr<ICommand> command)
{
    FList.append(std::move(command));
    return *this;
}

TGoogleAnalyticsInvoker& TGoogleAnalyticsInvoker::Execute()
{
    if (!m_workers)
        return *this;
    for (const std::shared_ptr<ICommand>& command : std::as_const(FList))
        m_workers->start([command] { command->Execute(); });
    return *this;
}

} // namespace qolt::analytics
