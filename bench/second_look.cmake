sv_add_bench(second_look SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/second_look.cpp LIBS sv_data)
target_include_directories(bench_second_look PRIVATE ${CMAKE_SOURCE_DIR}/tests)
