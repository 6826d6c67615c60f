#pragma once
// Internal: the rows a report has read from its pipelines, kept as a tree
// (a row holds the rows its detail sub-reports read while it was current).
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

namespace qolt::report {
class SubReport;
}

namespace qolt::report::detail {

struct DataNode;

struct DataRow {
    QHash<QString, QVariant> values; // keys in upper case
    QHash<const SubReport*, std::shared_ptr<DataNode>> children;

    QVariant value(const QString& field) const { return values.value(field.toUpper()); }
};

struct DataNode {
    bool hasPipeline = false;
    QList<DataRow> rows;
    // Sub-reports outside the detail band: read once per run of the section.
    QHash<const SubReport*, std::shared_ptr<DataNode>> sectionChildren;
};

} // namespace qolt::report::detail
