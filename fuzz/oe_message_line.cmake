sv_add_fuzzer(oe_message_line SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/oe_message_line.cpp LIBS sv_mail)
