/*
 * Reads and writes the court database path in "QOLT.ini" of the given configuration folder, under
 * a section built from the exercise and CNPJ. Each call opens the file anew, so a path just
 * written is what the next read returns.
 */
#include "court_db_export/KaruPath.h"

#include "platform/ini/IniFile.h"

namespace qolt::courtdb {

namespace {
const QString kIniName = QStringLiteral("QOLT.ini");
const QString kKey = QStringLiteral("Caminho");
} // namespace

QString karuSection(const QString& exercise, const QString& cnpj)
{
    return QStringLiteral("KARU") + exercise + QLatin1Char(' ') + cnpj;
}

QString lerCaminhoKaru(const QString& configFolder, const QString& exercise, const QString& cnpj)
{
    const IniFile ini(configFolder + kIniName);
    return ini.readString(karuSection(exercise, cnpj), kKey);
}

void gravarCaminhoKaru(const QString& configFolder, const QString& exercise, const QString& cnpj,
                       const QString& path)
{
    IniFile ini(configFolder + kIniName);
    ini.writeString(karuSection(exercise, cnpj), kKey, path);
}

} // namespace qolt::courtdb
