#pragma once
#include "annex_text/layout/RecordLayout.h"

namespace qolt::layout::anexo13 {

// Records of the Anexo 13 contracts file "A13_<ANO><bim>.TXT".
const RecordLayout& header();   // "0", 279 characters
const RecordLayout& contrato(); // "3", 291
const RecordLayout& aditivo();  // "4", 311
const RecordLayout& trailer();  // "9", 291

} // namespace qolt::layout::anexo13
