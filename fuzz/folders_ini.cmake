sv_add_fuzzer(folders_ini SOURCES ${CMAKE_CURRENT_LIST_DIR}/folders_ini.cpp LIBS sv_platform)
