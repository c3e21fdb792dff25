sv_add_fuzzer(mail_selection SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/mail_selection.cpp LIBS sv_mail)
