sv_add_bench(restore_tree SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/restore_tree.cpp LIBS sv_gui_trees sv_data Qt6::Widgets)
target_compile_definitions(bench_restore_tree PRIVATE SOLVANTA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
