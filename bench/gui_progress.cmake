sv_add_bench(gui_progress SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui_progress.cpp ${CMAKE_CURRENT_LIST_DIR}/BenchGui.cpp LIBS sv_program)
