sv_add_fuzzer(decipher SOURCES ${CMAKE_CURRENT_LIST_DIR}/decipher.cpp LIBS sv_data)
