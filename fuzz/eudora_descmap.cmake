sv_add_fuzzer(eudora_descmap SOURCES ${CMAKE_CURRENT_LIST_DIR}/eudora_descmap.cpp LIBS sv_mail)
