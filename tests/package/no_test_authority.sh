#!/bin/sh
# The product trusts the system's roots alone: no certificate, and no line of the simulator's
# certificate authority, is compiled into it. The demo, which holds that authority, shows that the
# search finds it where it is.
#   no_test_authority.sh <product executable> <demo executable> <authority PEM>
set -eu
product=$1 demo=$2 authority=$3
# The first line of the certificate's base64 body: unique to this build's authority.
line=$(sed -n 2p "$authority")
[ -n "$line" ] || { echo "no certificate in $authority" >&2; exit 1; }
grep -qF -- "$line" "$demo" || { echo "the search does not find the authority in $demo" >&2; exit 1; }
if grep -qF -- "$line" "$product" || grep -qa -- "-----BEGIN CERTIFICATE" "$product"; then
  echo "$product holds a certificate" >&2
  exit 1
fi
echo "$product holds no certificate; $demo holds the simulator's authority"
