#pragma once
// Where the configuration file keeps the path of the court system's database:
// file "QOLT.ini" of the configuration folder, section "KARU<exercise> <CNPJ>"
// (the CNPJ as CADCLI stores it), key "Caminho". The register that records the
// path and the "Gerar Arquivos" run that reads it both go through here, with
// the same configuration folder, so they always see one value.
#include <QString>

namespace qolt::courtdb {

// "KARU" + exercise + " " + CNPJ.
QString karuSection(const QString& exercise, const QString& cnpj);

// The path recorded for the exercise and CNPJ in `configFolder` (a folder with
// its trailing separator); empty when there is none.
QString lerCaminhoKaru(const QString& configFolder, const QString& exercise, const QString& cnpj);

// Records `path` unchanged (an empty text included). Throws std::runtime_error
// when the file cannot be written.
void gravarCaminhoKaru(const QString& configFolder, const QString& exercise, const QString& cnpj,
                       const QString& path);

} // namespace qolt::courtdb
