#pragma once
// The entity list of the generator panel: "0000 - CONSOLIDADO" and one item per
// entity, in the order the database gives them.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qolt::app {

struct EntityRow {
    QVariant empresa;  // entity number
    QString nome;
};

struct EntityList {
    QStringList items;
    int selected = 0;  // index into items
};

inline const char* kConsolidado = "0000 - CONSOLIDADO";

// Items "#0000 - nome"; the item of the row whose number, as text, equals
// `cadcliEmpresa` as text is selected (the last such row), else item 0.
EntityList buildEntityList(const QList<EntityRow>& rows, const QVariant& cadcliEmpresa);

// An entity number written with at least four digits, zero-filled ("#0000").
QString formatEntityNumber(const QVariant& value);

// A database value as text (exact decimals included); empty for NULL.
QString variantText(const QVariant& value);

} // namespace qolt::app
