# What every package of the program says of itself, on Linux and on Windows.
set(CPACK_PACKAGE_NAME quorvik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quorvik developers")
set(CPACK_PACKAGE_CONTACT "The Quorvik developers <quorvik@localhost>" CACHE STRING "Maintainer of the packages")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find related bid words and their market figures")
set(CPACK_PACKAGE_DESCRIPTION
  "Quorvik is a tool for sellers who advertise on the Taobao seller ad
platform. After a login on the platform's own page inside the program, it
lists every related bid word of the seller's keywords with its market
figures, prunes the list and exports it for a spreadsheet.")
