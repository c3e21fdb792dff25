sv_add_fuzzer(mail_folder_rows SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/mail_folder_rows.cpp LIBS sv_gui_trees)
