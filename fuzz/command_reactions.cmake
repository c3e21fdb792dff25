sv_add_fuzzer(command_reactions SOURCES ${CMAKE_CURRENT_LIST_DIR}/command_reactions.cpp LIBS sv_program)
