sv_add_fuzzer(tar_reader
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tar_reader.cpp
  LIBS sv_tarlib RJTar)
