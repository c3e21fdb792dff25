sv_add_bench(eudora SOURCES ${CMAKE_CURRENT_LIST_DIR}/eudora.cpp LIBS sv_mail sv_app)
