# One static library per folder: every .cpp of the folder except the tests
# (*_test.cpp) and program entry files (*_main.cpp). The tests of a folder
# form one GoogleTest executable that links the library, never a main.
#
# Each library has its own include roots, so that a folder sees only what it
# may use:
# - its exports, build/include/<folder>/<folder>/*.h: every header of the
#   folder but its private ones (the test support headers and those named in
#   PRIVATE_HEADERS, such as the folder's *_state.h); a library that links
#   this one sees these;
# - its own folder whole, build/private/<folder>/<folder>, seen by its own
#   sources alone.
# PUBLIC_DEPS are the libraries whose headers the exports include; DEPS those
# only the sources use. Tests, benchmarks and fuzz targets see the whole
# source tree.
function(nx_folder_library name)
  cmake_parse_arguments(ARG "" "FOLDER" "DEPS;PUBLIC_DEPS;TEST_DEPS;EXCLUDE;PRIVATE_HEADERS" ${ARGN})
  if(NOT ARG_FOLDER)
    get_filename_component(ARG_FOLDER ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  endif()
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  file(GLOB mains CONFIGURE_DEPENDS ${dir}/*_main.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${dir}/*.h)
  if(tests)
    list(REMOVE_ITEM sources ${tests})
  endif()
  if(mains)
    list(REMOVE_ITEM sources ${mains})
  endif()
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${dir}/${excluded})
  endforeach()

  set(exports ${CMAKE_BINARY_DIR}/include/${ARG_FOLDER})
  set(private ${CMAKE_BINARY_DIR}/private/${ARG_FOLDER})
  file(REMOVE_RECURSE ${exports})
  file(MAKE_DIRECTORY ${exports}/${ARG_FOLDER} ${private})
  foreach(header ${headers})
    get_filename_component(file ${header} NAME)
    if(file MATCHES "(test_support\\.h|_test_util\\.h|_for_tests\\.h)$")
      continue()
    endif()
    if(file IN_LIST ARG_PRIVATE_HEADERS)
      continue()
    endif()
    file(CREATE_LINK ${header} ${exports}/${ARG_FOLDER}/${file} SYMBOLIC)
  endforeach()
  if(NOT EXISTS ${private}/${ARG_FOLDER})
    file(CREATE_LINK ${dir} ${private}/${ARG_FOLDER} SYMBOLIC)
  endif()

  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${exports} PRIVATE ${private})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${exports})
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_DEPS} ${ARG_DEPS})
  endif()
  if(tests)
    add_executable(${name}_test ${tests})
    target_include_directories(${name}_test PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name}_test PRIVATE ${name} ${ARG_DEPS} ${ARG_TEST_DEPS}
                          GTest::gtest GTest::gtest_main)
    target_compile_definitions(${name}_test PRIVATE
      NX_SOURCE_DIR="${PROJECT_SOURCE_DIR}" NX_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
    gtest_discover_tests(${name}_test WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ENVIRONMENT "${NX_TEST_ENVIRONMENT}")
  endif()
endfunction()
