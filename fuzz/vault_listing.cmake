sv_add_fuzzer(vault_listing SOURCES ${CMAKE_CURRENT_LIST_DIR}/vault_listing.cpp LIBS sv_net)
