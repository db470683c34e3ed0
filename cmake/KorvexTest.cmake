# Build helpers for the modules, the tests and the other binaries of the suite.
#
# Libraries and programs list their sources. Every name in LIBS must be a target: CMake checks that
# when it generates the build (CMAKE_LINK_LIBRARIES_ONLY_TARGETS, set in the top CMakeLists.txt), so
# folders may be added in any order and a misspelt library fails, naming the target that links it.
find_package(GTest REQUIRED)
include(GoogleTest)

function(_korvex_no_stray_arguments function prefix)
  if(${prefix}_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${function}: unexpected arguments: ${${prefix}_UNPARSED_ARGUMENTS}")
  endif()
  if(${prefix}_KEYWORDS_MISSING_VALUES)
    message(FATAL_ERROR "${function}: no value after ${${prefix}_KEYWORDS_MISSING_VALUES}")
  endif()
endfunction()

# korvex_module(NAME lib SOURCES file... [PROGRAM exe MAIN file] [LIBS lib...])
# The SOURCES of the calling folder become the static library `lib`, which links LIBS publicly.
# With PROGRAM, MAIN becomes the program `exe` (in the build folder) linked against `lib`.
# LIBS are targets: libraries of the suite, or imported ones such as PNG::PNG.
function(korvex_module)
  cmake_parse_arguments(M "" "NAME;PROGRAM;MAIN" "SOURCES;LIBS" ${ARGN})
  _korvex_no_stray_arguments(korvex_module M)
  if(NOT M_NAME)
    message(FATAL_ERROR "korvex_module: NAME is required")
  endif()
  if(NOT M_SOURCES)
    message(FATAL_ERROR "korvex_module(${M_NAME}): SOURCES is required")
  endif()
  if(M_PROGRAM AND NOT M_MAIN OR M_MAIN AND NOT M_PROGRAM)
    message(FATAL_ERROR "korvex_module(${M_NAME}): PROGRAM and MAIN go together")
  endif()
  add_library(${M_NAME} STATIC ${M_SOURCES})
  target_include_directories(${M_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${M_NAME} PUBLIC ${M_LIBS})
  if(M_PROGRAM)
    add_executable(${M_PROGRAM} ${M_MAIN})
    target_link_libraries(${M_PROGRAM} PRIVATE ${M_NAME})
  endif()
endfunction()

# korvex_add_test(NAME name SOURCES file... LIBS lib...)
# Builds one GoogleTest binary into build/tests and registers its cases with CTest. The tests see
# the source tree through KORVEX_SOURCE_DIR, and find this build's programs with
# testsupport::ProgramPath (tests/support/run_program.h), their paths compiled in.
function(korvex_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  _korvex_no_stray_arguments(korvex_add_test T)
  if(NOT T_NAME)
    message(FATAL_ERROR "korvex_add_test: NAME is required")
  endif()
  if(NOT T_SOURCES)
    message(FATAL_ERROR "korvex_add_test(${T_NAME}): SOURCES is required")
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${T_NAME} PRIVATE KORVEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60)
endfunction()

# korvex_add_executable(NAME exe SOURCES file... LIBS lib... FOLDER dir)
# A helper program (a demo driven by the tests, a benchmark, a fuzzer) built into build/<dir>.
function(korvex_add_executable)
  cmake_parse_arguments(E "" "NAME;FOLDER" "SOURCES;LIBS" ${ARGN})
  _korvex_no_stray_arguments(korvex_add_executable E)
  if(NOT E_NAME OR NOT E_SOURCES OR NOT E_FOLDER)
    message(FATAL_ERROR "korvex_add_executable(${E_NAME}): NAME, SOURCES and FOLDER are required")
  endif()
  add_executable(${E_NAME} ${E_SOURCES})
  target_link_libraries(${E_NAME} PRIVATE ${E_LIBS})
  target_include_directories(${E_NAME} PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(${E_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${E_FOLDER})
endfunction()

# korvex_module_tests(NAME test LIBS lib...)
# Every .cpp of the calling test folder (not its subfolders) in one test binary, linked with LIBS and
# the shared test helpers. A test folder without any .cpp fails configuration.
function(korvex_module_tests)
  cmake_parse_arguments(T "" "NAME" "LIBS" ${ARGN})
  _korvex_no_stray_arguments(korvex_module_tests T)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    message(FATAL_ERROR "korvex_module_tests(${T_NAME}): no .cpp in ${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  korvex_add_test(NAME ${T_NAME} SOURCES ${sources} LIBS ${T_LIBS} korvex_test_support)
endfunction()
