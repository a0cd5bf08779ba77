# Cross builds for Windows run their programs under wine64 (tests, the demo, the package
# consumer) through a wrapper in the build tree: a wine prefix of the build tree (never the
# user's), code page 936, drive B: mapped to build/.../wine/drive-b.
set(KOVRA_WINE_DIR ${PROJECT_BINARY_DIR}/wine)
set(KOVRA_WINE_PREFIX ${KOVRA_WINE_DIR}/prefix)
set(KOVRA_WINE_DRIVE_B ${KOVRA_WINE_DIR}/drive-b)
set(KOVRA_WINE64 ${CMAKE_CROSSCOMPILING_EMULATOR})
set(KOVRA_WINE_DLL_DIR ${PROJECT_BINARY_DIR})
configure_file(${PROJECT_SOURCE_DIR}/cmake/wine-run.sh.in ${KOVRA_WINE_DIR}/run @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KOVRA_WINE_DIR}/run)

# Tests that run under wine require the fixture KovraWine: one wineserver for the whole run,
# started first and stopped at the end.
function(kovra_wine_fixture)
  add_test(NAME WineServer.Start COMMAND ${KOVRA_WINE_DIR}/run --start-server)
  add_test(NAME WineServer.Stop COMMAND ${KOVRA_WINE_DIR}/run --stop-server)
  set_tests_properties(WineServer.Start PROPERTIES FIXTURES_SETUP KovraWine)
  set_tests_properties(WineServer.Stop PROPERTIES FIXTURES_CLEANUP KovraWine)
endfunction()
