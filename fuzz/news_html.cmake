sv_add_fuzzer(news_html SOURCES ${CMAKE_CURRENT_LIST_DIR}/news_html.cpp LIBS sv_app)
