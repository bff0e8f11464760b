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
  foreach(lib ${ARGN})
    target_link_libraries(${target} PRIVATE ${lib})
    set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${lib} WHOLE_ARCHIVE)
  endforeach()
endfunction()

# A run-time library loaded by name: built without the "lib" prefix, as NAME.so beside the programs.
function(fernwick_runtime_library target)
  add_library(${target} MODULE ${ARGN})
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".so")
  install(TARGETS ${target} LIBRARY DESTINATION lib/fernwick)
endfunction()

# A GoogleTest executable, registered with CTest case by case.
function(fernwick_test target)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "FERNWICK_UI=script")
endfunction()
