sv_add_bench(file_tools SOURCES ${CMAKE_CURRENT_LIST_DIR}/file_tools.cpp LIBS sv_data)
