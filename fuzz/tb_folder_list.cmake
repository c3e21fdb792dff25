sv_add_fuzzer(tb_folder_list SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tb_folder_list.cpp LIBS sv_mail)
