#include "platform/system/Clock.h"

namespace qolt {

namespace {
const Clock* g_installed = nullptr;
} // namespace

QDateTime Clock::now() const
{
    return QDateTime::currentDateTime();
}

QString Clock::dateText() const
{
    return now().date().toString(QStringLiteral("dd/MM/yyyy"));
}

QString Clock::timeText() const
{
    return now().time().toString(QStringLiteral("hh:mm:ss"));
}

const Clock& Clock::instance()
{
    static const Clock system;
    return g_installed ? *g_installed : system;
}

void Clock::setInstance(const Clock* clock)
{
    g_installed = clock;
}

FixedClock::FixedClock(const QDateTime& at) : m_at(at)
{
    setInstance(this);
}

FixedClock::~FixedClock()
{
    if (&instance() == this)
        setInstance(nullptr);
}

} // namespace qolt
