#pragma once
// Shared pieces of the XML export tests: an embedded Firebird database with the
// plan's tables and rows, the generator window's view recorded, file helpers and
// the schema check of a written document.
#include "fixtures/PpaSchema.h"
#include "platform/firebird/FbBackend.h"
#include "platform/firebird/FbConnection.h"
#include "platform/firebird/FbStatement.h"
#include "xml_export/XmlSubmission.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace xmltest {

// A fresh database with the PPA tables; `demo` adds the entities, the budget lines
// naming the programmes and the plan's demo rows.
class PpaDatabase {
public:
    explicit PpaDatabase(bool demo = true)
    {
        params.database = dir.filePath(QStringLiteral("QOLT2016.FDB"));
        params.user = QStringLiteral("SYSDBA");
        qolt::fb::Connection::createDatabase(params);
        conn.open(params);
        qolt::fixtures::PpaSchema::create(conn);
        if (demo) {
            insertBaseRows();
            qolt::fixtures::PpaDemoData::insert(conn);
        }
    }

    void run(const QString& sql, const QVariantList& values = {})
    {
        qolt::fb::Transaction tr(conn);
        qolt::fb::Statement st(conn, sql);
        st.execute(values);
        tr.commit();
    }

    void insertBaseRows()
    {
        using qolt::fixtures::PpaDemoData;
        PpaDemoData::insertRows(conn, QStringLiteral("CADCLI"), {"EMPRESA", "MEXER", "CLNT1"},
                                {{1, "2016", QStringLiteral("MUNICÍPIO DE SÃO TOMÉ DAS ÁGUAS")}});
        PpaDemoData::insertRows(conn, QStringLiteral("TABEMPRESA"), {"EMPRESA", "NOME", "CODAUDESP"},
                                {{1, QStringLiteral("PREFEITURA MUNICIPAL DE SÃO TOMÉ DAS ÁGUAS"), "0123"},
                                 {2, QStringLiteral("CÂMARA MUNICIPAL DE SÃO TOMÉ DAS ÁGUAS"), "0456"},
                                 {3, QStringLiteral("INSTITUTO DE PREVIDÊNCIA DE SÃO TOMÉ"), "0789"}});
        PpaDemoData::insertRows(conn, QStringLiteral("DESDIS"), {"FICHA", "EMPRESA", "PROGRAMA"},
                                {{1, 1, "0001"}, {2, 1, "0002"}, {3, 1, "0003"}, {4, 1, "0004"}, {5, 2, "0001"},
                                 {90, 1, "0001"}});
    }

    QTemporaryDir dir;
    qolt::fb::ConnectionParams params;
    qolt::fb::Connection conn;
    qolt::fb::FbBackend backend{conn};
};

// What the run and the generators showed on the window.
class RecordingView : public qolt::xmlexport::XmlRunView {
public:
    void setCurrentFile(const QString& caption) override { label = caption; }
    void setFileMaximum(int maximum) override { fileMax = maximum; }
    void setFilePosition(int position) override { filePos = position; }
    void stepFile() override { ++filePos; }
    void setOverallMaximum(int maximum) override { overallMax = maximum; }
    void setOverallPosition(int position) override { overallPos = position; }
    void stepOverall() override { ++overallPos; }
    void focusFolder() override { ++folderFocused; }

    QString label;
    int fileMax = -1, filePos = -1, overallMax = -1, overallPos = -1, folderFocused = 0;
};

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Lines of a CP1252 / ISO-8859-1 file split at CR LF (the last empty piece dropped).
inline QStringList latin1Lines(const QString& path)
{
    QStringList lines = QString::fromLatin1(readBytes(path)).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Validates `path` against the hand-written schema of the PPA document; returns
// xmllint's complaints, or an empty text when the document is valid.
inline QString validatePpa(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"),
            {QStringLiteral("--noout"), QStringLiteral("--schema"),
             QStringLiteral(QOLT_TEST_DATA_DIR "/xml_export/ppa.xsd"), path});
    if (!p.waitForFinished(30000))
        return QStringLiteral("xmllint did not finish");
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString::fromLocal8Bit(p.readAllStandardError()) + QString::fromLocal8Bit(p.readAllStandardOutput());
    return QString();
}

} // namespace xmltest
