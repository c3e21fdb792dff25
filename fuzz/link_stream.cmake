sv_add_fuzzer(link_stream SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_stream.cpp LIBS sv_link)
