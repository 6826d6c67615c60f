#pragma once
#include <QString>
#include <QStringList>

namespace qolt {

// The one message for the chosen items (annexes, documents) this version does
// not generate yet: "X não está disponível nesta versão e não foi gerado." or
// "X, Y e Z não estão disponíveis nesta versão e não foram gerados.".
QString notAvailableMessage(const QStringList& names);

} // namespace qolt
