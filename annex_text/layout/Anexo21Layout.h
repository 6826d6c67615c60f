#pragma once
#include "annex_text/layout/RecordLayout.h"

namespace qolt::layout::anexo21 {

// Records of the Anexo 21 agreements file "A21_<ANO><bim>.TXT".
const RecordLayout& header();     // "0", 250 characters with a four-character organ code
const RecordLayout& convenio();   // "1", 435
const RecordLayout& repasse();    // "2", 165
const RecordLayout& aditivo();    // "3", 265
const RecordLayout& trailer();    // "9", 250

} // namespace qolt::layout::anexo21
