#pragma once
#include "annex_text/layout/RecordLayout.h"

namespace qolt::layout::anexo25 {

// Records of the Anexo 25 advances file "A25_<ANO><bim>.TXT".
const RecordLayout& header();        // "0", 240 characters with a four-character organ code
const RecordLayout& adiantamento();  // "1", 301
const RecordLayout& devolucao();     // "2", 240
const RecordLayout& trailer();       // "9", 240

} // namespace qolt::layout::anexo25
