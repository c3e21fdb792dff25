sv_add_fuzzer(listing SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/listing.cpp LIBS sv_data)
