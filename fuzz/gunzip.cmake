sv_add_fuzzer(gunzip SOURCES ${CMAKE_CURRENT_LIST_DIR}/gunzip.cpp LIBS sv_data)
