sv_add_fuzzer(outlook_path SOURCES ${CMAKE_CURRENT_LIST_DIR}/outlook_path.cpp LIBS sv_outlook)
