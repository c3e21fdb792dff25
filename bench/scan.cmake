sv_add_bench(scan SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scan.cpp LIBS sv_data)
