sv_add_fuzzer(decrypt_buffer SOURCES ${CMAKE_CURRENT_LIST_DIR}/decrypt_buffer.cpp LIBS sv_base)
