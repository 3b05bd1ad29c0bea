# cmake -DRENDERED=FILE -DKEPT=FILE -P compare_icon.cmake: fails when the kept Windows icon is not the
# one the drawing renders today.
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${RENDERED} ${KEPT} RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "${KEPT} is not the icon the window draws (${RENDERED}); update it with\n"
                      "  cmake --build --preset ci --target quorvik-windows-icon-update")
endif()
