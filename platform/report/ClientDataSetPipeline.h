#pragma once
#include "platform/report/ReportPipeline.h"

namespace qolt {
class ClientDataSet;
}

namespace qolt::report {

// A client dataset as a report pipeline. The report walks the dataset itself;
// the row that was current before the print is current again afterwards. The
// dataset must be open while the report is laid out and outlive the pipeline.
class ClientDataSetPipeline : public ReportPipeline {
public:
    ClientDataSetPipeline(ClientDataSet& dataSet, QString name = {});

    ClientDataSet& dataSet() const { return m_ds; }

    QStringList fieldNames() const override;
    void first() override;
    void next() override;
    bool eof() const override;
    // NULL as an invalid QVariant; an unknown field raises the dataset's error.
    QVariant value(const QString& fieldName) const override;
    void beginRead() override;
    void endRead() override;

private:
    ClientDataSet& m_ds;
    int m_savedRecNo = 0;
};

} // namespace qolt::report
