# The simulator's TLS identity, made once per build folder at configure time: a certificate authority
# of the build's own, a server certificate it signed for 127.0.0.1, and the authority's (empty)
# revocation list, which the certificate names as a file: WinHttp checks revocation for requests that
# carry cookies and refuses a certificate whose list it cannot read. Only the demo and the tests trust
# that authority; its key never leaves the build folder, and the product never sees either. A
# certificate that would expire within a day is made afresh.
set(QUORVIK_SIM_TLS_DIR ${CMAKE_BINARY_DIR}/tls)
set(QUORVIK_SIM_CA_FILE ${QUORVIK_SIM_TLS_DIR}/ca.pem)
set(QUORVIK_SIM_CERT_FILE ${QUORVIK_SIM_TLS_DIR}/sim.pem)
set(QUORVIK_SIM_KEY_FILE ${QUORVIK_SIM_TLS_DIR}/sim.key)

find_program(OPENSSL_PROGRAM openssl REQUIRED)
set(fresh FALSE)
if(EXISTS ${QUORVIK_SIM_CERT_FILE} AND EXISTS ${QUORVIK_SIM_CA_FILE})
  execute_process(COMMAND ${OPENSSL_PROGRAM} x509 -checkend 86400 -noout -in ${QUORVIK_SIM_CERT_FILE}
    RESULT_VARIABLE still_valid OUTPUT_QUIET ERROR_QUIET)
  if(still_valid EQUAL 0)
    set(fresh TRUE)
  endif()
endif()

if(NOT fresh)
  file(MAKE_DIRECTORY ${QUORVIK_SIM_TLS_DIR})
  file(WRITE ${QUORVIK_SIM_TLS_DIR}/sim.ext
    "basicConstraints=critical,CA:FALSE\n"
    "keyUsage=critical,digitalSignature,keyEncipherment\n"
    "extendedKeyUsage=serverAuth\n"
    # wine matches an address only against a DNS name, so 127.0.0.1 is both.
    "subjectAltName=IP:127.0.0.1,DNS:127.0.0.1,DNS:localhost\n"
    # Read by Windows under wine, whose drive Z: is the file system's root.
    "crlDistributionPoints=URI:file:///Z:${QUORVIK_SIM_TLS_DIR}/ca.crl\n")
  file(WRITE ${QUORVIK_SIM_TLS_DIR}/ca.cnf
    "[ca]\ndefault_ca=simulator\n"
    "[simulator]\ndatabase=index.txt\ncrlnumber=crlnumber\ndefault_md=sha256\ndefault_crl_days=397\n")
  file(WRITE ${QUORVIK_SIM_TLS_DIR}/index.txt "")
  file(WRITE ${QUORVIK_SIM_TLS_DIR}/crlnumber "01\n")
  set(steps
    "req -x509 -newkey rsa:2048 -nodes -sha256 -days 397 -subj /CN=Quorvik-simulator-CA -keyout ca.key -out ca.pem -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign"
    "req -newkey rsa:2048 -nodes -sha256 -subj /CN=127.0.0.1 -keyout sim.key -out sim.csr"
    "x509 -req -sha256 -days 397 -in sim.csr -CA ca.pem -CAkey ca.key -CAcreateserial -extfile sim.ext -out sim.pem"
    "ca -config ca.cnf -gencrl -keyfile ca.key -cert ca.pem -out ca.crl.pem"
    "crl -in ca.crl.pem -outform DER -out ca.crl")
  foreach(step IN LISTS steps)
    separate_arguments(arguments UNIX_COMMAND "${step}")
    execute_process(COMMAND ${OPENSSL_PROGRAM} ${arguments} WORKING_DIRECTORY ${QUORVIK_SIM_TLS_DIR}
      RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE messages)
    if(failed)
      message(FATAL_ERROR "openssl ${step}: ${messages}")
    endif()
  endforeach()
endif()
