sv_add_fuzzer(mail_decoders SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/mail_decoders.cpp LIBS sv_mail)
