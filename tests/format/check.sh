#!/usr/bin/env bash
# Fails, naming each file and line, when clang-format (with the project's .clang-format) would change
# a C++ file of the checkout: the committed ones and new ones not yet added, but not ignored ones.
#   check.sh GIT CLANG_FORMAT      (run in the top folder of the checkout)
set -euo pipefail
git=$1 clang_format=$2
mapfile -d '' files < <("$git" -c "safe.directory=$PWD" ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h')
existing=()
for file in "${files[@]}"; do
    [[ -f $file ]] && existing+=("$file") # a file deleted but not yet committed is gone
done
[[ ${#existing[@]} -gt 0 ]] || { echo "FAIL: no C++ files found" >&2; exit 1; }
"$clang_format" --style=file --dry-run --Werror "${existing[@]}"
echo "PASS: ${#existing[@]} files laid out as .clang-format says"
