sv_add_fuzzer(outlook_toc SOURCES ${CMAKE_CURRENT_LIST_DIR}/outlook_toc.cpp LIBS sv_outlook)
