#!/usr/bin/env bash
# Fails, naming the files, when a C++ file of the project does not follow
# .clang-format. Fix them with: clang-format -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.h.in' | grep -v '^pg_extension/')
bad=()
for file in "${files[@]}"; do
    clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || bad+=("$file")
done
if ((${#bad[@]})); then
    echo "Not formatted by .clang-format (${#bad[@]} files):" >&2
    printf '  %s\n' "${bad[@]}" >&2
    exit 1
fi
echo "Formatting: all ${#files[@]} files follow .clang-format."
