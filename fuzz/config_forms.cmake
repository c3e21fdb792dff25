sv_add_fuzzer(config_forms SOURCES ${CMAKE_CURRENT_LIST_DIR}/config_forms.cpp LIBS sv_gui)
