/*
 * Declares one accessor per record kind of the Anexo 14 file, each returning a reference to its
 * RecordLayout; the trailing comments give each kind's code and line width.
 */
#pragma once
#include "annex_text/layout/RecordLayout.h"

namespace qolt::layout::anexo14 {

// Records of the Anexo 14 file "A14_<ANO><bim>.TXT".
const RecordLayout& header();              // "0", 417 characters
const RecordLayout& empenho();             // "1", 459
const RecordLayout& liquidacao();          // "2", 459
const RecordLayout& pagamento();           // "3", 459
const RecordLayout& anulacaoEmpenho();     // "4", 459
const RecordLayout& anulacaoLiquidacao();  // "5", 459
const RecordLayout& anulacaoPagamento();   // "6", 311
const RecordLayout& trailer();             // "9", 419

} // namespace qolt::layout::anexo14
