# korvex_add_test(NAME name SOURCES ... LIBS ...)
# Builds one GoogleTest binary into build/tests and registers its cases with CTest.
# Tests see the programs through the environment variables KORVEX_BIN, PENDRASK_BIN and QUILLA_BIN,
# and the source tree through KORVEX_SOURCE_DIR.
find_package(GTest REQUIRED)
include(GoogleTest)

function(korvex_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${T_NAME} PRIVATE
    KORVEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    KORVEX_BUILD_DIR="${CMAKE_BINARY_DIR}")
  # The variables come in through `env` as the tests' launcher: gtest_discover_tests flattens a
  # list-valued ENVIRONMENT property, so that only its first entry would reach the tests.
  set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR
    "env;KORVEX_BIN=${CMAKE_BINARY_DIR}/korvex;PENDRASK_BIN=${CMAKE_BINARY_DIR}/pendrask;QUILLA_BIN=${CMAKE_BINARY_DIR}/quilla;KORVEX_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60)
endfunction()

# korvex_module(NAME lib [PROGRAM exe] [LIBS ...] [PACKAGES ...])
# Every .cpp of the calling folder (but main.cpp) becomes the static library `lib`; with PROGRAM, the
# folder's main.cpp becomes the program `exe` linked against it. A folder with no sources yet makes
# nothing, so modules can land one at a time.
function(korvex_module)
  cmake_parse_arguments(M "" "NAME;PROGRAM" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(sources)
    add_library(${M_NAME} STATIC ${sources})
    target_include_directories(${M_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
    # Only modules that exist already: a module may land before the ones it will use.
    foreach(lib ${M_LIBS})
      if(TARGET ${lib} OR NOT lib MATCHES "^korvex_")
        target_link_libraries(${M_NAME} PUBLIC ${lib})
      endif()
    endforeach()
  endif()
  if(M_PROGRAM AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
    add_executable(${M_PROGRAM} ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
    target_include_directories(${M_PROGRAM} PRIVATE ${CMAKE_SOURCE_DIR})
    if(sources)
      target_link_libraries(${M_PROGRAM} PRIVATE ${M_NAME})
    endif()
  endif()
endfunction()

# korvex_module_tests(NAME test LIBS ...): every .cpp of the calling test folder in one test binary.
function(korvex_module_tests)
  cmake_parse_arguments(T "" "NAME" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    korvex_add_test(NAME ${T_NAME} SOURCES ${sources} LIBS ${T_LIBS} korvex_test_support)
  endif()
endfunction()
