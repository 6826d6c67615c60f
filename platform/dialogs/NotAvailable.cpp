#include "platform/dialogs/NotAvailable.h"

namespace qolt {

QString notAvailableMessage(const QStringList& names)
{
    if (names.size() == 1)
        return QStringLiteral("%1 não está disponível nesta versão e não foi gerado.").arg(names.first());
    QStringList head = names;
    const QString last = head.takeLast();
    return QStringLiteral("%1 e %2 não estão disponíveis nesta versão e não foram gerados.")
        .arg(head.join(QStringLiteral(", ")), last);
}

} // namespace qolt
