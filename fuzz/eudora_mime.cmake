sv_add_fuzzer(eudora_mime SOURCES ${CMAKE_CURRENT_LIST_DIR}/eudora_mime.cpp LIBS sv_mail)
