# Sources compiled alone in a unity build (QOLT_UNITY): each defines, in an
# anonymous namespace, a helper or constant whose name another source of its
# target defines too, so the two cannot share one translation unit.
# The list holds for the libraries' batches of 8 (QOLT_UNITY_BATCH_SIZE) and
# for the test programs, each compiled in one batch: other sizes group the
# sources otherwise and may need more of them here (at 16, ReportTable's
# colours meet another source's). Included from the top folder after tests/ is
# added, so that it reaches the targets of both folders.

set(QOLT_UNITY_ALONE
  # kReg, as GerarAnexo01Despesa
  annex_text/GerarAnexo01Receita.cpp
  # kReceiptRequiredAfter, as GerarAnexo13
  annex_text/GerarAnexo14.cpp
  # kAditivos, as GerarAnexo21
  annex_text/GerarObras.cpp
  # amountColumns(), of another type in ExportarAnexo06
  court_db_export/ExportarAnexo07.cpp
  # expenditureColumns() and revenueColumns(), as ExportarAnexo06
  court_db_export/ExportarAnexo12.cpp
  # kPrint, path() and valorField(), as RclPrintTable
  court_db_export/RclTotals.cpp
  # u(), as MainWindow
  app/MainWindowUi.cpp
  # kScale, decimalOf(), Mapa and kBlocoA, as Quadro06Report
  demonstratives/Quadro07Report.cpp
  # kArquivo, as UXML_LDO
  xml_export/UXML_LOA.cpp
  # programSelect(), its statements and kArquivo, as UXML_LDO
  xml_export/UXML_PPA.cpp
  # kShapes and newDocument(), as LdoBindingTest (and each other)
  tests/xml_export/LoaBindingTest.cpp
  tests/xml_export/PpaBindingTest.cpp
)

if(QOLT_UNITY)
  set(_dirs ${CMAKE_SOURCE_DIR})
  if(QOLT_BUILD_TESTS)
    list(APPEND _dirs ${CMAKE_SOURCE_DIR}/tests)
  endif()
  list(TRANSFORM QOLT_UNITY_ALONE PREPEND ${CMAKE_SOURCE_DIR}/)
  set_source_files_properties(${QOLT_UNITY_ALONE} DIRECTORY ${_dirs}
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endif()
