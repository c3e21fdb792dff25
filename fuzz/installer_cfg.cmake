sv_add_fuzzer(installer_cfg SOURCES ${CMAKE_CURRENT_LIST_DIR}/installer_cfg.cpp LIBS rjinstaller_core)
