#pragma once
#include "analytics/ParameterList.h"

#include <QList>
#include <QString>
#include <memory>

namespace qolt::analytics {

class HitWorkerPool;
class TGoogleAnalytics;

// A hit as a command: Execute, on a worker, has the client prepare the common
// parameters, adds the hit's own and has the client send the request.
class ICommand {
public:
    virtual ~ICommand() = default;
    virtual void Execute() = 0;
};

// What every hit does; a kind says its event name, its page fields and its
// event parameters. The client is held weakly: a hit whose client is gone when
// its worker runs does nothing.
class GoogleHit : public ICommand, public std::enable_shared_from_this<GoogleHit> {
public:
    explicit GoogleHit(std::weak_ptr<TGoogleAnalytics> parent) : FParent(std::move(parent)) {}
    void Execute() override;
    std::shared_ptr<ICommand> Send() { return shared_from_this(); }

protected:
    virtual QString eventName() const = 0;
    // "dl" and "dt" of page views and first visits.
    virtual void addOwnParams(ParameterList&) const {}
    virtual EventParams eventParams(TGoogleAnalytics&) const { return {}; }

private:
    std::weak_ptr<TGoogleAnalytics> FParent;
};

class TGoogleAnalyticsEvent : public GoogleHit {
public:
    using GoogleHit::GoogleHit;
    TGoogleAnalyticsEvent& setAction(const QString& value) { FAction = value; return *this; }
    TGoogleAnalyticsEvent& setEventParams(const EventParams& value) { FParams = value; return *this; }
    TGoogleAnalyticsEvent& EventParam(const QString& name, const QString& value) { FParams.append({name, value}); return *this; }
    QString Action() const { return FAction; }
    const EventParams& eventParamList() const { return FParams; }

protected:
    QString eventName() const override { return FAction; }
    EventParams eventParams(TGoogleAnalytics&) const override { return FParams; }

private:
    QString FAction;
    EventParams FParams;
};

class TGoogleAnalyticsException : public GoogleHit {
public:
    using GoogleHit::GoogleHit;
    TGoogleAnalyticsException& setDescription(const QString& value) { FDescription = value; return *this; }
    TGoogleAnalyticsException& setIsFatal(bool value) { FisFatal = value; return *this; }

protected:
    QString eventName() const override { return QStringLiteral("error"); }
    EventParams eventParams(TGoogleAnalytics&) const override;

private:
    QString FDescription;
    bool FisFatal = false;
};

// Page view and first visit: the page and its title go out as "dl" and "dt";
// the document host name is only kept.
class TGoogleAnalyticsPageView : public GoogleHit {
public:
    using GoogleHit::GoogleHit;
    TGoogleAnalyticsPageView& setDocumentHostName(const QString& value) { FHostName = value; return *this; }
    TGoogleAnalyticsPageView& setPage(const QString& value) { FPage = value; return *this; }
    TGoogleAnalyticsPageView& setTitle(const QString& value) { FTitle = value; return *this; }
    QString DocumentHostName() const { return FHostName; }

protected:
    QString eventName() const override { return QStringLiteral("page_view"); }
    void addOwnParams(ParameterList& params) const override;

private:
    QString FHostName, FPage, FTitle;
};

class TGoogleAnalyticsFirstVisit : public TGoogleAnalyticsPageView {
public:
    using TGoogleAnalyticsPageView::TGoogleAnalyticsPageView;

protected:
    QString eventName() const override { return QStringLiteral("first_visit"); }
};

class TGoogleAnalyticsScreenView : public GoogleHit {
public:
    using GoogleHit::GoogleHit;
    TGoogleAnalyticsScreenView& setScreenName(const QString& value) { FScreenName = value; return *this; }

protected:
    QString eventName() const override { return QStringLiteral("screen_view"); }
    EventParams eventParams(TGoogleAnalytics& parent) const override;

private:
    QString FScreenName;
};

// Runs its commands on the workers, each once per Execute, without waiting.
class TGoogleAnalyticsInvoker {
public:
    explicit TGoogleAnalyticsInvoker(HitWorkerPool* workers) : m_workers(workers) {}
    TGoogleAnalyticsInvoker& Add(std::shared_ptr<ICommand> command);
    TGoogleAnalyticsInvoker& Execute();

private:
    HitWorkerPool* m_workers;
    QList<std::shared_ptr<ICommand>> FList;
};

} // namespace qolt::analytics
