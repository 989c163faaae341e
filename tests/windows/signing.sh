#!/usr/bin/env bash
# Signs the Windows build's program and installer as a release would (dist/windows/sign.sh), with a
# code-signing certificate made here with openssl, and checks each signature with osslsigncode
# against that certificate: it verifies, names the signer, and is the file's one signature even when
# the file is signed again. A file changed after signing fails the same check; with no certificate
# named, the files are left as they are.
#
#   signing.sh SIGN_SH EXE INSTALLER
set -euo pipefail

sign=$1 exe=$2 installer=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

subject="Quib Game test signer"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" -days 2 \
    -subj "/CN=$subject" -addext "keyUsage=critical,digitalSignature" \
    -addext "extendedKeyUsage=codeSigning" 2>"$work/openssl.log" ||
    { cat "$work/openssl.log" >&2; exit 1; }

# verified FILE: osslsigncode verifies its one signature, by the test signer, against the certificate.
verified() {
    osslsigncode verify -CAfile "$work/cert.pem" -in "$1" >"$work/verify.log" 2>&1 &&
        grep -q '^Signature verification: ok$' "$work/verify.log" &&
        grep -q "Subject: /CN=$subject\$" "$work/verify.log" &&
        grep -q '^Number of verified signatures: 1$' "$work/verify.log"
}

for file in "$exe" "$installer"; do
    name=$(basename "$file")
    cp "$file" "$work/$name"
    # No certificate named: nothing is signed, nothing said, the file the same.
    out=$(env -u QUIB_SIGN_CERT -u QUIB_SIGN_KEY "$sign" "$work/$name" 2>&1) || fail "$name: sign.sh failed unsigned: $out"
    [[ -z $out ]] || fail "$name: sign.sh said '$out' with no certificate named"
    cmp -s "$file" "$work/$name" || fail "$name was changed with no certificate named"

    QUIB_SIGN_CERT=$work/cert.pem QUIB_SIGN_KEY=$work/key.pem "$sign" "$work/$name" >"$work/sign.log" 2>&1 ||
        { fail "$name: sign.sh failed: $(cat "$work/sign.log")"; continue; }
    verified "$work/$name" || fail "$name: the signature does not verify:"$'\n'"$(cat "$work/verify.log")"
    # Signed again, it carries one signature, the new one.
    QUIB_SIGN_CERT=$work/cert.pem QUIB_SIGN_KEY=$work/key.pem "$sign" "$work/$name" >"$work/sign.log" 2>&1 ||
        fail "$name: sign.sh failed on a signed file: $(cat "$work/sign.log")"
    verified "$work/$name" || fail "$name signed twice does not verify as signed once:"$'\n'"$(cat "$work/verify.log")"

    # One byte of the program changed after signing (in the middle, not in the signature at the end).
    cp "$work/$name" "$work/changed-$name"
    size=$(stat -c %s "$file")
    printf '\x5a' | dd of="$work/changed-$name" bs=1 seek=$((size / 2)) conv=notrunc status=none
    if cmp -s "$work/$name" "$work/changed-$name"; then
        printf '\x5b' | dd of="$work/changed-$name" bs=1 seek=$((size / 2)) conv=notrunc status=none
    fi
    ! verified "$work/changed-$name" || fail "$name changed after signing still verifies"
done

((failures == 0)) || exit 1
echo "PASS: doreruda.exe and its installer signed with a certificate of the test's own, and verified against it"
