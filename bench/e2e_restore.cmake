sv_add_bench(e2e_restore
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/e2e_restore.cpp ${CMAKE_CURRENT_LIST_DIR}/BenchService.cpp
          ${CMAKE_CURRENT_LIST_DIR}/BenchCore.cpp
  LIBS sv_core sv_app_core solvanta_service)
target_include_directories(bench_e2e_restore PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(bench_e2e_restore PRIVATE
  SOLVANTA_TEST_CERTS_DIR="${CMAKE_BINARY_DIR}/service-certs"
  SOLVANTA_TEST_CERT_PASS="${SOLVANTA_CERTIF_PASS_DEFAULT}"
  SOLVANTA_BENCH_DIR="${CMAKE_CURRENT_LIST_DIR}"
  SV_RJTAR_FILE="$<TARGET_FILE:RJTar>")
add_dependencies(bench_e2e_restore RJTar)
