sv_add_fuzzer(eudora_mbx SOURCES ${CMAKE_CURRENT_LIST_DIR}/eudora_mbx.cpp LIBS sv_mail)
