sv_add_fuzzer(journal SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/journal.cpp LIBS sv_gui_trees)
