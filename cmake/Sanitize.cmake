# HIS_SANITIZE: every target built with AddressSanitizer and UndefinedBehaviorSanitizer (g++ or
# clang). HIS_FUZZ (clang only): the same plus libFuzzer's coverage, for the programs of fuzz/.
option(HIS_SANITIZE "Build with ASan and UBSan" OFF)
option(HIS_FUZZ "Build the libFuzzer program (clang, implies the sanitizers)" OFF)

if(HIS_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "HIS_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()

if(HIS_SANITIZE OR HIS_FUZZ)
  # A report ends the program, so a test or a fuzz run cannot pass over it.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if((HIS_SANITIZE OR HIS_FUZZ) AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # clang 14 cannot assemble the coroutines with UBSan's function-type check ("Cannot represent
  # a difference across sections"); every other check stays.
  add_compile_options(-fno-sanitize=function)
endif()

if(HIS_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
