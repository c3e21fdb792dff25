sv_add_bench(gui_link SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui_link.cpp ${CMAKE_CURRENT_LIST_DIR}/BenchGui.cpp LIBS sv_program)
