# The Windows tests, run under wine: every test of the services below the window, of the web engine
# and of the research logic, with the same expectations as on Linux, on loopback servers of their own.
add_library(test_support STATIC
  support/http_test_server.cpp support/loopback_server.cpp support/windows/dialog_person.cpp
  support/windows/https_test_servers.cpp support/windows/ui_timer.cpp support/windows/wait.cpp)
target_include_directories(test_support PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(test_support PUBLIC web PkgConfig::HTTPLIB GTest::gtest Threads::Threads ws2_32 user32 crypt32)

set(windows_tests
  platform/codepage_test.cpp
  platform/file_failure_test.cpp
  platform/windows/browser_cookies_test.cpp
  platform/regex_engine_test.cpp
  research/export_text_test.cpp
  research/keyword_query_test.cpp
  research/list_actions_logic_test.cpp
  research/word_list_logic_test.cpp
  web/cookie_text_test.cpp
  web/http_transport_test.cpp
  web/https_test.cpp
  web/pattern_matcher_test.cpp
  web/text_test.cpp
  web/web_fetch_proxy_wire_test.cpp
  web/web_fetch_test.cpp)
# The cookie store read is tested on Windows with WinINet's own store; on Linux the tests of the login
# window read the embedded browser's.
# Not built for Windows, by name:
# - web/web_fetch_proxy_test.cpp: its proxy is tinyproxy, a Linux program that a Windows process under
#   wine cannot start, and its other cases are about the proxy variables of the environment, which
#   curl reads and WinHttp does not.
# - app/*, e2e: their fixtures drive Qt's widgets (app/windows/ holds what the Win32 window needs of
#   its own); sim/*: the simulator is a Linux program of the test harness.
# Cases left out under wine, by name: wine's WinHttp does not answer a proxy's request for credentials
# to a CONNECT (real Windows does), so the HTTPS tunnel never carries them there.
set(web_web_fetch_proxy_wire_test_filter --gtest_filter=-Schemes/ProxyRequestLine.AsksTheProxyForTheAddress/Https)
# wine 8's code-page tables lack GB18030 (54936): MLang names it, but IsValidCodePage says no and
# MultiByteToWideChar refuses it, so such a page stays undecoded there. Windows itself has 54936.
set(platform_codepage_test_filter --gtest_filter=-CharsetToGbk.Gb18030IsReadAsItself)
# wine 8's WinHttp ends a chunked body without an error where a chunk-size line is no number or the
# connection closes before the last chunk. The transport learns of a broken chunked body only from
# WinHttp's read, so under wine it cannot tell such a body from a whole one; how Windows' own WinHttp
# reports these two is untried here. A body cut short of its Content-Length is seen under wine too.
set(web_web_fetch_test_filter
  --gtest_filter=-Pages/Charset.ReDecodesDeclaredPagesIntoGbk/Gb18030:Answers/Whole.*/BrokenChunking:Answers/Whole.*/ChunkedCutShort)
# wine's WinHttp writes a header with an empty value as "Name: ", with a space HTTP reads as nothing;
# the Linux transport writes "Name:". It also fails the read of an empty chunked body, with or without
# trailers (WinHttpQueryDataAvailable gives error 122); the trailers after a body that is not empty stay
# out of the header block there as on Linux.
set(web_http_transport_test_filter
  --gtest_filter=-Requests/Wire.*/EmptyValueIsSent:Answers/Trailers.*/EmptyBody)
# The HTTPS servers of web/https_test.cpp are a Linux program of the ci build (a Windows program
# cannot host OpenSSL here), which its command starts; scripts/test builds ci before windows.
# wine's WinHttp ends the read of an https body without a declared length at the connection's end
# whether or not the server sent TLS's close_notify first, and WinHttp tells its caller nothing of the
# TLS session, so under wine a body cut off there reads as whole. How Windows' own WinHttp reports it
# is untried here; the clean close is seen under wine too.
set(web_https_test_filter --gtest_filter=-HttpsWithoutLength.IsWholeOnlyWhenTheServerClosedTheSessionCleanly)
set(web_https_test_servers ${CMAKE_CURRENT_SOURCE_DIR}/support/with_https_servers.sh
  ${PROJECT_SOURCE_DIR}/build/ci/tests/https_test_servers)
# These run on an X display too, as the window tests below do: the first program of the prefix that
# touches user32 starts wine's desktop process, and one started without a display keeps every later
# program of the prefix from making a window.
foreach(source ${windows_tests})
  string(REGEX REPLACE "/.*" "" folder ${source})
  get_filename_component(stem ${source} NAME_WE)
  set(target ${folder}_${stem})
  add_executable(${target} ${source})
  target_link_libraries(${target} PRIVATE ${folder} test_support GTest::gtest_main GTest::gmock)
  add_test(NAME ${target} COMMAND ${${target}_servers} ${CMAKE_CURRENT_SOURCE_DIR}/support/windows/with_display.sh
    ${PROJECT_SOURCE_DIR}/scripts/wine-run ${CMAKE_BINARY_DIR} $<TARGET_FILE:${target}> ${${target}_filter})
  set_tests_properties(${target} PROPERTIES TIMEOUT 600)
endforeach()

# The window tests: real Win32 windows made from the program's own window descriptions, with the
# process's Application made before the first test. wine makes windows only on an X display: each
# test gets an Xvfb of its own unless the run has a display.
add_library(test_windows_main STATIC main/windows_test_main.cpp)
target_include_directories(test_windows_main PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(test_windows_main PUBLIC platform GTest::gtest)
function(quorvik_window_test target source library)
  add_executable(${target} ${source} ${PROJECT_SOURCE_DIR}/packaging/windows/quorvik.rc)
  target_link_libraries(${target} PRIVATE ${library} test_support test_windows_main GTest::gmock GTest::gtest
    comctl32 gdi32 comdlg32)
  target_compile_definitions(${target} PRIVATE UNICODE _UNICODE)
  add_test(NAME ${target} COMMAND ${${target}_servers} ${CMAKE_CURRENT_SOURCE_DIR}/support/windows/with_display.sh
    ${PROJECT_SOURCE_DIR}/scripts/wine-run ${CMAKE_BINARY_DIR} $<TARGET_FILE:${target}> ${${target}_filter})
  set_tests_properties(${target} PROPERTIES TIMEOUT 600)
endfunction()
foreach(stem window_test list_control_test dialogs_test)
  quorvik_window_test(platform_windows_${stem} platform/windows/${stem}.cpp app)
endforeach()
quorvik_window_test(platform_pending_events_test platform/pending_events_test.cpp platform)
quorvik_window_test(platform_list_control_test platform/list_control_test.cpp platform)
quorvik_window_test(research_word_list_test research/word_list_test.cpp research)
quorvik_window_test(research_export_test research/export_test.cpp research)
# The login's token, asked of the HTTPS servers of web/https_test.cpp.
set(research_login_token_test_servers ${web_https_test_servers})
quorvik_window_test(research_login_token_test research/login_token_test.cpp research)
# wine's WinHttp ends the read of a chunked body whose connection closes before the last chunk
# without an error, so the transport takes that body as whole there; a body cut short of its
# Content-Length is caught on both systems.
set(research_keyword_query_run_test_filter --gtest_filter=-Answers/AnswerBreakingOff.IsAFailedKeywordThatAddsNothing/BrokenChunks)
quorvik_window_test(research_keyword_query_run_test research/keyword_query_run_test.cpp research)
# The update notice whose address the system cannot open, with the main window of the program.
quorvik_window_test(app_windows_startup_tasks_test app/windows/startup_tasks_test.cpp app)
# The list's sort, copy, delete and clear on the Win32 list of the program's main window.
quorvik_window_test(app_windows_list_actions_test app/windows/list_actions_test.cpp app)
# The main window's questions before a close and before an export during a run.
quorvik_window_test(app_windows_questions_test app/windows/questions_test.cpp app)
# These take the tests' host table (the first two point it at a server of their own).
foreach(target research_keyword_query_run_test app_windows_startup_tasks_test research_login_token_test
        app_windows_list_actions_test app_windows_questions_test)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support/test_hosts.cpp)
endforeach()
# The export once more on a system whose ANSI code page is not 936 (1252, under an en_US locale): file
# names reach the files and libxlsxwriter whatever the code page holds. In a prefix of their own: one
# wineserver serves a prefix's programs, and programs of two locales beside each other on one prefix
# (ctest -j) found its folders missing.
foreach(target research_export_test research_export_text_test)
  add_test(NAME ${target}_cp1252 COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/support/windows/with_display.sh
    ${PROJECT_SOURCE_DIR}/scripts/wine-run ${CMAKE_BINARY_DIR}/cp1252 $<TARGET_FILE:${target}>)
  set_tests_properties(${target}_cp1252 PROPERTIES TIMEOUT 600 ENVIRONMENT QUORVIK_WINE_LOCALE=en_US.UTF-8)
endforeach()

# DLLs from System32 only: this test runs from a folder of its own that also holds DLLs planted under
# the names of system DLLs, which record being loaded.
set(planted_folder ${CMAKE_CURRENT_BINARY_DIR}/planted)
quorvik_window_test(platform_windows_dll_search_test platform/windows/dll_search_test.cpp app)
set_target_properties(platform_windows_dll_search_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${planted_folder})
foreach(name atl msimg32 winhttp wininet)
  add_library(planted_${name} SHARED platform/windows/planted_dll.cpp)
  set_target_properties(planted_${name} PROPERTIES OUTPUT_NAME ${name} PREFIX "" RUNTIME_OUTPUT_DIRECTORY ${planted_folder})
  target_link_options(planted_${name} PRIVATE -static)
  add_dependencies(platform_windows_dll_search_test planted_${name})
endforeach()

# The whole job under wine: quorvik-demo.exe driven from outside against the Linux simulator, whose
# program and the export checker come from the ci build (scripts/test builds ci before windows).
# trust_root.exe puts a certificate authority into the prefix's root store, as an administrator would
# on a test machine; the program itself never touches the store.
add_executable(trust_root support/windows/trust_root.cpp)
target_link_libraries(trust_root PRIVATE crypt32)
add_test(NAME e2e_windows_whole_job
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/windows_whole_job.sh $<TARGET_FILE:quorvik-demo>
          ${PROJECT_SOURCE_DIR}/build/ci/sim/quorvik-sim ${PROJECT_SOURCE_DIR}/build/ci/tests/e2e_check_export
          ${CMAKE_BINARY_DIR}/e2e $<TARGET_FILE:trust_root> ${PROJECT_SOURCE_DIR}/build/ci/tls/ca.pem)
set_tests_properties(e2e_windows_whole_job PROPERTIES TIMEOUT 600)
