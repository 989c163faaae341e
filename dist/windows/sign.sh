#!/usr/bin/env bash
# Signs Windows programs in place with Debian's osslsigncode (Authenticode, SHA-256), when the
# environment names a certificate and its key; with neither named it changes nothing and says
# nothing (scripts/windows.sh says in one line that it did not sign).
#
#   sign.sh FILE...
#
#   QUIB_SIGN_CERT       the certificate, with the chain up to its authority (PEM, or DER/SPC)
#   QUIB_SIGN_KEY        its private key (PEM or DER)
#   QUIB_SIGN_PASS_FILE  a file holding the key's password, if it has one
#   QUIB_SIGN_TIMESTAMP  an RFC 3161 time-stamp server's URL; without one the signature holds only
#                        as long as the certificate is valid
#
# A file signed before is signed afresh: its old signature is taken off first.
set -euo pipefail

cert=${QUIB_SIGN_CERT:-} key=${QUIB_SIGN_KEY:-}
if [[ -z $cert && -z $key ]]; then
    exit 0
fi
[[ -n $cert && -n $key ]] || { echo "sign.sh: QUIB_SIGN_CERT and QUIB_SIGN_KEY go together" >&2; exit 1; }
[[ -r $cert && -r $key ]] || { echo "sign.sh: cannot read $cert or $key" >&2; exit 1; }
command -v osslsigncode >/dev/null || { echo "sign.sh: osslsigncode is missing (Debian package osslsigncode)" >&2; exit 1; }

options=(-certs "$cert" -key "$key" -h sha256 -n "Quib Game")
[[ -n ${QUIB_SIGN_PASS_FILE:-} ]] && options+=(-readpass "$QUIB_SIGN_PASS_FILE")
[[ -n ${QUIB_SIGN_TIMESTAMP:-} ]] && options+=(-ts "$QUIB_SIGN_TIMESTAMP")

for file in "$@"; do
    unsigned=$file.unsigned signed=$file.signed
    rm -f "$unsigned" "$signed"
    osslsigncode remove-signature -in "$file" -out "$unsigned" >/dev/null 2>&1 || cp "$file" "$unsigned"
    if ! osslsigncode sign "${options[@]}" -in "$unsigned" -out "$signed" >"$file.sign.log" 2>&1; then
        cat "$file.sign.log" >&2
        rm -f "$unsigned" "$signed" "$file.sign.log"
        echo "sign.sh: could not sign $file" >&2
        exit 1
    fi
    mv "$signed" "$file"
    rm -f "$unsigned" "$file.sign.log"
    echo "Signed $(basename "$file")"
done
