# The Windows build: platform/ on its Windows backends (the window on Win32), web/, research/, the
# program (quorvik.exe, quorvik-demo.exe) and the tests, which ctest runs under wine.
# PCRE2, libxlsxwriter, Google Benchmark and cpp-httplib come from scripts/windows-deps
# (QUORVIK_WINDOWS_DEPS), GoogleTest from its Debian sources.
set(QUORVIK_WINDOWS_DEPS "${PROJECT_SOURCE_DIR}/build/windows-deps/prefix" CACHE PATH
    "prefix of the libraries cross-built by scripts/windows-deps")

add_library(quorvik_pcre2 INTERFACE)
target_include_directories(quorvik_pcre2 INTERFACE ${QUORVIK_WINDOWS_DEPS}/include)
target_compile_definitions(quorvik_pcre2 INTERFACE PCRE2_STATIC)
target_link_libraries(quorvik_pcre2 INTERFACE ${QUORVIK_WINDOWS_DEPS}/lib/libpcre2-16.a)
add_library(PkgConfig::PCRE2 ALIAS quorvik_pcre2)

add_library(quorvik_httplib INTERFACE)
target_include_directories(quorvik_httplib SYSTEM INTERFACE ${QUORVIK_WINDOWS_DEPS}/include)
target_link_libraries(quorvik_httplib INTERFACE ws2_32 crypt32)
add_library(PkgConfig::HTTPLIB ALIAS quorvik_httplib)

# mingw's C library offers the POSIX thread-safe time functions (localtime_r) on this switch, as
# inline calls of the Windows ones (localtime_s).
add_compile_definitions(_POSIX_THREAD_SAFE_FUNCTIONS=200112L)

# libxlsxwriter, on mingw's own zlib.
add_library(quorvik_xlsxwriter INTERFACE)
target_include_directories(quorvik_xlsxwriter INTERFACE ${QUORVIK_WINDOWS_DEPS}/include)
target_link_libraries(quorvik_xlsxwriter INTERFACE ${QUORVIK_WINDOWS_DEPS}/lib/libxlsxwriter.a z)
add_library(PkgConfig::XLSXWRITER ALIAS quorvik_xlsxwriter)

# Resource scripts: the program's icon and its manifest.
enable_language(RC)

# winhttp.dll and wininet.dll are not among the DLLs that Windows always takes from System32. Imported
# the usual way, the loader would take a file of either name from the program's folder before main
# runs, before the program limits the search to System32 (platform/windows/application.cpp). So they
# are imported late: the first call loads the DLL by name, with the search limited by then. The
# delay-import libraries are made from mingw's import libraries, whose names they export.
find_program(QUORVIK_DLLTOOL NAMES x86_64-w64-mingw32-dlltool REQUIRED)
foreach(dll winhttp wininet)
  set(folder ${CMAKE_BINARY_DIR}/delay-import)
  set(library ${folder}/lib${dll}_delay.a)
  find_library(import_library_${dll} NAMES lib${dll}.a REQUIRED)
  execute_process(COMMAND ${CMAKE_NM} ${import_library_${dll}} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "[0-9a-f]+ T [A-Za-z_][A-Za-z0-9_@]*" defined "${symbols}")
  list(TRANSFORM defined REPLACE "^[0-9a-f]+ T " "")
  list(REMOVE_DUPLICATES defined)
  string(TOUPPER ${dll} upper)
  list(JOIN defined "\n" exports)
  file(MAKE_DIRECTORY ${folder})
  file(WRITE ${folder}/${dll}.def "LIBRARY ${upper}.dll\nEXPORTS\n${exports}\n")
  execute_process(COMMAND ${QUORVIK_DLLTOOL} --input-def ${folder}/${dll}.def --output-delaylib ${library}
                          --dllname ${upper}.dll COMMAND_ERROR_IS_FATAL ANY)
  # The name the folders link by (winhttp, wininet) is this library from here down.
  add_library(${dll} STATIC IMPORTED)
  set_target_properties(${dll} PROPERTIES IMPORTED_LOCATION ${library})
endforeach()

add_subdirectory(platform)
add_subdirectory(web)
add_subdirectory(research)
add_subdirectory(app)

enable_testing()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
add_subdirectory(tests)

# The benchmarks of the text helpers, the pattern matcher, the report parsing, the export, the main
# window's list and the list's own actions, run under wine beside the Linux figures: bench/<name>.exe of the build, e.g.
#   scripts/wine-run build/windows build/windows/bench/text_bench.exe
if(QUORVIK_BENCH)
  add_library(quorvik_benchmark INTERFACE)
  target_include_directories(quorvik_benchmark INTERFACE ${QUORVIK_WINDOWS_DEPS}/include)
  target_compile_definitions(quorvik_benchmark INTERFACE BENCHMARK_STATIC_DEFINE)
  target_link_libraries(quorvik_benchmark INTERFACE ${QUORVIK_WINDOWS_DEPS}/lib/libbenchmark.a shlwapi)
  foreach(stem text_bench pattern_matcher_bench report_bench)
    add_executable(${stem} ${PROJECT_SOURCE_DIR}/bench/${stem}.cpp)
    set_target_properties(${stem} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    target_link_libraries(${stem} PRIVATE web quorvik_benchmark)
  endforeach()
  # The answers come from the simulator's own report maker, whose two files need nothing else.
  target_sources(report_bench PRIVATE ${PROJECT_SOURCE_DIR}/sim/report.cpp ${PROJECT_SOURCE_DIR}/sim/hash.cpp)
  target_link_libraries(report_bench PRIVATE research)
  # The export text alone.
  add_executable(export_bench ${PROJECT_SOURCE_DIR}/bench/export_bench.cpp)
  set_target_properties(export_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(export_bench PRIVATE research quorvik_benchmark)
  # The main window's list, the same benchmark as on Linux (scripts/bench-windows runs both), in the
  # real window with the program's resources, on an X display under wine.
  add_executable(window_list_bench ${PROJECT_SOURCE_DIR}/bench/window_list_bench.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/test_hosts.cpp ${PROJECT_SOURCE_DIR}/packaging/windows/quorvik.rc)
  set_target_properties(window_list_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(window_list_bench PRIVATE app test_support quorvik_benchmark)
  # The seller's own list actions at 100,000 rows, the same benchmark as on Linux.
  add_executable(list_actions_bench ${PROJECT_SOURCE_DIR}/bench/list_actions_bench.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/test_hosts.cpp ${PROJECT_SOURCE_DIR}/packaging/windows/quorvik.rc)
  set_target_properties(list_actions_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(list_actions_bench PRIVATE app test_support quorvik_benchmark)
  # Each also runs once under wine as a test, every case for one iteration and no figure read, as on
  # Linux (bench/CMakeLists.txt): it fails when the benchmark stops short or one of its own checks of
  # its result fails ("ERROR OCCURRED").
  foreach(stem text_bench pattern_matcher_bench report_bench export_bench window_list_bench list_actions_bench)
    add_test(NAME bench_${stem}_runs COMMAND ${PROJECT_SOURCE_DIR}/tests/support/windows/with_display.sh
      ${PROJECT_SOURCE_DIR}/scripts/wine-run ${CMAKE_BINARY_DIR} $<TARGET_FILE:${stem}> --benchmark_min_time=0.000001)
    set_tests_properties(bench_${stem}_runs PROPERTIES TIMEOUT 600 FAIL_REGULAR_EXPRESSION "ERROR OCCURRED")
  endforeach()
endif()

# The setup program and the portable zip of quorvik.exe (packaging/windows); after the program's own
# folder, whose target they package.
add_subdirectory(packaging/windows)

# The resource script names the icon and the manifest, which windres reads without telling the build:
# every folder that compiles it makes it again when either changes.
set_source_files_properties(${PROJECT_SOURCE_DIR}/packaging/windows/quorvik.rc
  DIRECTORY ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/app ${PROJECT_SOURCE_DIR}/tests
  PROPERTIES OBJECT_DEPENDS "${PROJECT_SOURCE_DIR}/packaging/windows/quorvik.ico;${PROJECT_SOURCE_DIR}/packaging/windows/quorvik.manifest")
