#pragma once
// The exercise as a configuration file states it: the year of section QOLT, the
// database login, and the paths of the exercise's and the previous exercise's
// databases derived from them. Read once per connection set-up, so every reader
// of the year and the paths sees the same values.
#include "app/AppConfig.h"

#include <QString>

namespace qolt::app {

struct ExerciseSettings {
    QString ano;          // key Ano of section QOLT, as written
    DatabaseLogin login;  // Usuario_Banco / Senha_Banco

    // Folder "B" + "QOLT" + ano + ".FDB".
    QString databasePath() const;
    // Folder "BA" + "QOLT" + (ano - 1) + ".FDB"; a year that is not a number
    // raises the conversion error.
    QString previousDatabasePath() const;
};

// Reads the exercise of the configuration file `iniPath`.
ExerciseSettings readExerciseSettings(const QString& iniPath);

} // namespace qolt::app
