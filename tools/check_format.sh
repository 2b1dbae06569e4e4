#!/usr/bin/env bash
# Checks, without changing a file, that every C++ source follows the project's .clang-format;
# lists the files that drift. Fix them with: clang-format -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -d '' files < <(find src tools tests bench fuzz -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) -print0 | sort -z)
drift=()
for f in "${files[@]}"; do
  clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || drift+=("$f")
done
if [ ${#drift[@]} -gt 0 ]; then
  echo "These files do not follow .clang-format (clang-format $(clang-format --version | grep -o '[0-9][0-9.]*' | head -1)):"
  printf '  %s\n' "${drift[@]}"
  exit 1
fi
echo "Format: ${#files[@]} files follow .clang-format."
