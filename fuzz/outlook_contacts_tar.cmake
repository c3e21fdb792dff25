sv_add_fuzzer(outlook_contacts_tar SOURCES ${CMAKE_CURRENT_LIST_DIR}/outlook_contacts_tar.cpp LIBS sv_outlook)
