# Read by cpack once per generator: the setup program and the portable archive are named for what
# they are, quorvik-<version>-setup.exe and quorvik-<version>-win64.zip.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-setup")
endif()
