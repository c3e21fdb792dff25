sv_add_bench(outlook SOURCES ${CMAKE_CURRENT_LIST_DIR}/outlook.cpp ${CMAKE_CURRENT_LIST_DIR}/OutlookBenchStore.cpp
  LIBS sv_platform)
target_compile_definitions(bench_outlook PRIVATE SOLVANTA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  SOLVANTA_BIN_DIR="${SOLVANTA_BIN_DIR}")
target_include_directories(bench_outlook PRIVATE ${CMAKE_SOURCE_DIR}/src)
add_dependencies(bench_outlook RJOutlook outlookmodel)
