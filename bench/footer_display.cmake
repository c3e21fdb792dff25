sv_add_bench(footer_display SOURCES ${CMAKE_CURRENT_LIST_DIR}/footer_display.cpp LIBS sv_program)
