#include "demonstratives/DemonstrativeServices.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/files/LocalPath.h"

namespace qolt::demonstratives {

QString DemonstrativeServices::folder(const QString& code) const
{
    return RetornaCaminho ? RetornaCaminho(code) : QString();
}

bool DemonstrativeServices::exists(const QString& arquivo) const
{
    return XML_DB_EXISTE ? XML_DB_EXISTE(arquivo) : LocalPath::fileExists(arquivo);
}

void DemonstrativeServices::load(ClientDataSet& cds, const QString& arquivo) const
{
    if (LOAD_XML_DB)
        LOAD_XML_DB(cds, arquivo);
    else
        cds.loadFromFile(LocalPath::resolve(arquivo));
}

} // namespace qolt::demonstratives
