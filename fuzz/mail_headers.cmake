sv_add_fuzzer(mail_headers SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/mail_headers.cpp LIBS sv_mail)
