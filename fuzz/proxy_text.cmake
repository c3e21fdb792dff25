sv_add_fuzzer(proxy_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/proxy_text.cpp LIBS sv_core)
