#pragma once
#include "annex_text/layout/RecordLayout.h"

namespace qolt::layout::anexo02 {

// Records of the expenditure by function and subfunction file "DPF<bim><yy>S.TXT".
const RecordLayout& header();  // "0", 160 characters with a four-character organ code
const RecordLayout& detalhe(); // "1", 160 with two- and three-character codes
const RecordLayout& trailer(); // "9", 160

} // namespace qolt::layout::anexo02
