#!/usr/bin/env bash
# Fails when a source file includes a header from a folder its floor may not
# include (docs/ARCHITECTURE.md draws the floors). Only the product's folders
# are checked; tests, tools and benchmarks may include anything.
set -euo pipefail
cd "$(dirname "$0")/.."

# A folder, then the folders its files may include (its own always).
rules='
platform
Quorvel/model
Quorvel/media            Quorvel/model
Quorvel/store            Quorvel/model Quorvel/media platform
Quorvel/pipeline         Quorvel/model Quorvel/media Quorvel/store platform
Quorvel/hotkeys          Quorvel/model platform
Quorvel/app              Quorvel/model Quorvel/media Quorvel/store Quorvel/pipeline Quorvel/hotkeys platform
Quorvel/importer         Quorvel/model Quorvel/media Quorvel/store Quorvel/pipeline platform
Quorvel/controls         Quorvel/model Quorvel/media Quorvel/store Quorvel/pipeline Quorvel/hotkeys platform
Quorvel/importer/sheet   Quorvel/model Quorvel/media Quorvel/store Quorvel/pipeline Quorvel/hotkeys Quorvel/app Quorvel/importer Quorvel/controls platform
Quorvel/editor           Quorvel/model Quorvel/media Quorvel/store Quorvel/pipeline Quorvel/hotkeys Quorvel/app Quorvel/importer Quorvel/importer/sheet Quorvel/controls platform
Quorvel/inspector        Quorvel/model Quorvel/media Quorvel/store Quorvel/pipeline Quorvel/hotkeys Quorvel/app Quorvel/controls Quorvel/editor platform
Quorvel/menubar          Quorvel/model Quorvel/media Quorvel/store Quorvel/pipeline Quorvel/hotkeys Quorvel/app Quorvel/controls platform
Quorvel/menubar/settings Quorvel/model Quorvel/media Quorvel/store Quorvel/pipeline Quorvel/hotkeys Quorvel/app Quorvel/controls Quorvel/menubar platform
Quorvel/shell            Quorvel/model Quorvel/media Quorvel/store Quorvel/pipeline Quorvel/hotkeys Quorvel/app Quorvel/importer Quorvel/importer/sheet Quorvel/controls Quorvel/editor Quorvel/inspector Quorvel/menubar Quorvel/menubar/settings platform
QuorvelExtension         platform
tools/screenshot
tools/fakes
'

grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+/' \
  platform Quorvel QuorvelExtension |
  awk -v rules="$rules" '
    # The folder a path belongs to: the longest listed folder it lies in.
    function folderOf(path,    f, best) {
      best = ""
      for (f in allowed)
        if (index(path, f "/") == 1 && length(f) > length(best)) best = f
      return best
    }
    BEGIN {
      n = split(rules, lines, "\n")
      for (i = 1; i <= n; i++) {
        if (split(lines[i], words, " ") == 0) continue
        allowed[words[1]] = " " words[1] " "
        for (j = 2; j in words; j++) allowed[words[1]] = allowed[words[1]] words[j] " "
      }
      failed = 0
    }
    {
      split($0, parts, ":")
      file = parts[1]; line = parts[2]
      match($0, /"[^"]+"/)
      header = substr($0, RSTART + 1, RLENGTH - 2)
      from = folderOf(file)
      if (from == "") next
      may = allowed[from]
      # A folder'"'"'s screenshot scenes also take the screenshot tool and the
      # fakes; nothing else takes a scene.
      scene = (file ~ /\/screenshots\//)
      if (scene) may = may "tools/screenshot tools/fakes "
      to = folderOf(header)
      # Views take the parts of the application model they use; only the
      # shell (and a scene) holds the whole model.
      whole = (header == "Quorvel/app/AppModel.h" && from != "Quorvel/app" && from != "Quorvel/shell" && !scene)
      if (!whole && (to != "" && index(may, " " to " ") > 0) && (scene || header !~ /\/screenshots\//)) next
      printf "%s:%s: %s may not include %s\n", file, line, from, header
      failed = 1
    }
    END { exit failed }
  ' || {
  echo "Includes cross the floors (docs/ARCHITECTURE.md)." >&2
  exit 1
}
