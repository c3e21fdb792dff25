sv_add_bench(listing SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/listing.cpp LIBS sv_data)
