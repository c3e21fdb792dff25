sv_add_fuzzer(tb_profile SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tb_profile.cpp LIBS sv_mail)
