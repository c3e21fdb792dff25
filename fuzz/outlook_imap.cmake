sv_add_fuzzer(outlook_imap SOURCES ${CMAKE_CURRENT_LIST_DIR}/outlook_imap.cpp LIBS sv_outlook)
