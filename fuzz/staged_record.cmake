sv_add_fuzzer(staged_record SOURCES ${CMAKE_CURRENT_LIST_DIR}/staged_record.cpp LIBS sv_data)
