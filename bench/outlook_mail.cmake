sv_add_bench(outlook_mail SOURCES ${CMAKE_CURRENT_LIST_DIR}/outlook_mail.cpp ${CMAKE_CURRENT_LIST_DIR}/OutlookBenchStore.cpp
  LIBS sv_mail sv_platform)
target_compile_definitions(bench_outlook_mail PRIVATE SOLVANTA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  SOLVANTA_BIN_DIR="${SOLVANTA_BIN_DIR}")
target_include_directories(bench_outlook_mail PRIVATE ${CMAKE_SOURCE_DIR}/src)
add_dependencies(bench_outlook_mail RJOutlook outlookmodel)
