sv_add_fuzzer(mount_table SOURCES ${CMAKE_CURRENT_LIST_DIR}/mount_table.cpp LIBS sv_platform)
