sv_add_fuzzer(selection SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/selection.cpp LIBS sv_data)
