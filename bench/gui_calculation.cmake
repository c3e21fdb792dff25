sv_add_bench(gui_calculation SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui_calculation.cpp ${CMAKE_CURRENT_LIST_DIR}/BenchGui.cpp LIBS sv_program)
