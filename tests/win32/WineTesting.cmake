# Test support for the Windows cross build: GoogleTest built from Debian's sources
# with the cross toolchain, and every test program run under Wine in a prefix of
# the build tree's own, so that no test touches ~/.wine or another build's prefix.

# Without Wine or those sources, each unit test is a stand-in that says what to install.
set(ROSEFALL_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build for the target")
rosefall_test_tools(WINE)
if(NOT EXISTS ${ROSEFALL_GOOGLETEST_SOURCE}/CMakeLists.txt)
  list(APPEND ROSEFALL_MISSING "GoogleTest's sources=googletest")
endif()
set(ROSEFALL_UNIT_TEST_MISSING ${ROSEFALL_MISSING})
unset(ROSEFALL_MISSING)
if(ROSEFALL_UNIT_TEST_MISSING)
  return()
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${ROSEFALL_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
# Recent GoogleTest names its targets GTest:: itself; older ones need the aliases.
foreach(lib gtest gtest_main gmock gmock_main)
  if(NOT TARGET GTest::${lib})
    add_library(GTest::${lib} ALIAS ${lib})
  endif()
endforeach()

# The prefix is made afresh for each test run: ctest reads the script below before
# it lists any test, and the first test program that runs then initialises the
# prefix (see run-wine.sh); test discovery does that before any test runs.
set(ROSEFALL_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
find_program(ROSEFALL_WINESERVER NAMES wineserver PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(WRITE ${CMAKE_BINARY_DIR}/fresh-wineprefix.cmake
  "execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${ROSEFALL_WINEPREFIX} ${ROSEFALL_WINESERVER} -k\n"
  "  OUTPUT_QUIET ERROR_QUIET)\n"
  "file(REMOVE_RECURSE ${ROSEFALL_WINEPREFIX})\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/fresh-wineprefix.cmake)
configure_file(${CMAKE_CURRENT_LIST_DIR}/run-wine.sh.in ${CMAKE_BINARY_DIR}/run-wine.sh
  @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/run-wine.sh)

# What rosefall_unit_test adds to every test: the prefix (WINEDEBUG=-all comes
# from run-wine.sh: a second variable would not survive the discovery script's
# list handling), and discovery at test time, since listing the tests needs Wine too.
set(ROSEFALL_TEST_PROPERTIES ENVIRONMENT WINEPREFIX=${ROSEFALL_WINEPREFIX})
set(ROSEFALL_TEST_DISCOVERY DISCOVERY_MODE PRE_TEST)
