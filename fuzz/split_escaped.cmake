sv_add_fuzzer(split_escaped SOURCES ${CMAKE_CURRENT_LIST_DIR}/split_escaped.cpp LIBS sv_base)
