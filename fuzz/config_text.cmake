sv_add_fuzzer(config_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/config_text.cpp LIBS sv_base)
