sv_add_bench(e2e_backup SOURCES ${CMAKE_CURRENT_LIST_DIR}/e2e_backup.cpp LIBS sv_app_core solvanta_service)
target_compile_definitions(bench_e2e_backup PRIVATE
  SOLVANTA_TEST_CERTS_DIR="${CMAKE_BINARY_DIR}/service-certs"
  SV_RJTAR_FILE="$<TARGET_FILE:RJTar>"
  SV_GEN_TREE="${CMAKE_CURRENT_LIST_DIR}/gen_tree.py")
add_dependencies(bench_e2e_backup RJTar)
target_include_directories(bench_e2e_backup PRIVATE ${CMAKE_SOURCE_DIR}/tests)
