#pragma once
// The one table of the annexes the "Gerar Arquivos" run knows: each box of the
// generator panel, where the window shows it, how the run counts, locks and
// prepares it, and the step that writes it. The window's boxes, the progress
// count, the lock list and the run's steps all come from here: adding an annex
// is its generator's file plus one row.
#include "annex_text/RunContext.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qolt {

enum class AnnexTab {
    Bimonthly, // "Bimestral": annex text files of every bimester
    Annual,    // "Anual": the LDO annexes, shown for the sixth bimester
    Export     // exports into the court system's database
};

// How an annex uses the court system's database.
enum class CourtUse {
    None,
    Plain,            // its path is checked before the run writes anything
    AfterRreoQuestion // likewise, after the question whether the RGF and RREO annexes were generated
};

struct AnnexEntry {
    QString box;       // the check box's name ("rblicbbaa", "Imp5")
    QString caption;   // its text on the panel
    QString hint;      // its tool tip (may be empty)
    AnnexTab tab;
    int place;         // position on its tab, filled column by column
    bool counted;      // counts in the files progress bar (p2)
    bool locked;       // disabled while the run writes
    CourtUse court;
    bool semesterOnly; // runs (and counts) only in the third and sixth bimesters
    bool hidden;       // on the panel but not shown
    RunStepFn step;    // null while the annex is not part of the program yet
};

// Every annex in the order the run performs them: the text files first, then
// the exports.
const QList<AnnexEntry>& annexCatalogue();
// The entry of `box` (compared without regard to case); nullptr when none.
const AnnexEntry* annexEntry(const QString& box);
// The entries of one tab in the order of their places on it.
QList<AnnexEntry> annexesOnTab(AnnexTab tab);

} // namespace qolt
