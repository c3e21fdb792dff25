sv_add_bench(net_transfer SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_transfer.cpp ${CMAKE_CURRENT_LIST_DIR}/BenchService.cpp
  LIBS sv_net sv_app solvanta_service)
target_compile_definitions(bench_net_transfer PRIVATE
  SOLVANTA_TEST_CERTS_DIR="${CMAKE_BINARY_DIR}/service-certs"
  SOLVANTA_TEST_CERT_PASS="${SOLVANTA_CERTIF_PASS_DEFAULT}")
