sv_add_bench(footer_display SOURCES ${CMAKE_CURRENT_LIST_DIR}/footer_display.cpp ${CMAKE_CURRENT_LIST_DIR}/BenchGui.cpp LIBS sv_program)
