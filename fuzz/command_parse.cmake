sv_add_fuzzer(command_parse SOURCES ${CMAKE_CURRENT_LIST_DIR}/command_parse.cpp LIBS sv_base)
