#pragma once
// What the net current revenue tests share: a datapacket store kept in a folder.
#include "court_db_export/CourtExportFrame.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/money/Decimal.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>

namespace rcl_test {

using qolt::ClientDataSet;

// An exact amount from its text ("1234.56").
inline qolt::Decimal D(const char* text)
{
    return qolt::Decimal::parse(QString::fromLatin1(text));
}

// A store whose datapackets are files of a folder, named as the full name's last part.
class FolderStore : public qolt::courtdb::DatapacketSource {
public:
    explicit FolderStore(const QString& folder) : m_folder(folder) {}
    QString fileOf(const QString& fullName) const
    {
        return QDir(m_folder).filePath(fullName.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1));
    }
    bool load(ClientDataSet& cds, const QString& fullName) override
    {
        if (!QFile::exists(fileOf(fullName)))
            return false;
        cds.close();
        cds.loadFromFile(fileOf(fullName));
        return true;
    }
    void save(ClientDataSet& cds, const QString& fullName) override
    {
        cds.checkBrowseMode();
        cds.saveToFile(fileOf(fullName));
        ++saves;
    }
    bool remove(const QString& fullName) override { return QFile::remove(fileOf(fullName)); }
    int saves = 0;

private:
    QString m_folder;
};

} // namespace rcl_test
