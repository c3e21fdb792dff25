sv_add_fuzzer(mail_container SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/mail_container.cpp LIBS sv_mail)
