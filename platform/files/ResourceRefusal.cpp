#include "platform/files/ResourceRefusal.h"

#include <QFileDevice>
#include <QtGlobal>

#include <cerrno>

namespace qolt {

namespace {

struct RefusalRow {
    int errorNumber;
    const char* reason;
};

const RefusalRow kRefusals[] = {
    {ENOSPC, "disco cheio"},
    {EDQUOT, "disco cheio"},
    {EMFILE, "arquivos abertos demais neste programa"},
    {ENFILE, "arquivos abertos demais no sistema"},
};

} // namespace

QString resourceRefusalReason(int errorNumber)
{
    for (const RefusalRow& r : kRefusals)
        if (r.errorNumber == errorNumber)
            return QString::fromUtf8(r.reason);
    return {};
}

QString resourceRefusalReason(const QFileDevice& device)
{
    return resourceRefusalReason(resourceRefusal(device));
}

int resourceRefusal(const QFileDevice& device)
{
    // Qt keeps no errno, only its text of it (and marks some of these causes,
    // not all, as a resource error, an open refused for too many open files
    // among them): the text tells which one it was.
    if (device.error() == QFileDevice::NoError)
        return 0;
    const QString text = device.errorString();
    for (const RefusalRow& r : kRefusals)
        if (text == qt_error_string(r.errorNumber))
            return r.errorNumber;
    return 0;
}

} // namespace qolt
