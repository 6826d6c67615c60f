#pragma once
// Reading back PDFs in tests through poppler-utils.
#include "platform/system/ChildProcess.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace test_support {

inline bool havePopplerTool(const char* tool)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty();
}

// The text of `pdf` as pdftotext lays it out (pages split by form feeds); empty on failure.
inline QString pdfText(const QString& pdf)
{
    QProcess p;
    qolt::handOnlyStandardFiles(p);
    p.start(QStringLiteral("pdftotext"), {"-layout", "-enc", "UTF-8", pdf, "-"});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace test_support
