#pragma once
// What the demonstratives need of the program besides the database: the
// folders (RetornaCaminho) and the datapacket store. The program wires the
// main window's store; without a store the datapackets are plain files in
// the data folder.
#include <QString>
#include <functional>

namespace qolt {
class ClientDataSet;
}

namespace qolt::demonstratives {

struct DemonstrativeServices {
    std::function<QString(const QString& code)> RetornaCaminho;
    std::function<bool(const QString& arquivo)> XML_DB_EXISTE;
    std::function<void(ClientDataSet& cds, const QString& arquivo)> LOAD_XML_DB;

    // The folder of `code` ("D": the data folder), with its trailing separator.
    QString folder(const QString& code) const;
    bool exists(const QString& arquivo) const;
    void load(ClientDataSet& cds, const QString& arquivo) const;
};

} // namespace qolt::demonstratives
