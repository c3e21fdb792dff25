sv_add_fuzzer(tb_mbox SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tb_mbox.cpp LIBS sv_mail)
