#!/usr/bin/env bash
# Makes the Info-ZIP archives the importer tests read (Debian's zip package,
# Info-ZIP 3.0). The archives and their source folder are committed, so the
# tests need no zip program; run this again only to change an archive.
set -euo pipefail
cd "$(dirname "$0")"
export TZ=UTC

rm -rf pack __MACOSX ./*.zip
mkdir -p pack/images pack/media __MACOSX/pack/images
cat > pack/config.json <<'JSON'
{"scenes": {"items": [{"sceneId": "A", "name": "Main", "slots": {"items": []}}]}}
JSON
# Compressible text, and incompressible bytes (AES-CTR of zeros: the same on
# every run).
for i in $(seq 1 400); do echo "Line $i of the notes that come with this pack."; done > pack/media/notes.txt
head -c 6000 /dev/zero | openssl enc -aes-128-ctr -nosalt -pass pass:quorvel -pbkdf2 > pack/images/logo.png
: > pack/empty.txt
# macOS metadata, never extracted.
printf 'resource fork' > __MACOSX/pack/images/._logo.png
printf 'resource fork' > pack/._config.json
find pack __MACOSX -exec touch -d '2024-05-01 12:00:00' {} +

zip -q -X -r pack.zip pack __MACOSX                     # DEFLATE, with folder entries
zip -q -X -r -0 stored.zip pack -x 'pack/._*'           # stored
zip -q -X -r - pack -x 'pack/._*' | cat > streamed.zip   # data descriptors (written to a pipe)
cat pack/media/notes.txt | zip -q -X stdin.zip -          # one entry "-" read from a pipe: ZIP64 local header
printf 'A pack comment\nwith two lines\n' | zip -q -X -z comment.zip pack/config.json
zip -q -X -Z bzip2 bzip2.zip pack/media/notes.txt        # method 12
zip -q -X -P secret encrypted.zip pack/config.json       # DEFLATE, traditional encryption
zip -q -X -0 -P secret encrypted-stored.zip pack/media/notes.txt
