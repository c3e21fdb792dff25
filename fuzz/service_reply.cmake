sv_add_fuzzer(service_reply SOURCES ${CMAKE_CURRENT_LIST_DIR}/service_reply_fuzz.cpp LIBS sv_net)
