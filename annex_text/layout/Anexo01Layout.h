#pragma once
#include "annex_text/layout/RecordLayout.h"

namespace qolt::layout::anexo01 {

// The header of both files, "0": 419 characters with a four-character organ code.
const RecordLayout& header();

// Records of the revenue execution file "A1R_<ANO><bim>.TXT".
const RecordLayout& receitaFonte();   // "11", 419
const RecordLayout& receita();        // "2 ", 418 (a longer court code makes it longer)
const RecordLayout& trailer();        // "9", 419 (both files)

// Records of the expenditure execution file "A1D_<ANO><bim>.TXT".
const RecordLayout& programa();       // "10", 419 with a four-character programme code
const RecordLayout& projetoAtividade(); // "20", 419 with four-character codes
const RecordLayout& unidade();        // "3", 419
const RecordLayout& despesa();        // "4 ", 419

} // namespace qolt::layout::anexo01
