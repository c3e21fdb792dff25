sv_add_bench(thunderbird SOURCES ${CMAKE_CURRENT_LIST_DIR}/thunderbird.cpp LIBS sv_mail sv_app)
target_compile_definitions(bench_thunderbird PRIVATE SOLVANTA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
