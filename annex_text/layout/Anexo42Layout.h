#pragma once
#include "annex_text/layout/RecordLayout.h"

namespace qolt::layout::anexo42 {

// Records of the managing-units file "A42<bim><yy>.TXT". Its records carry no
// line number; the header's is always "0000000001".
RecordLayout header(int codorgaoWidth); // "0", 156 + the organ code as stored
const RecordLayout& entidade();         // "1", 382
const RecordLayout& responsavel();      // "2", 370 (mandate texts of ten characters)
const RecordLayout& unidade();          // "3", 388
const RecordLayout& ordenador();        // "4", 370
const RecordLayout& trailer();          // "9" alone

} // namespace qolt::layout::anexo42
