sv_add_fuzzer(registry_hive SOURCES ${CMAKE_CURRENT_LIST_DIR}/registry_hive.cpp LIBS sv_platform)
