# Project-wide settings, the third-party libraries from the dependency prefix, and test helpers.

set(TANDREL_DEPS "" CACHE PATH "prefix of the cross-built third-party libraries")
if(NOT TANDREL_DEPS)
  message(FATAL_ERROR "TANDREL_DEPS is not set: configure through scripts/build.sh")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${TANDREL_DEPS})
list(APPEND CMAKE_PREFIX_PATH ${TANDREL_DEPS})

# The tested build is the 64-bit one; the 32-bit one is compiled and linked only.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(TANDREL_RUN_TESTS ON)
else()
  set(TANDREL_RUN_TESTS OFF)
endif()

add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 NOMINMAX UNICODE _UNICODE)
add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# One shared compiler runtime (libstdc++, libgcc, winpthread DLLs) for every module: C++ types
# cross our DLL boundaries. Exports are explicit; no auto-export of every symbol.
set(CMAKE_SHARED_LINKER_FLAGS "${CMAKE_SHARED_LINKER_FLAGS} -Wl,--no-undefined")

# Third-party libraries.
find_package(Protobuf CONFIG REQUIRED)
find_package(CURL CONFIG REQUIRED)
find_package(pugixml CONFIG REQUIRED)
find_package(GTest CONFIG REQUIRED)
find_program(TANDREL_PROTOC protoc PATHS /usr/bin NO_CMAKE_FIND_ROOT_PATH REQUIRED)

add_library(tandrel_uv SHARED IMPORTED GLOBAL)
set_target_properties(tandrel_uv PROPERTIES
  IMPORTED_IMPLIB ${TANDREL_DEPS}/lib/libuv.dll.a
  IMPORTED_LOCATION ${TANDREL_DEPS}/bin/libuv.dll
  INTERFACE_INCLUDE_DIRECTORIES ${TANDREL_DEPS}/include
  INTERFACE_LINK_LIBRARIES "ws2_32;iphlpapi;userenv;psapi;dbghelp;ole32;uuid")
add_library(tandrel::uv ALIAS tandrel_uv)

add_library(tandrel_lzmadec STATIC IMPORTED GLOBAL)
set_target_properties(tandrel_lzmadec PROPERTIES
  IMPORTED_LOCATION ${TANDREL_DEPS}/lib/liblzmadec.a
  INTERFACE_INCLUDE_DIRECTORIES ${TANDREL_DEPS}/include/lzma)
add_library(tandrel::lzmadec ALIAS tandrel_lzmadec)

# The third-party and compiler-runtime DLLs sit beside our programs.
file(GLOB _tandrel_dlls ${TANDREL_DEPS}/bin/*.dll)
file(COPY ${_tandrel_dlls} DESTINATION ${CMAKE_BINARY_DIR}/bin)

# Tests run under Wine through the emulator wrapper.
include(GoogleTest)
enable_testing()
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/wine-run)

# tandrel_add_gtest(<name> SOURCES ... [LIBS ...] [ENV VAR=VALUE ...] [PROPERTIES NAME VALUE ...])
# A GoogleTest program whose cases become ctest tests in the tested build; PROPERTIES are extra
# ctest properties of every case (e.g. RUN_SERIAL ON).
function(tandrel_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV;PROPERTIES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  # A test program that dies in Wine's start-up before printing anything is started once more.
  set_target_properties(${name} PROPERTIES
    CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/wine-run-gtest)
  if(TANDREL_RUN_TESTS)
    # An empty ENVIRONMENT value would vanish from the list and take the next property's name
    # as its value: the properties after it (a resource lock, RUN_SERIAL) were lost.
    set(_props TIMEOUT 120)
    if(T_ENV)
      list(APPEND _props ENVIRONMENT "${T_ENV}")
    endif()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 120
      PROPERTIES ${_props} ${T_PROPERTIES})
  endif()
endfunction()
