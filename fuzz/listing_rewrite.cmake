sv_add_fuzzer(listing_rewrite SOURCES ${CMAKE_CURRENT_LIST_DIR}/listing_rewrite_fuzz.cpp LIBS sv_net)
