sv_add_fuzzer(update_list SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_list.cpp LIBS sv_net)
