sv_add_fuzzer(vault_reply SOURCES ${CMAKE_CURRENT_LIST_DIR}/vault_reply.cpp LIBS sv_net)
