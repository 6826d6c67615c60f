#pragma once
// A run of the usage analytics against a loopback collection endpoint, with a
// configuration file of its own in a temporary folder.
#include "LoopbackCollector.h"
#include "analytics/UsageAnalytics.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace qolt::analytics::test {

inline constexpr const char* kTestMeasurementId = "G-TESTE00001";
inline const QString kCity = QStringLiteral("SÃO TOMÉ DAS ÁGUAS");

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the test file");
}

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct AnalyticsRun {
    explicit AnalyticsRun(bool serverAnswers = true) : collector(serverAnswers)
    {
        writeBytes(folder() + QStringLiteral("QOLT.INI"),
                   "[QOLT]\r\nAno=2016\r\n\r\n[analytics]\r\nmeasurement_id=" + QByteArray(kTestMeasurementId)
                       + "\r\nendpoint=" + collector.endpoint().toLatin1() + "\r\n");
        AnalyticsEnvironment env;
        env.configFolder = [this] { return folder(); };
        env.programVersion = [] { return QStringLiteral("8.0.2016.1"); };
        env.municipality = [] { return MunicipalityPlace{kCity, QStringLiteral("QX")}; };
        env.userId = [this] { return userId; };
        analytics = std::make_unique<UsageAnalytics>(std::move(env));
    }

    QString folder() const { return dir.path() + '/'; }
    // Waits until no hit runs any more; the server reads what arrives meanwhile.
    bool settle() { return QTest::qWaitFor([&] { return analytics->workers().idle(); }, 10000); }

    QTemporaryDir dir;
    LoopbackCollector collector;
    QString userId;
    std::unique_ptr<UsageAnalytics> analytics;
};

} // namespace qolt::analytics::test
