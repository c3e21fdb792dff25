sv_add_fuzzer(news_refs SOURCES ${CMAKE_CURRENT_LIST_DIR}/news_refs.cpp LIBS sv_core)
