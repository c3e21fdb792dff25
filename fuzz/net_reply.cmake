sv_add_fuzzer(net_reply SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_reply.cpp LIBS sv_net)
