#pragma once
// What the demonstratives need of the program besides the database: the
// folders (RetornaCaminho) and the datapacket store. The program wires the
// main window's store; without a store the datapackets are plain files in
// the data folder. The program also gives the wait window a print shows.
#include "platform/system/WaitWindow.h"

#include <QString>
#include <functional>
#include <memory>

namespace qolt {
class ClientDataSet;
}

namespace qolt::demonstratives {

struct DemonstrativeServices {
    std::function<QString(const QString& code)> RetornaCaminho;
    std::function<bool(const QString& arquivo)> XML_DB_EXISTE;
    std::function<void(ClientDataSet& cds, const QString& arquivo)> LOAD_XML_DB;
    std::function<void(ClientDataSet& cds, const QString& arquivo)> SAVE_XML_DB;
    std::function<void(ClientDataSet& cds, const QString& arquivo)> SAVE_XML_DB_VAZIO;
    std::function<bool(const QString& arquivo)> XML_DB_DELETE;
    // Runs `work` in one transaction of the exercise's database: all of it is
    // stored, or (it raises) nothing.
    std::function<void(const std::function<void()>& work)> emUmaTransacao;
    // A new wait window for a long print; none shown without it.
    std::function<std::unique_ptr<WaitWindow>()> janelaDeEspera;

    // The folder of `code` ("D": the data folder), with its trailing separator.
    QString folder(const QString& code) const;
    bool exists(const QString& arquivo) const;
    void load(ClientDataSet& cds, const QString& arquivo) const;
    // Stores `cds` (also when empty when `vazio`); a plain file without a store.
    void save(ClientDataSet& cds, const QString& arquivo, bool vazio) const;
    bool remove(const QString& arquivo) const;
    void inOneTransaction(const std::function<void()>& work) const;
};

} // namespace qolt::demonstratives
