#include "app/ExerciseSettings.h"

#include "platform/dataset/DataErrors.h"
#include "platform/ini/IniFile.h"

namespace qolt::app {

namespace {
QString databaseFile(const QString& folderCode, const QString& year)
{
    return RetornaCaminho(folderCode) + QStringLiteral("QOLT") + year + QStringLiteral(".FDB");
}
} // namespace

QString ExerciseSettings::databasePath() const
{
    return databaseFile(QStringLiteral("B"), ano);
}

QString ExerciseSettings::previousDatabasePath() const
{
    return databaseFile(QStringLiteral("BA"), QString::number(strToInt(ano) - 1));
}

ExerciseSettings readExerciseSettings(const QString& iniPath)
{
    ExerciseSettings s;
    s.ano = IniFile(iniPath).readString(QStringLiteral("QOLT"), QStringLiteral("Ano"));
    s.login = databaseLogin(iniPath);
    return s;
}

} // namespace qolt::app
