sv_add_fuzzer(selection_tree SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/selection_tree.cpp LIBS sv_gui_trees)
