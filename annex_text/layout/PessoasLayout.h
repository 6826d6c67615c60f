#pragma once
#include "annex_text/layout/RecordLayout.h"

namespace qolt::layout::pessoas {

// Records of the persons file "PES_<ANO><bim>.TXT".
const RecordLayout& header();  // "0", 418 characters with a four-character organ code
const RecordLayout& pessoa();  // "1", 418
const RecordLayout& trailer(); // "9", 418

} // namespace qolt::layout::pessoas
