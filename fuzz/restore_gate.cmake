sv_add_fuzzer(restore_gate SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/restore_gate.cpp LIBS sv_core)
