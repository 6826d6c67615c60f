#pragma once
// What the main window reads from the database at start-up and in its panel.
#include "app/EntityList.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

namespace qolt::fb {
class Connection;
}

namespace qolt::app {

// The row of CADCLI that start-up reads (exercise, state, entity, CNPJ).
struct CadCliStartupRow {
    bool found = false;
    QVariant mexer;
    QVariant est;
    QVariant empresa;
    QVariant cgc;
};

// True when the database client library can be loaded.
bool clientLibraryAvailable();
// For tests: replaces the check (null restores it).
void setClientLibraryProbe(std::function<bool()> probe);

// MEXER, EST, EMPRESA and CGC of the CADCLI row (found = false when the table is empty).
CadCliStartupRow readCadCliStartupRow(fb::Connection& connection);
// Every row of TABEMPRESA in the database's order.
QList<EntityRow> readEntities(fb::Connection& connection);
// NOMEABREVIADO of the fund `code` of CADFUNDO; empty when there is none.
QString readFundShortName(fb::Connection& connection, const QString& code);

} // namespace qolt::app
