#pragma once
// What the tests of the annex text files share: builders of the expected
// fields and one run of a generator with the fields of the test exercise.
#include "annex_text/RunContext.h"

#include <QString>

namespace annex_test {

// Field builders of the expected lines: a text left-aligned and filled with
// blanks, a text right-aligned, and a run of blanks. L and R check that the
// value fits, so a slip in the expected layout shows at once.
QString L(const QString& s, int n);
QString R(const QString& s, int n);
QString B(int n);

// The run's fields of the tests: exercise 2016, bimester `bim`, first delivery
// ("O"), the entity of `filter`, organ "0101" "PREFEITURA MUNICIPAL DE VILA
// DEMO" and the program's maker.
qolt::RunFields runFields(const QString& bim, const qolt::RunFilter& filter);

// Runs `generator` with those fields on `db` into `folder`, as a new run of a
// writer of its own; returns the writer's error2().
int runGenerator(const qolt::RunStepFn& generator, qolt::sql::Backend& db, qolt::RunProgress& progress,
                 const QString& folder, const QString& bim, const qolt::RunFilter& filter,
                 const qolt::RunServices& services = {});

} // namespace annex_test
