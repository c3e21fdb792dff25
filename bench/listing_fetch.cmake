sv_add_bench(listing_fetch SOURCES ${CMAKE_CURRENT_LIST_DIR}/listing_fetch.cpp ${CMAKE_CURRENT_LIST_DIR}/BenchService.cpp
  LIBS sv_net sv_app solvanta_service)
target_compile_definitions(bench_listing_fetch PRIVATE
  SOLVANTA_TEST_CERTS_DIR="${CMAKE_BINARY_DIR}/service-certs"
  SOLVANTA_TEST_CERT_PASS="${SOLVANTA_CERTIF_PASS_DEFAULT}")
