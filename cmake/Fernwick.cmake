# Shared build settings of the project.

add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wshadow -Wconversion)
if(FERNWICK_WERROR)
  add_compile_options(-Werror)
endif()
if(FERNWICK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(FERNWICK_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # Everything a fuzz target links is instrumented as the target is, so that the fuzzer follows its
  # branches and the sanitizers check it.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# A run-time library loaded by name: built without the "lib" prefix, as NAME.so beside the programs.
# What it takes from the program that loads it is listed in program_symbols.txt beside its sources.
function(fernwick_runtime_library target)
  add_library(${target} MODULE ${ARGN})
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".so" FERNWICK_PROGRAM_SYMBOLS
                                             ${CMAKE_CURRENT_SOURCE_DIR}/program_symbols.txt)
  # It names the C library it runs with, even where it calls nothing of it, as a shared library says
  # what it was linked against.
  target_link_libraries(${target} PRIVATE "-Wl,--push-state,--no-as-needed,-lc,--pop-state")
  install(TARGETS ${target} LIBRARY DESTINATION lib/fernwick)
endfunction()

# The symbols a run-time library's list names: the first word of each line that is not a comment.
function(fernwick_program_symbols library out)
  get_target_property(list_file ${library} FERNWICK_PROGRAM_SYMBOLS)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
  file(STRINGS ${list_file} lines REGEX "^[A-Za-z_]")
  set(symbols "")
  foreach(line ${lines})
    string(REGEX MATCH "^[A-Za-z0-9_]+" symbol "${line}")
    list(APPEND symbols ${symbol})
  endforeach()
  set(${out} ${symbols} PARENT_SCOPE)
endfunction()

# A program (or a test program) that loads these run-time libraries: they are built before it, and
# it exports what they take from it and nothing else. The symbols are kept in the link even where
# nothing else in the program calls them.
function(fernwick_loads target)
  add_dependencies(${target} ${ARGN})
  set_property(TARGET ${target} APPEND PROPERTY FERNWICK_LOADS ${ARGN})
  foreach(library ${ARGN})
    fernwick_program_symbols(${library} symbols)
    foreach(symbol ${symbols})
      target_link_options(${target} PRIVATE "LINKER:--undefined=${symbol}" "LINKER:--export-dynamic-symbol=${symbol}")
    endforeach()
  endforeach()
endfunction()

# A GoogleTest executable, registered with CTest case by case.
function(fernwick_test target)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE fernwick_test_support GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "FERNWICK_UI=script")
endfunction()
