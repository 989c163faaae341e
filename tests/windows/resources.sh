#!/usr/bin/env bash
# Reads back what the built doreruda.exe is and carries, with the MinGW binutils and icoutils: a
# 64-bit Windows program of the GUI subsystem for Windows 10 and later that loads no DLL but Windows'
# own, its icon group with the three images of doreruda.ico, read with Python's pefile its version
# record field by field, and its application manifest.
#
#   resources.sh EXE ICO COMPANY_NAME PYTHON   (PYTHON: a python3 with pefile)
set -euo pipefail

exe=$1 ico=$2 company=$3 python=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# ---- The program -------------------------------------------------------------------------------------
x86_64-w64-mingw32-objdump -p "$exe" >"$work/headers"
grep -q 'file format pei-x86-64$' "$work/headers" || fail "not a 64-bit (x86-64) Windows executable"
grep -Eq '^Magic[[:space:]]+020b[[:space:]]+\(PE32\+\)$' "$work/headers" || fail "no PE32+ optional header"
grep -Eq '^Subsystem[[:space:]]+00000002[[:space:]]+\(Windows GUI\)$' "$work/headers" ||
    fail "not of the GUI subsystem: $(grep '^Subsystem' "$work/headers")"
# The least Windows it asks for, as subsystem and as system: 10.0, the oldest Qt 6.4 runs on, so that
# an older Windows refuses it as made for a newer one.
for field in MajorSubsystemVersion:10 MinorSubsystemVersion:0 MajorOSystemVersion:10 MinorOSystemVersion:0; do
    grep -Eq "^${field%:*}[[:space:]]+${field#*:}\$" "$work/headers" ||
        fail "the PE header's ${field%:*} is not ${field#*:}: $(grep "^${field%:*}" "$work/headers")"
done
# Every DLL it loads is one of Windows' own, which Wine implements one by one; nothing of Qt, GCC or
# MinGW is looked for beside it.
windows_dlls=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows
sed -n 's/^[[:space:]]*DLL Name: //p' "$work/headers" >"$work/dlls"
[[ -s $work/dlls ]] || fail "objdump lists no imported DLL at all"
while read -r dll; do
    case ${dll,,} in
    qt* | libgcc* | libstdc++* | libwinpthread* | *zlib* | libpng* | libharfbuzz* | libpcre*)
        fail "it loads $dll, a DLL of its own" ;;
    # An API set: a name Windows' loader maps to one of its own DLLs.
    api-ms-win-* | ext-ms-win-*) continue ;;
    esac
    [[ -e $windows_dlls/${dll,,} ]] || fail "it loads $dll, which is not one of Windows' DLLs"
done <"$work/dlls"

# ---- The resources -------------------------------------------------------------------------------------
# One icon group, id 1, of three images with ids 30001 to 30003, one version record, id 1, and one
# application manifest, id 1; all language-neutral.
wrestool -l "$exe" | sed 's/ *\[.*//' | sort >"$work/list"
cat >"$work/expected-list" <<'EOF'
--type=14 --name=1 --language=0
--type=16 --name=1 --language=0
--type=24 --name=1 --language=0
--type=3 --name=30001 --language=0
--type=3 --name=30002 --language=0
--type=3 --name=30003 --language=0
EOF
diff -u "$work/expected-list" "$work/list" >"$work/list.diff" ||
    fail "the resources are not the icon, the version record and the manifest alone:"$'\n'"$(cat "$work/list.diff")"

# The icon group: three entries, each the size, colours, planes, bits, bytes and image id of the
# icon's design, little-endian.
le16() { printf '%02x%02x' $(($1 & 255)) $(($1 >> 8)); }
le32() { printf '%s%s' "$(le16 $(($1 & 65535)))" "$(le16 $(($1 >> 16)))"; }
group=$(le16 0)$(le16 1)$(le16 3)
for image in "32 32 2 1 304 30001" "32 32 16 4 744 30002" "16 16 16 4 296 30003"; do
    read -r width height colours bits bytes id <<<"$image"
    group+=$(printf '%02x%02x%02x00' "$width" "$height" "$colours")$(le16 1)$(le16 "$bits")$(le32 "$bytes")$(le16 "$id")
done
got=$(wrestool -x --raw --type=14 --name=1 "$exe" | od -An -v -tx1 | tr -d ' \n')
[[ $got == "$group" ]] || fail "the icon group's directory is $got, expected $group"
# With its images, written back out as an icon file, it is doreruda.ico byte for byte. (wrestool
# writes some bytes more after the last image; they are not part of the icon.)
wrestool -x --type=14 --name=1 "$exe" >"$work/group.ico"
if ! cmp -s -n "$(stat -c %s "$ico")" "$ico" "$work/group.ico"; then
    fail "the icon group differs from $(basename "$ico"):"$'\n'"$(icotool -l "$work/group.ico" 2>&1)"
fi
icotool -l "$work/group.ico" >"$work/images"
icotool -l "$ico" >"$work/expected-images"
cmp -s "$work/images" "$work/expected-images" || fail "icotool reads other images from the icon group"

# The version record, as pefile reads it: the fixed part, then the translation, then the strings.
"$python" - "$exe" >"$work/version" <<'PY' || fail "pefile could not read the version record"
import sys
import pefile

pe = pefile.PE(sys.argv[1])
fixed = pe.VS_FIXEDFILEINFO[0]
for field in ("StrucVersion", "FileVersionMS", "FileVersionLS", "ProductVersionMS", "ProductVersionLS",
              "FileFlagsMask", "FileFlags", "FileOS", "FileType", "FileSubtype", "FileDateMS", "FileDateLS"):
    print(field, hex(getattr(fixed, field)))
for block in pe.FileInfo[0]:
    print(block.Key.decode())
    for var in getattr(block, "Var", []):
        for key, value in var.entry.items():
            print(" ", key.decode(), value)
    for table in getattr(block, "StringTable", []):
        print(" ", table.LangID.decode())
        for key, value in table.entries.items():
            print("   ", key.decode(), "=", value.decode("utf-8"))
PY
cat >"$work/expected-version" <<EOF
StrucVersion 0x10000
FileVersionMS 0x10000
FileVersionLS 0x0
ProductVersionMS 0x10000
ProductVersionLS 0x0
FileFlagsMask 0x0
FileFlags 0x0
FileOS 0x4
FileType 0x1
FileSubtype 0x0
FileDateMS 0x0
FileDateLS 0x0
VarFileInfo
  Translation 0x0409 0x04b0
StringFileInfo
  040904B0
    CompanyName = $company
    ProductName = Quib Game
    FileVersion = 1.00
    ProductVersion = 1.00
    InternalName = doreruda
    OriginalFilename = doreruda.Exe
EOF
diff -u "$work/expected-version" "$work/version" >"$work/version.diff" ||
    fail "the version record is not as it must be:"$'\n'"$(cat "$work/version.diff")"

# The manifest, as Windows reads it: run with the player's rights, written for Windows 10 and 11 (one
# identifier names both), each window at its monitor's density (per-monitor version 2, else
# per-monitor; dpiAware for a Windows that reads only that).
wrestool -x --raw --type=24 --name=1 "$exe" >"$work/manifest.xml"
"$python" - "$work/manifest.xml" >"$work/manifest" <<'PY' || fail "the manifest is not XML Windows can read"
import sys
import xml.etree.ElementTree as tree

v1, v3 = "{urn:schemas-microsoft-com:asm.v1}", "{urn:schemas-microsoft-com:asm.v3}"
compatibility = "{urn:schemas-microsoft-com:compatibility.v1}"
settings = ("{http://schemas.microsoft.com/SMI/2005/WindowsSettings}dpiAware",
            "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}dpiAwareness")
root = tree.parse(sys.argv[1]).getroot()
print("root", root.tag, root.get("manifestVersion"))
for level in root.iter(v3 + "requestedExecutionLevel"):
    print("level", level.get("level"), "uiAccess", level.get("uiAccess"))
for system in root.iter(compatibility + "supportedOS"):
    print("supportedOS", system.get("Id"))
for setting in root.iter():
    if setting.tag in settings:
        print(setting.tag.split("}")[1], (setting.text or "").strip())
PY
cat >"$work/expected-manifest" <<'EOF'
root {urn:schemas-microsoft-com:asm.v1}assembly 1.0
level asInvoker uiAccess false
supportedOS {8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}
dpiAware true/pm
dpiAwareness PerMonitorV2, PerMonitor
EOF
diff -u "$work/expected-manifest" "$work/manifest" >"$work/manifest.diff" ||
    fail "the manifest does not say what it must:"$'\n'"$(cat "$work/manifest.diff")"

((failures == 0)) || exit 1
echo "PASS: doreruda.exe is a 64-bit GUI program for Windows 10 and later loading only Windows' DLLs, with the icon group of doreruda.ico, the version record and its manifest"
