sv_add_bench(split_escaped SOURCES ${CMAKE_CURRENT_LIST_DIR}/split_escaped.cpp LIBS sv_base)
