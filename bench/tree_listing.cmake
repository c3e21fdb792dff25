sv_add_bench(tree_listing SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tree_listing.cpp LIBS sv_gui_trees Qt6::Widgets)
