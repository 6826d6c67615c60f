#include "demonstratives/DemonstrativeServices.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/files/LocalPath.h"

#include <QFile>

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

void DemonstrativeServices::save(ClientDataSet& cds, const QString& arquivo, bool vazio) const
{
    const auto& store = vazio ? SAVE_XML_DB_VAZIO : SAVE_XML_DB;
    if (store) {
        store(cds, arquivo);
    } else if (vazio || !cds.isEmpty()) {
        cds.checkBrowseMode();
        cds.mergeChangeLog();
        cds.saveToFile(LocalPath::resolve(arquivo));
    }
}

bool DemonstrativeServices::remove(const QString& arquivo) const
{
    if (XML_DB_DELETE)
        return XML_DB_DELETE(arquivo);
    return !LocalPath::fileExists(arquivo) || QFile::remove(LocalPath::resolve(arquivo));
}

void DemonstrativeServices::inOneTransaction(const std::function<void()>& work) const
{
    if (emUmaTransacao)
        emUmaTransacao(work);
    else
        work();
}

} // namespace qolt::demonstratives
