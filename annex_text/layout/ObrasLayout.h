#pragma once
#include "annex_text/layout/RecordLayout.h"

namespace qolt::layout::obras {

// Records of the public-works file "OBRAS.TXT". Only the header and the
// trailer carry a line number.
const RecordLayout& header();       // "0", 160 characters
const RecordLayout& obra();         // "1", 694
const RecordLayout& contrato();     // "2", 795
const RecordLayout& acompanhamento(); // "3", 530
const RecordLayout& aditivo();      // "4", 562
const RecordLayout& trailer();      // "9", 160

} // namespace qolt::layout::obras
