sv_add_fuzzer(outlook_index SOURCES ${CMAKE_CURRENT_LIST_DIR}/outlook_index.cpp LIBS sv_outlook)
