# Sources compiled alone in a unity build (QOLT_UNITY): each defines, in an
# anonymous namespace, a helper or constant whose name another source of its
# target defines too, so the two cannot share one translation unit.
# The list holds for the libraries' batches of 8 (QOLT_UNITY_BATCH_SIZE) and
# for the test programs, each compiled in one batch: other sizes group the
# sources otherwise and may need more of them here (at 16, ReportTable's
# colours meet another source's). Included from the top folder after tests/ is
# added, so that it reaches the targets of both folders.

set(QOLT_UNITY_ALONE
  # u(), as MainWindow
  app/MainWindowUi.cpp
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
