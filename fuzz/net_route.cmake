sv_add_fuzzer(net_route SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_route.cpp LIBS sv_platform)
