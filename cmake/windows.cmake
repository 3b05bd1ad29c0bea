# The Windows build: the operating-system services of platform/ (each on its Windows backend), web/,
# and their tests, which ctest runs through CMAKE_CROSSCOMPILING_EMULATOR (wine). PCRE2, libxlsxwriter,
# Google Benchmark and cpp-httplib come from scripts/windows-deps (QUORVIK_WINDOWS_DEPS), GoogleTest from its
# Debian sources.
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

add_subdirectory(platform)
add_subdirectory(web)

enable_testing()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
add_subdirectory(tests)

# The benchmarks of the text helpers and the pattern matcher, run under wine beside the Linux figures:
# bench/<name>.exe of the build, e.g. scripts/wine-run build/windows build/windows/bench/text_bench.exe.
if(QUORVIK_BENCH)
  add_library(quorvik_benchmark INTERFACE)
  target_include_directories(quorvik_benchmark INTERFACE ${QUORVIK_WINDOWS_DEPS}/include)
  target_compile_definitions(quorvik_benchmark INTERFACE BENCHMARK_STATIC_DEFINE)
  target_link_libraries(quorvik_benchmark INTERFACE ${QUORVIK_WINDOWS_DEPS}/lib/libbenchmark.a shlwapi)
  foreach(stem text_bench pattern_matcher_bench)
    add_executable(${stem} ${PROJECT_SOURCE_DIR}/bench/${stem}.cpp)
    set_target_properties(${stem} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    target_link_libraries(${stem} PRIVATE web quorvik_benchmark)
  endforeach()
endif()
