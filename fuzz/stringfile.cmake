sv_add_fuzzer(stringfile SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/stringfile.cpp LIBS sv_data)
