# Shared build settings of the project.

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
if(FERNWICK_WERROR)
  add_compile_options(-Werror)
endif()
if(FERNWICK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Links the platform and shared libraries whole into a program that loads run-time libraries, and
# exports its symbols, so that a loaded library (control library, driver) finds the services it
# calls in the program.
function(fernwick_program target)
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  target_link_libraries(${target} PRIVATE ${ARGN})
  # The whole archives come first on the link line; the plain mentions that follow then find every
  # object already there, so nothing is linked twice.
  set(archives "")
  foreach(lib ${ARGN})
    string(APPEND archives " $<TARGET_FILE:${lib}>")
  endforeach()
  target_link_options(${target} PRIVATE "SHELL:-Wl,--whole-archive${archives} -Wl,--no-whole-archive")
endfunction()

# A run-time library loaded by name: built without the "lib" prefix, as NAME.so beside the programs.
function(fernwick_runtime_library target)
  add_library(${target} MODULE ${ARGN})
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".so")
  install(TARGETS ${target} LIBRARY DESTINATION lib/fernwick)
endfunction()

# A GoogleTest executable, registered with CTest case by case (and listed for tests/cmake's checks).
function(fernwick_test target)
  add_executable(${target} ${ARGN})
  set_property(GLOBAL APPEND PROPERTY FERNWICK_TEST_PROGRAMS ${target})
  target_link_libraries(${target} PRIVATE fernwick_test_support GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "FERNWICK_UI=script")
endfunction()
