sv_add_fuzzer(restore_listing SOURCES ${CMAKE_CURRENT_LIST_DIR}/restore_listing.cpp LIBS sv_gui_trees sv_app sv_data Qt6::Widgets)
