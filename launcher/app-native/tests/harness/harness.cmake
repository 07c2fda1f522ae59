# The window-test harness. A test build of the launcher that takes its connection route from the
# environment, built in a folder of its own beside copies of the game host and the sign-in window
# (the launcher runs both from its own folder); a screen grabber; and the library the window tests
# link: a virtual display with a session bus and the accessibility bus, controls found by
# accessible name, generated pointer and key events, screenshots.
pkg_check_modules(ATSPI REQUIRED IMPORTED_TARGET atspi-2 gobject-2.0)
pkg_check_modules(XTST REQUIRED IMPORTED_TARGET xtst)
find_package(Qt6 REQUIRED COMPONENTS Gui)
find_package(X11 REQUIRED)
set(_harness_dir ${CMAKE_CURRENT_SOURCE_DIR}/tests/harness)
set(_harness_bin ${CMAKE_BINARY_DIR}/window-test-programs)

add_executable(tarvik-under-test ${_harness_dir}/programs/launcher_main.cpp)
tarvik_warnings(tarvik-under-test)
target_link_libraries(tarvik-under-test PRIVATE tarvik_app)
set_target_properties(tarvik-under-test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${_harness_bin} OUTPUT_NAME tarvik)
# One more copy of the whole launcher in every build folder: its debug sections compressed.
target_link_options(tarvik-under-test PRIVATE -Wl,--compress-debug-sections=zlib)

add_executable(tarvik-screen-grab ${_harness_dir}/programs/screen_grab.cpp)
tarvik_warnings(tarvik-screen-grab)
target_link_libraries(tarvik-screen-grab PRIVATE Qt6::Gui)
set_target_properties(tarvik-screen-grab PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${_harness_bin} AUTOMOC OFF)

# Copies, not links: the launcher refuses to run a linked helper.
add_custom_command(OUTPUT ${_harness_bin}/tarvik-signin ${_harness_bin}/tarvik-game
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_harness_bin}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:tarvik-signin> $<TARGET_FILE:tarvik-game> ${_harness_bin}
  DEPENDS tarvik-signin tarvik-game
  COMMENT "Placing the sign-in window and the game host beside the launcher under test")
add_custom_target(tarvik_window_programs DEPENDS ${_harness_bin}/tarvik-signin ${_harness_bin}/tarvik-game)

file(GLOB _harness_srcs CONFIGURE_DEPENDS ${_harness_dir}/*.cpp)
add_library(tarvik_window_harness STATIC ${_harness_srcs})
tarvik_warnings(tarvik_window_harness)
# Backend test fixtures (the game mirror, the auth fixtures) are reachable as "launch/...", "auth/...".
target_include_directories(tarvik_window_harness PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/tests
  ${PROJECT_SOURCE_DIR}/launcher/backend/tests)
target_link_libraries(tarvik_window_harness PUBLIC tarvik_testing tarvik_common Qt6::Gui GTest::gtest
  PRIVATE PkgConfig::ATSPI PkgConfig::XTST X11::X11)
target_compile_definitions(tarvik_window_harness PRIVATE
  TARVIK_WINDOW_PROGRAMS="${_harness_bin}"
  TARVIK_WINDOW_ARTEFACTS="${CMAKE_BINARY_DIR}/test-artefacts/window")
add_dependencies(tarvik_window_harness tarvik-under-test tarvik-screen-grab tarvik_window_programs)

file(GLOB_RECURSE _window_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/window/*.cpp)
if(_window_tests)
  tarvik_test(tarvik_window_tests SOURCES ${_window_tests} LIBS tarvik_window_harness tarvik_app tarvik_testing)
  target_link_options(tarvik_window_tests PRIVATE -Wl,--compress-debug-sections=zlib)
endif()
