#!/usr/bin/env bash
# The source folders are layers, each built on those before it:
#   platform -> field -> data -> ui -> match -> net -> modes -> frontend -> app
# A file may include headers of its own layer and of the layers before it, never of one after it.
# (field/ is stricter still: it reaches the machine through platform/kit.h alone.)
set -euo pipefail
cd "$(dirname "$0")/.."
layers=(platform field data ui match net modes frontend app)
rank() { local i; for i in "${!layers[@]}"; do [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }; done; echo -1; }
bad=0
while IFS= read -r file; do
  own=$(cut -d/ -f2 <<<"$file")
  r=$(rank "$own")
  [ "$r" -ge 0 ] || continue
  while IFS= read -r inc; do
    target=$(sed -E 's|#include "([a-z_]+)/.*|\1|' <<<"$inc")
    t=$(rank "$target")
    if [ "$t" -gt "$r" ]; then
      echo "$file: $inc (a $own file reaches up into $target)"
      bad=1
    fi
    if [ "$own" = field ] && [ "$target" = platform ] && ! grep -q '"platform/kit.h"' <<<"$inc"; then
      echo "$file: $inc (the field reaches the machine through platform/kit.h alone)"
      bad=1
    fi
  done < <(grep -E '^#include "[a-z_]+/' "$file" || true)
done < <(git ls-files 'src/*.h' 'src/*.cpp')
[ "$bad" -eq 0 ] || { echo "Layers: includes against the order above"; exit 1; }
echo "Layers: every include follows platform -> field -> data -> ui -> match -> net -> modes -> frontend -> app."
