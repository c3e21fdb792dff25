sv_add_bench(outlook_contacts SOURCES ${CMAKE_CURRENT_LIST_DIR}/outlook_contacts.cpp LIBS sv_outlook sv_platform)
target_compile_definitions(bench_outlook_contacts PRIVATE SOLVANTA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  SOLVANTA_BIN_DIR="${SOLVANTA_BIN_DIR}")
add_dependencies(bench_outlook_contacts RJOutlook outlookmodel)
