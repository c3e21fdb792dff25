sv_add_fuzzer(oe_folder_list SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/oe_folder_list.cpp LIBS sv_mail)
