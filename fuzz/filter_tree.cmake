sv_add_fuzzer(filter_tree SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/filter_tree.cpp LIBS sv_gui_trees sv_app)
