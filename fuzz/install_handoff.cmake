sv_add_fuzzer(install_handoff SOURCES ${CMAKE_CURRENT_LIST_DIR}/install_handoff.cpp LIBS sv_base)
