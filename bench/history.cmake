sv_add_bench(history SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/history.cpp LIBS sv_gui_trees Qt6::Widgets)
