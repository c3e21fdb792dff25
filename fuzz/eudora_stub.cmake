sv_add_fuzzer(eudora_stub SOURCES ${CMAKE_CURRENT_LIST_DIR}/eudora_stub.cpp LIBS sv_mail)
