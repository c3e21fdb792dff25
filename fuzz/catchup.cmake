sv_add_fuzzer(catchup SOURCES ${CMAKE_CURRENT_LIST_DIR}/catchup.cpp LIBS sv_core)
