sv_add_bench(tar SOURCES ${CMAKE_CURRENT_LIST_DIR}/tar.cpp LIBS RJTar)
