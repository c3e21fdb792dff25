sv_add_fuzzer(filter SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/filter.cpp LIBS sv_data)
